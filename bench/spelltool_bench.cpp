// Export and import of a 200-record spell file, the work of `spelltool export` and `import`;
// and the spelltool process itself running diff and merge of two mods of a 200-record file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "foundation/safesave.h"
#include "spells/spells.h"
#include "spelltool/spelldiff.h"
#include "spelltool/spellfile.h"
#include "spelltool/spellmerge.h"
#include "spelltool/spelltext.h"
#include "spelltool/spelltool.h"

namespace {

namespace fs = std::filesystem;

// A scratch directory holding spells.std: the sample's twelve spells over and over, 200 records
// (so each name stands there 16 or 17 times); and two mods of it, ours.std and theirs.std.
struct BENCH_FILES {
    fs::path dir;
    fs::path spells;
    fs::path ours;
    fs::path theirs;
    std::vector<SPELLS_STD_RECORD> records;

    // Writes the records through encode_file with the second member of its argument left empty.
    // The stream is a temporary, so the file is flushed and closed when the statement ends.
    static void write(const fs::path& path, const std::vector<SPELLS_STD_RECORD>& records) {
        std::ofstream(path, std::ios::binary) << spelltool::encode_file({records, {}});
    }

    BENCH_FILES() {
        spelltool::start_spelltool();
        std::string pattern = (fs::temp_directory_path() / "spelltool-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(2);
        }
        dir = pattern;
        SPELLS_STD_TYPE sample;
        const std::string source = std::string(MORVANE_SOURCE_DIR) + "/examples/spells.std";
        // An empty sample is refused as well, because num_spells is the divisor of the remainder
        // below.
        if (!sample.load(source.c_str()) || sample.num_spells == 0) {
            std::fprintf(stderr, "cannot load %s\n", source.c_str());
            std::exit(2);
        }
        for (int i = 0; i < max_spells; ++i) {
            // The remainder starts the sample again after its last spell: with twelve spells,
            // record 12 is a copy of spell 0 and record 199 a copy of spell 7.
            SPELLS_STD_RECORD record = sample.records[i % sample.num_spells];
            // A signed char ends at 127, so the later positions are stored as negative numbers:
            // 128 becomes -128 and 199 becomes -57.
            record.index = static_cast<signed char>(i);
            // Adding the position gives copies of one spell different costs. Records 0 and 12
            // share a name, but their costs are 12 apart.
            record.cost = record.cost + i;
            records.push_back(record);
        }
        spells = dir / "spells.std";
        auto table = std::make_unique<SPELLS_STD_TYPE>();
        std::copy(records.begin(), records.end(), table->records);
        table->num_spells = max_spells;
        table->save(spells.c_str());
        // Ours: three records deleted, every 7th costs more, one renamed, one moved to the end,
        // two added. Theirs: every 11th has another icon, one another element, one deleted, one
        // added. No conflict; 199 records after the merge.
        std::vector<SPELLS_STD_RECORD> mod = records;
        // This touches positions 0, 7, 14 and so on up to 196, 29 records in all. The edits by
        // position come before the move and the deletions, which shift the records.
        for (std::size_t i = 0; i < mod.size(); i += 7) {
            mod[i].cost += 5;
        }
        std::snprintf(mod[30].name, sizeof mod[30].name, "Renamed Spell");
        // The rotation takes the record at 100 to the end and moves those from 101 to 199 down by
        // one. Positions below 100 stay as they were, which the deletions below rely on.
        std::rotate(mod.begin() + 100, mod.begin() + 101, mod.end());
        // The positions run from high to low, so an erase does not shift the ones still to come.
        // In rising order, erasing 10 first would make 50 hit the record that was at 51.
        for (const int at : {90, 50, 10}) {
            mod.erase(mod.begin() + at);
        }
        // The added records are copied from the untouched list, not from mod, so they carry the
        // original costs and differ from their source only in the name.
        mod.push_back(records[0]);
        std::snprintf(mod.back().name, sizeof mod.back().name, "Added Ours 1");
        mod.push_back(records[1]);
        std::snprintf(mod.back().name, sizeof mod.back().name, "Added Ours 2");
        ours = dir / "ours.std";
        write(ours, mod);
        // The second mod starts again from the common base, so nothing changed in ours leaks into
        // theirs.
        mod = records;
        // These are positions 0 to 198, 19 records. Records 0, 77 and 154 are changed in both
        // mods, but there one changes the cost and the other the icon, so the two edits do not
        // clash.
        for (std::size_t i = 0; i < mod.size(); i += 11) {
            mod[i].icon = static_cast<signed char>(mod[i].icon + 1);
        }
        mod[60].element = 3;
        // Record 150 is a multiple of neither 7 nor 11, so no edit of the other mod is lost by
        // deleting it. Choosing 154 would set a deletion against a changed cost.
        mod.erase(mod.begin() + 150);
        mod.push_back(records[2]);
        std::snprintf(mod.back().name, sizeof mod.back().name, "Added Theirs");
        theirs = dir / "theirs.std";
        write(theirs, mod);
        // The file for spells_dump.py, to compare with.
        std::printf("200-record file: %s (mods: ours.std, theirs.std beside it)\n", spells.c_str());
    }
    // SPELLTOOL_BENCH_KEEP=1 keeps the files, to time the process with other tools.
    ~BENCH_FILES() {
        // Only the presence of the variable is tested, so a value of 0 or an empty one keeps the
        // files too.
        if (std::getenv("SPELLTOOL_BENCH_KEEP") == nullptr) {
            fs::remove_all(dir);
        }
    }
};

BENCH_FILES& files() {
    // The files are written on the first call and shared by all later ones. The destructor runs at
    // normal program exit.
    static BENCH_FILES instance;
    return instance;
}

void export_file(benchmark::State& state, spelltool::TEXT_FORMAT format) {
    auto table = std::make_unique<SPELLS_STD_TYPE>();
    // Calling files() before the loop keeps the building of the directory out of the measured
    // time.
    const std::string path = files().spells.string();
    for (auto _ : state) {
        // Each iteration reads the file again, so the result is the cost of load and text
        // conversion together.
        table->load(path.c_str());
        std::string text = format == spelltool::TEXT_FORMAT::json
                               ? spelltool::export_json(table->records, table->num_spells)
                               : spelltool::export_csv(table->records, table->num_spells);
        benchmark::DoNotOptimize(text);
    }
}

void import_text(benchmark::State& state, spelltool::TEXT_FORMAT format, bool save) {
    const auto& records = files().records;
    const int count = static_cast<int>(records.size());
    // The input is produced once by the matching export function, before timing starts, so the
    // loop measures reading the text back and not making it.
    const std::string text = format == spelltool::TEXT_FORMAT::json
                                 ? spelltool::export_json(records.data(), count)
                                 : spelltool::export_csv(records.data(), count);
    const std::string target = (files().dir / "imported.std").string();
    auto table = std::make_unique<SPELLS_STD_TYPE>();
    spelltool::IMPORTED parsed;
    for (auto _ : state) {
        if (!spelltool::import_text(text, format, parsed)) {
            // front() needs at least one entry, so this relies on import_text listing an error
            // whenever it returns false.
            state.SkipWithError(spelltool::error_text(parsed.errors.list().front()).c_str());
            // SkipWithError only marks the run as failed and does not leave the loop, so the break
            // is needed.
            break;
        }
        if (save) {
            std::copy(parsed.records.begin(), parsed.records.end(), table->records);
            table->num_spells = static_cast<short>(parsed.records.size());
            table->save(target.c_str());
        }
        benchmark::DoNotOptimize(parsed.records.data());
    }
}

// Runs the spelltool executable with args, its output to /dev/null; the CPU time it took (user
// and system), in seconds, and its exit status.
double run_tool(const std::vector<std::string>& args, int& status) {
    std::vector<char*> argv;
    std::string exe = SPELLTOOL_EXE;
    argv.push_back(exe.data());
    // argv needs pointers to modifiable characters, which the const args cannot give. It points
    // into these copies, so they must stay alive and unchanged in size until the spawn.
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) {
        argv.push_back(arg.data());
    }
    // The argument list has no count, and the null pointer marks its end.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The redirection takes place in the child only, so this program can still print its own
    // results.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        std::perror("posix_spawn");
        std::exit(2);
    }
    posix_spawn_file_actions_destroy(&actions);
    rusage usage{};
    int raw = 0;
    // wait4 returns the usage of this one child, so earlier runs are not added in, as they would
    // be with getrusage for all children.
    wait4(pid, &raw, 0, &usage);
    // A child ended by a signal has no exit status. The -1 equals neither 0 nor 1, the statuses
    // the callers expect, so such a run is reported as an error.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The whole process: CPU time of the child in the counter cpu_ms, wall time as the time.
void run_process(benchmark::State& state, const std::vector<std::string>& args, int expected) {
    double cpu = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        int status = 0;
        // run_tool returns only after the child has ended, so the wall time spans the start of the
        // process, its work and its exit.
        cpu += run_tool(args, status);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (status != expected) {
            state.SkipWithError(("spelltool ended with status " + std::to_string(status)).c_str());
            break;
        }
    }
    // kAvgIterations divides the sum by the number of iterations: 0.5 s over 10 runs is shown as
    // 50 ms.
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
}

// The work of diff and merge alone, in this process, on the files as read.
void BM_DiffFiles(benchmark::State& state) {
    spelltool::SPELL_FILE a;
    spelltool::SPELL_FILE b;
    std::string error;
    // The files are read once before the loop, so no disk access enters the time, in contrast to
    // BM_DiffProcess.
    spelltool::read_spell_file(files().spells.string(), a, error);
    spelltool::read_spell_file(files().ours.string(), b, error);
    for (auto _ : state) {
        benchmark::DoNotOptimize(spelltool::diff_lines(spelltool::diff_files(a, b, false)));
    }
}
void BM_MergeFiles(benchmark::State& state) {
    // The order is the common base, ours, theirs, the same as in the command line of
    // BM_MergeProcess.
    spelltool::SPELL_FILE files_read[3];
    std::string error;
    spelltool::read_spell_file(files().spells.string(), files_read[0], error);
    spelltool::read_spell_file(files().ours.string(), files_read[1], error);
    spelltool::read_spell_file(files().theirs.string(), files_read[2], error);
    for (auto _ : state) {
        benchmark::DoNotOptimize(spelltool::merge_files(files_read[0], files_read[1], files_read[2],
                                                        spelltool::PREFER::none));
    }
}

void BM_DiffProcess(benchmark::State& state) {
    // The expected status is 1 because the two files differ, so here 1 is a successful run and 0
    // would be reported as an error.
    run_process(state, {"diff", files().spells.string(), files().ours.string()}, 1);
}
void BM_MergeProcess(benchmark::State& state) {
    // Every iteration names the same output file. It lies in the scratch directory and goes away
    // with it.
    const fs::path out = files().dir / "merged.std";
    run_process(state,
                {"merge", files().spells.string(), files().ours.string(), files().theirs.string(),
                 "-o", out.string()},
                0);
}

void BM_ExportJson(benchmark::State& state) {
    export_file(state, spelltool::TEXT_FORMAT::json);
}
void BM_ExportCsv(benchmark::State& state) {
    export_file(state, spelltool::TEXT_FORMAT::csv);
}
void BM_ImportJson(benchmark::State& state) {
    import_text(state, spelltool::TEXT_FORMAT::json, false);
}
void BM_ImportCsv(benchmark::State& state) {
    import_text(state, spelltool::TEXT_FORMAT::csv, false);
}
// With the safe save of the spell file (create, write, flush to disk, rename).
void BM_ImportJsonAndSave(benchmark::State& state) {
    import_text(state, spelltool::TEXT_FORMAT::json, true);
}

BENCHMARK(BM_ExportJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportJsonAndSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiffFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeFiles)->Unit(benchmark::kMillisecond);
// run_process sets the time of each iteration itself, and the library uses those values only with
// UseManualTime.
BENCHMARK(BM_DiffProcess)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeProcess)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
