#pragma once

namespace platform {

// Leaves graphics for the 80 x 25 text screen: closes the window (if any) so
// that what follows goes to standard output.
void set_text_mode();
// Clears the text screen; standard output keeps what was written before.
void clear_text_screen();
// True once set_text_mode ran.
bool text_mode_active();

} // namespace platform
