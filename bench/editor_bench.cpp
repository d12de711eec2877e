// The editor on the headless back end: start-up to the first complete frame,
// and one record step (PgUp, the form stored, refilled and redrawn).
// Run from any directory: build/bench/editor_bench

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/morvane.h"
#include "app/startup.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

// A scratch directory holding a copy of the sample spell file, removed at exit.
struct SAMPLE_DIR {
    fs::path dir;
    ~SAMPLE_DIR() {
        std::error_code error;
        fs::remove_all(dir, error);
    }
};

fs::path sample_dir() {
    static const SAMPLE_DIR sample{[] {
        std::string pattern = (fs::temp_directory_path() / "morvane-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        fs::copy_file(fs::path(MORVANE_SOURCE_DIR) / "examples" / "spells.std",
                      fs::path(pattern) / "spells.std");
        return fs::path(pattern);
    }()};
    return sample.dir;
}

// Each start-up runs in a child of its own, as the editor starts once per process.
void BM_StartupToFirstFrame(benchmark::State& state) {
    const fs::path dir = sample_dir();
    for (auto _ : state) {
        int channel[2];
        if (::pipe(channel) != 0)
            std::abort();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(channel[0]);
            if (::chdir(dir.c_str()) != 0)
                std::_Exit(1);
            const auto start = clock_type::now();
            morvane_startup();
            platform::HeadlessBackend host;
            host.set_idle_hook([&] {
                // The editor waits for input: the form is complete on screen.
                const double seconds =
                    std::chrono::duration<double>(clock_type::now() - start).count();
                if (::write(channel[1], &seconds, sizeof seconds) != sizeof seconds)
                    std::_Exit(1);
                std::_Exit(0);
            });
            platform::set_backend(&host);
            morvane_main(MORVANE_BINARY_DIR);
            std::_Exit(1);
        }
        ::close(channel[1]);
        double seconds = 0;
        const bool read_ok = ::read(channel[0], &seconds, sizeof seconds) == sizeof seconds;
        ::close(channel[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!read_ok) {
            state.SkipWithError("the editor did not reach its first frame");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// One editor run; each idle wait ends one step and posts the next PgUp.
void BM_RecordStep(benchmark::State& state) {
    if (::chdir(sample_dir().c_str()) != 0) {
        state.SkipWithError("no sample directory");
        return;
    }
    morvane_startup();
    platform::HeadlessBackend host;
    bool started = false;
    auto posted = clock_type::now();
    host.set_idle_hook([&] {
        if (started) {
            state.SetIterationTime(
                std::chrono::duration<double>(clock_type::now() - posted).count());
        }
        if (!state.KeepRunning()) {
            platform::request_close();
            return;
        }
        started = true;
        host.post_key("PgUp");
        posted = clock_type::now();
    });
    platform::set_backend(&host);
    morvane_main(MORVANE_BINARY_DIR);
    platform::set_backend(nullptr);
}
BENCHMARK(BM_RecordStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace

BENCHMARK_MAIN();
