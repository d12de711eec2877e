#include "platform/textscr.h"

#include "platform/backend.h"
#include "platform/graphics.h"

#include <cstdio>
#if defined(_WIN32)
#include <windows.h>
#endif

namespace platform {

namespace {
bool text_mode = false;
}

void set_text_mode() {
    closegraph();
    if (Backend* host = backend())
        host->close_screen();
#if defined(_WIN32)
    // A windowed program has no standard output of its own: the report goes
    // to the console it was started from, if any.
    if (GetStdHandle(STD_OUTPUT_HANDLE) == nullptr && AttachConsole(ATTACH_PARENT_PROCESS))
        std::freopen("CONOUT$", "w", stdout);
#endif
    text_mode = true;
}

void clear_text_screen() {
    std::fflush(stdout);
}

bool text_mode_active() {
    return text_mode;
}

} // namespace platform
