// Start-up of the program's modules, in their one fixed order.
#pragma once

// Builds every module-level object and registers the modules with registry,
// before main's own steps. Calling it again does nothing more.
void morvane_startup();
