#include "platform/sdl/webpage.h"

#include <emscripten/emscripten.h>

// The page (web/morvane-page.js) keeps Module.morvane: its wake-up for a wait
// and the storage's changed flag, set by every write, rename or removal.

// clang-format off
EM_ASYNC_JS(void, morvane_page_wait, (int ms), {
    await new Promise((resolve) => {
        const page = Module.morvane;
        let timer = 0;
        const done = () => {
            clearTimeout(timer);
            if (page.wake === done)
                page.wake = null;
            resolve();
        };
        timer = setTimeout(done, ms);
        page.wake = done;
    });
});

EM_JS(int, morvane_page_storage_changed, (), {
    return Module.morvane.storageChanged ? 1 : 0;
});

EM_ASYNC_JS(void, morvane_page_flush, (), {
    await Module.morvane.flushStorage();
});
// clang-format on

namespace platform::web {

void wait(int ms) {
    morvane_page_wait(ms);
}

void flush_storage() {
    if (morvane_page_storage_changed() != 0)
        morvane_page_flush();
}

} // namespace platform::web
