#include "platform/textscr.h"

#include "platform/backend.h"
#include "platform/graphics.h"

#include <cstdio>

namespace platform {

namespace {
bool text_mode = false;
}

void set_text_mode() {
    closegraph();
    if (Backend* host = backend())
        host->close_screen();
    text_mode = true;
}

void clear_text_screen() {
    std::fflush(stdout);
}

bool text_mode_active() {
    return text_mode;
}

} // namespace platform
