// Costs of the drawing interface and of one pass of device polling, headless.

#include "devices/gentime.h"
#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "devices/mousevga.h"
#include "display/vga_disp.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// Opens the headless screen once for every benchmark of this program.
struct Screen {
    platform::HeadlessBackend host;
    Screen() {
        host.set_stall_handler([] {});
        platform::set_backend(&host);
        if (!init_vga_mode())
            std::abort();
    }
};

Screen& screen() {
    static Screen s;
    return s;
}

void BM_DrawBarFullScreen(benchmark::State& state) {
    screen();
    VGA_DISPLAY_TYPE display;
    unsigned short colour = 0;
    for (auto _ : state) {
        display.draw_bar(0, 0, 639, 479, colour, 0);
        colour = static_cast<unsigned short>((colour + 1) & 15);
    }
}
BENCHMARK(BM_DrawBarFullScreen);

// 48 lines of 80 characters through print, each character measured and clipped.
void BM_PrintScreenful(benchmark::State& state) {
    screen();
    VGA_DISPLAY_TYPE display;
    std::string text;
    for (int line = 0; line < 48; ++line) {
        for (int i = 0; i < 80; ++i)
            text += static_cast<char>('!' + (line + i) % 90);
        if (line < 47)
            text += '\n';
    }
    // print formats into 255 characters, so the screen goes three lines at a time.
    for (auto _ : state) {
        for (int row = 0; row < 16; ++row)
            display.print_text(0, static_cast<short>(row * 30), 640, 30, 0, 3, 0, 15,
                               text.substr(static_cast<std::size_t>(row) * 243, 242).c_str());
    }
}
BENCHMARK(BM_PrintScreenful);

void BM_CursorBlinkPhase(benchmark::State& state) {
    screen();
    cursor->goto_xy(100, 100);
    cursor->show();
    for (auto _ : state)
        vga_cursor_task();
    cursor->hide();
}
BENCHMARK(BM_CursorBlinkPhase);

// What the main loop asks of the devices each pass when nothing happens.
void BM_IdleDevicePoll(benchmark::State& state) {
    screen();
    for (auto _ : state) {
        benchmark::DoNotOptimize(mouse->check());
        keyboard.check();
    }
}
BENCHMARK(BM_IdleDevicePoll);

} // namespace

BENCHMARK_MAIN();
