#include "app/startup.h"

#include "app/morvane.h"
#include "devices/gentime.h"
#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "devices/mousevga.h"
#include "display/gen_disp.h"
#include "display/vga_disp.h"
#include "foundation/dbllist.h"
#include "foundation/fileutil.h"
#include "foundation/generr.h"
#include "foundation/genmem.h"
#include "foundation/genstrin.h"
#include "foundation/genutil.h"
#include "foundation/safesave.h"
#include "gui/gen_gui.h"
#include "gui/guivga.h"
#include "rc/gui_rc.h"
#include "spells/gameerr.h"
#include "spells/spells.h"

// The order of the module list that the log and the Debug window show
// (position: module, objects built). Modules that do not register still build
// their objects at their place.
//        start_gui_rc()     rc_parser
//    0   start_genutil()    GENUTIL, registry
//    1   start_vga_disp()   VGA_DISP
//    2   start_mousevga()   MOUSEVGA
//    3   start_guivga()     GUIVGA, msgbox, errorbox, promptbox, inputbox, filebox
//    4   start_mouse()      MOUSE
//    5   start_keyboard()   KEYBOARD, keyboard
//    6   start_gen_gui()    GEN_GUI
//    7   start_gen_disp()   GEN_DISP
//    8   start_gentime()    GENTIME, task table
//    9   start_genstrin()   GENSTRIN
//   10   start_genmem()     GENMEM
//   11   start_generr()     GENERR, error_handler
//   12   start_fileutil()   FILEUTIL
//        start_safesave()   the safe save's file steps
//   13   start_dbllist()    DBLLIST
//        start_gameerr()    game-file error messages
//        start_spells()     spell table
//        start_morvane()    the application's controls, file dialog, Debug window
void morvane_startup() {
    start_gui_rc();
    start_genutil();
    start_vga_disp();
    start_mousevga();
    start_guivga();
    start_mouse();
    start_keyboard();
    start_gen_gui();
    start_gen_disp();
    start_gentime();
    start_genstrin();
    start_genmem();
    start_generr();
    start_fileutil();
    start_safesave();
    start_dbllist();
    start_gameerr();
    start_spells();
    start_morvane();
}
