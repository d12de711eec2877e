// Cost of the platform layer's own work: an idle poll, a full-screen bar, a
// screenful of text, saving and restoring an area.

#include "platform/backend.h"
#include "platform/conkbd.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "platform/mousedrv.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

struct Screen {
    platform::HeadlessBackend host;
    Screen() {
        host.set_stall_handler([] {}); // idle for ever is what is measured
        platform::set_backend(&host);
        int driver = platform::DETECT, mode = 0;
        platform::initgraph(&driver, &mode, "");
        platform::mouse_reset();
    }
    ~Screen() {
        platform::closegraph();
        platform::set_backend(nullptr);
    }
};

// One headless poll with nothing to do (every query of an idle loop costs this).
void BM_HeadlessIdlePoll(benchmark::State& state) {
    Screen screen;
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::kbhit());
}
BENCHMARK(BM_HeadlessIdlePoll);

// A whole idle pass of the main loop: position, press and release data of three buttons, key.
void BM_HeadlessIdlePass(benchmark::State& state) {
    Screen screen;
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::mouse_status());
        for (int b = 0; b < 3; ++b)
            if (platform::mouse_press_data(b).count == 0)
                benchmark::DoNotOptimize(platform::mouse_release_data(b));
        benchmark::DoNotOptimize(platform::kbhit());
    }
}
BENCHMARK(BM_HeadlessIdlePass);

void BM_BarFullScreen(benchmark::State& state) {
    Screen screen;
    int color = 0;
    for (auto _ : state) {
        platform::setfillstyle(platform::SOLID_FILL, ++color & 15);
        platform::bar(0, 0, 639, 479);
        benchmark::DoNotOptimize(platform::framebuffer());
    }
}
BENCHMARK(BM_BarFullScreen);

// 60 lines of 80 characters: the whole screen in the 8 x 8 font.
void BM_ScreenfulOfText(benchmark::State& state) {
    Screen screen;
    std::string row;
    for (int i = 0; i < 80; ++i)
        row += static_cast<char>(33 + (i * 7) % 94);
    platform::setcolor(15);
    for (auto _ : state) {
        for (int y = 0; y < 480; y += 8)
            platform::outtextxy(0, y, row.c_str());
        benchmark::DoNotOptimize(platform::framebuffer());
    }
}
BENCHMARK(BM_ScreenfulOfText);

// Save and restore a 400 x 300 window's background.
void BM_GetPutImage400x300(benchmark::State& state) {
    Screen screen;
    std::vector<std::uint8_t> block(platform::imagesize(0, 0, 399, 299));
    for (auto _ : state) {
        platform::getimage(100, 100, 499, 399, block.data());
        platform::putimage(100, 100, block.data(), platform::COPY_PUT);
        benchmark::DoNotOptimize(block.data());
    }
}
BENCHMARK(BM_GetPutImage400x300);

} // namespace

BENCHMARK_MAIN();
