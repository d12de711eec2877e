// GUIVGA: the _VGA control classes and the toolkit's global boxes.
//
// Each family's concrete class is declared in guivga_<family>.h; this module
// header only starts the module.
#pragma once

// Constructs the module-level boxes and registers the module.
void start_guivga();
