#include "app/startup.h"

#include "foundation/fileutil.h"
#include "foundation/generr.h"
#include "foundation/genmem.h"
#include "foundation/genutil.h"

// The order is that of the module list the log and the Debug window show;
// modules that do not register still build their objects at their place.
void morvane_startup() {
    // start_gui_rc();      rc_parser (does not register)
    start_genutil(); //     0 GENUTIL
    // start_vga_disp();    1 VGA_DISP
    // start_mousevga();    2 MOUSEVGA
    // start_guivga();      3 GUIVGA (msgbox, errorbox, promptbox, inputbox, filebox)
    // start_mouse();       4 MOUSE
    // start_keyboard();    5 KEYBOARD (keyboard)
    // start_gen_gui();     6 GEN_GUI
    // start_gen_disp();    7 GEN_DISP
    // start_gentime();     8 GENTIME (task table)
    // start_genstrin();    9 GENSTRIN
    start_genmem();   //     10 GENMEM
    start_generr();   //     11 GENERR (error_handler)
    start_fileutil(); //   12 FILEUTIL
    // start_dbllist();    13 DBLLIST
    // start_gameerr();     game-file error messages (does not register)
    // start_spells();      spell table (does not register)
    // start_morvane();     the application's controls, file dialog, Debug window
}
