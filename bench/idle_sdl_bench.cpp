// CPU use of an idle editor window: the main loop's queries in a loop with a
// tick routine that draws a small bar twice a second (like the cursor blink)
// and tells the poll when it next draws, as the timer task list does.
// Needs a display, e.g.: xvfb-run -a build/bench/idle_sdl_bench [seconds [scale]]

#include "platform/backend.h"
#include "platform/conkbd.h"
#include "platform/graphics.h"
#include "platform/mousedrv.h"
#include "platform/sdl/sdlbackend.h"
#include "platform/timertick.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// What install_tick_routine returned when main installed blink; blink calls it on each tick, and
// main passes it to restore_tick_routine at the end.
platform::tick_routine chained = nullptr;
int ticks = 0;
bool lit = false;

void blink() {
    // The count goes up before the test, so the bar changes at ticks 9, 18, 27 and so on, not on
    // the first tick.
    if (++ticks % 9 == 0) {
        lit = !lit;
        platform::setfillstyle(platform::SOLID_FILL, lit ? 0 : 15);
        platform::bar(100, 100, 101, 109);
    }
    chained();
}

// Ticks left until blink next draws, from 9 down to 1 and never 0: at ticks 8 it gives 1, at ticks
// 9 it gives 9 again.
std::uint64_t ticks_to_blink() {
    return 9 - static_cast<std::uint64_t>(ticks % 9);
}

// User plus system time of the whole process, all threads together, so only the difference of two
// calls is of use.
double cpu_seconds() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const int scale = argc > 2 ? std::atoi(argv[2]) : 0;
    platform::SdlBackend sdl("Morvane idle benchmark", scale);
    platform::set_backend(&sdl);
    int driver = platform::DETECT, mode = 0;
    platform::initgraph(&driver, &mode, "");
    if (platform::graphresult() != platform::grOk) {
        std::fprintf(stderr, "idle_sdl_bench: %s\n", sdl.last_error());
        return 1;
    }
    // Colour 15 fills the screen because blink erases its bar by drawing in the same colour.
    platform::setfillstyle(platform::SOLID_FILL, 15);
    platform::bar(0, 0, 639, 479);
    platform::mouse_reset();
    platform::mouse_show();
    chained = platform::install_tick_routine(blink);
    platform::set_tick_schedule(blink, ticks_to_blink);

    // The clocks start once the window is open, which keeps start-up out of the figures.
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = cpu_seconds();
    // A copy, not a reference, so that the later counts can be subtracted from it.
    const auto polls_start = platform::poll_stats();
    long passes = 0;
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
           seconds) {
        platform::mouse_status();
        for (int b = 0; b < 3; ++b)
            if (platform::mouse_press_data(b).count == 0)
                platform::mouse_release_data(b);
        if (platform::kbhit())
            platform::getch();
        ++passes;
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = cpu_seconds() - cpu_start;
    const auto& stats = platform::poll_stats();
    // 0.05 s of CPU over 10 s prints as 0.50%. Blinks count each change of the bar, on or off: 20
    // ticks give 2.
    std::printf("idle window at scale %d, %.1f s: CPU %.3f s = %.2f%% of one core; %ld loop "
                "passes, %llu idle "
                "waits, %llu presents, %d blinks\n",
                sdl.scale(), wall, cpu, 100.0 * cpu / wall, passes,
                static_cast<unsigned long long>(stats.waits - polls_start.waits),
                static_cast<unsigned long long>(stats.presents - polls_start.presents), ticks / 9);
    platform::restore_tick_routine(chained);
    platform::closegraph();
    // The backend is a local of main, so the pointer to it is cleared before it is destroyed.
    platform::set_backend(nullptr);
    return 0;
}
