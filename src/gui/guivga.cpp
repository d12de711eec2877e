// GUIVGA: the _VGA control classes and the toolkit's global boxes.
#include "gui/guivga.h"

#include "foundation/genutil.h"
#include "gui/guivga_filediag.h"
#include "gui/guivga_message.h"
#include "gui/guivga_question.h"

void start_guivga() {
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    start_guivga_boxes();
    start_guivga_questionbox();
    start_guivga_filebox();
    registry.add_program("GUIVGA", "0.2b", "Vornick", "31 July 1998");
}
