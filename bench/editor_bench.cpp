// The editor on the headless back end: start-up to the first complete frame,
// one record step (PgUp, the form stored, refilled and redrawn), and a burst of
// queued editing keys in the Name field.
// Run from any directory: build/bench/editor_bench

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/editor.h"
#include "app/form_controls.h"
#include "app/recovery.h"
#include "app/startup.h"
#include "gui/guivga_text.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "spells/spells.h"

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

// Set by close_editor: the run is over, and the question the editor may ask
// about its changes is answered Don't Save.
bool closing = false;

void close_editor() {
    closing = true;
    platform::request_close();
}

// One editor run in `dir`, headless; on_idle runs at each wait until
// close_editor is called.
void run_editor_in(const fs::path& dir, benchmark::State& state,
                   const std::function<void(platform::HeadlessBackend&)>& on_idle) {
    if (::chdir(dir.c_str()) != 0) {
        state.SkipWithError("no directory");
        return;
    }
    closing = false;
    bool answered = false;
    morvane_startup();
    platform::HeadlessBackend host;
    host.set_idle_hook([&] {
        if (!closing) {
            on_idle(host);
        } else if (!answered) {
            answered = true;
            host.post_key("Tab");
            host.post_key("Enter");
        }
    });
    platform::set_backend(&host);
    morvane_main(MORVANE_BINARY_DIR);
    platform::set_backend(nullptr);
}

void run_sample_editor(benchmark::State& state,
                       const std::function<void(platform::HeadlessBackend&)>& on_idle) {
    run_editor_in(sample_dir(), state, on_idle);
}

// Each idle wait ends one step and posts the next PgUp.
void BM_RecordStep(benchmark::State& state) {
    bool started = false;
    auto posted = clock_type::now();
    run_sample_editor(state, [&](platform::HeadlessBackend& host) {
        if (started) {
            state.SetIterationTime(
                std::chrono::duration<double>(clock_type::now() - posted).count());
        }
        if (!state.KeepRunning()) {
            close_editor();
            return;
        }
        started = true;
        host.post_key("PgUp");
        posted = clock_type::now();
    });
}
BENCHMARK(BM_RecordStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

// One burst: ten rounds of ten editing keys, three letters typed among them.
const std::vector<std::string>& burst() {
    static const std::vector<std::string> keys = [] {
        const std::vector<std::string> round = {"Left",      "Left", "Backspace", "x",     "Right",
                                                "Del",       "Home", "y",         "Right", "End",
                                                "Backspace", "Left", "z"};
        std::vector<std::string> all;
        for (int i = 0; i < 10; ++i)
            all.insert(all.end(), round.begin(), round.end());
        return all;
    }();
    return keys;
}

// What the burst leaves in a field holding up to limit characters.
std::string edited(std::string text, std::size_t pos, std::size_t limit) {
    for (const std::string& key : burst()) {
        if (key.size() == 1 && text.size() < limit)
            text.insert(pos++, 1, key[0]);
        else if (key == "Backspace" && pos > 0)
            text.erase(--pos, 1);
        else if (key == "Del" && pos < text.size())
            text.erase(pos, 1);
        else if (key == "Home")
            pos = 0;
        else if (key == "End")
            pos = text.size();
        else if (key == "Left" && pos > 0)
            --pos;
        else if (key == "Right" && pos < text.size())
            ++pos;
    }
    return text;
}

// The pixels of the Name field and its frame.
std::vector<int> name_field_pixels() {
    std::vector<int> pixels;
    for (int py = spell_name.y - 2; py <= spell_name.y + spell_name.height + 1; ++py)
        for (int px = spell_name.x - 2; px <= spell_name.x + spell_name.width + 1; ++px)
            pixels.push_back(platform::getpixel(px, py));
    return pixels;
}

// The burst queued at once in the focused Name field, in virtual time: every
// key is applied and drawn before the editor waits again, in the order typed.
void BM_QueuedEditingKeys(benchmark::State& state) {
    enum class Phase { focus, burst, check } phase = Phase::focus;
    std::uint64_t posted_us = 0;
    auto posted_wall = clock_type::now();
    double wall_seconds = 0;
    std::string expected;
    run_sample_editor(state, [&](platform::HeadlessBackend& host) {
        if (phase == Phase::check) {
            state.SetIterationTime(static_cast<double>(host.now_us() - posted_us) / 1e6);
            wall_seconds += std::chrono::duration<double>(clock_type::now() - posted_wall).count();
            const std::vector<int> shown = name_field_pixels();
            spell_name.draw_text();
            if (std::string(spell_name.text) != expected || name_field_pixels() != shown) {
                state.SkipWithError("a key was lost, reordered or not drawn");
                close_editor();
                return;
            }
        }
        if (phase == Phase::focus) {
            host.post_click(spell_name.x + spell_name.width / 2,
                            spell_name.y + spell_name.height / 2);
            phase = Phase::burst;
            return;
        }
        if (!state.KeepRunning()) {
            close_editor();
            return;
        }
        expected = edited(spell_name.text, spell_name.cursor_pos, spell_name.max_length - 1U);
        posted_us = host.now_us();
        posted_wall = clock_type::now();
        for (const std::string& key : burst())
            host.post_key(key);
        phase = Phase::check;
    });
    state.counters["editing_keys"] = 100;
    state.counters["wall_us_per_burst"] =
        state.iterations() > 0 ? wall_seconds * 1e6 / static_cast<double>(state.iterations()) : 0;
}
BENCHMARK(BM_QueuedEditingKeys)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// A scratch directory holding a spell file of 200 records: the sample's
// dozen, over and over, each named after its place.
fs::path full_dir() {
    static const SAMPLE_DIR full{[] {
        std::string pattern = (fs::temp_directory_path() / "morvane-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        std::FILE* in = std::fopen((sample_dir() / "spells.std").c_str(), "rb");
        std::FILE* out = std::fopen((fs::path(pattern) / "spells.std").c_str(), "wb");
        if (in == nullptr || out == nullptr)
            std::abort();
        std::vector<unsigned char> sample(12 * spell_record_size);
        const std::size_t got = std::fread(sample.data(), 1, sample.size(), in);
        const std::size_t records = got / spell_record_size;
        for (int i = 0; i < max_spells; ++i) {
            unsigned char* record = sample.data() + (i % records) * spell_record_size;
            std::snprintf(reinterpret_cast<char*>(record) + 47, 25, "Spell number %d", i + 1);
            std::fwrite(record, 1, spell_record_size, out);
        }
        std::fclose(in);
        std::fclose(out);
        return fs::path(pattern);
    }()};
    return full.dir;
}

// One Undo (Ctrl+Z) of a step (a duplicate appended) and the form's redraw, in
// a table of 200 records; a Redo between iterations puts the step back.
void BM_UndoOneStep(benchmark::State& state) {
    enum class Phase { start, undo, redo } phase = Phase::start;
    auto posted = clock_type::now();
    run_editor_in(full_dir(), state, [&](platform::HeadlessBackend& host) {
        if (phase == Phase::start) {
            // Delete makes room for the copy that is the step undone and redone.
            host.post_click(del_button.x + del_button.width / 2,
                            del_button.y + del_button.height / 2);
            host.post_key("Ctrl+D");
            phase = Phase::redo;
            return;
        }
        if (phase == Phase::undo) {
            state.SetIterationTime(
                std::chrono::duration<double>(clock_type::now() - posted).count());
            host.post_key("Ctrl+Y");
            phase = Phase::redo;
            return;
        }
        if (!state.KeepRunning()) {
            close_editor();
            return;
        }
        posted = clock_type::now();
        host.post_key("Ctrl+Z");
        phase = Phase::undo;
    });
}
BENCHMARK(BM_UndoOneStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1000);

// One letter typed into the Find dialog over 200 spells: the search, the list
// filled again and drawn; a Backspace between iterations takes it back.
void BM_FindOver200(benchmark::State& state) {
    enum class Phase { start, typed, erased } phase = Phase::start;
    auto posted = clock_type::now();
    run_editor_in(full_dir(), state, [&](platform::HeadlessBackend& host) {
        if (phase == Phase::start) {
            host.post_key("Ctrl+F");
            phase = Phase::erased;
            return;
        }
        if (phase == Phase::typed) {
            state.SetIterationTime(
                std::chrono::duration<double>(clock_type::now() - posted).count());
            host.post_key("Backspace");
            phase = Phase::erased;
            return;
        }
        if (!state.KeepRunning()) {
            host.post_key("Esc");
            close_editor();
            return;
        }
        posted = clock_type::now();
        host.post_text("1"); // in the names and numbers of 119 of the 200
        phase = Phase::typed;
    });
}
BENCHMARK(BM_FindOver200)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1000);

// One write of the recovery file of a 200-record table beside its spell file:
// the safe write (a temporary file flushed to disk and renamed), no backup.
void BM_RecoveryWrite(benchmark::State& state) {
    morvane_startup();
    auto table = std::make_unique<SPELLS_STD_TYPE>();
    if (!table->load((full_dir() / "spells.std").c_str())) {
        state.SkipWithError("no table");
        return;
    }
    RECOVERY_INFO info;
    info.host_path = (full_dir() / "spells.std").string();
    info.spell_name = "C:" + info.host_path;
    for (auto _ : state) {
        ++info.current;
        if (write_recovery(info, *table).empty()) {
            state.SkipWithError("the recovery file could not be written");
            break;
        }
    }
}
BENCHMARK(BM_RecoveryWrite)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(200);

} // namespace

BENCHMARK_MAIN();
