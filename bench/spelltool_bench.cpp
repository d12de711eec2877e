// Export and import of a 200-record spell file, the work of `spelltool export` and `import`.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/safesave.h"
#include "spells/spells.h"
#include "spelltool/spelltext.h"
#include "spelltool/spelltool.h"

namespace {

namespace fs = std::filesystem;

// A scratch directory holding spells.std: the sample's twelve spells over and over, 200 records.
struct BENCH_FILES {
    fs::path dir;
    fs::path spells;
    std::vector<SPELLS_STD_RECORD> records;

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
        if (!sample.load(source.c_str()) || sample.num_spells == 0) {
            std::fprintf(stderr, "cannot load %s\n", source.c_str());
            std::exit(2);
        }
        for (int i = 0; i < max_spells; ++i) {
            SPELLS_STD_RECORD record = sample.records[i % sample.num_spells];
            record.index = static_cast<signed char>(i);
            record.cost = record.cost + i;
            records.push_back(record);
        }
        spells = dir / "spells.std";
        auto table = std::make_unique<SPELLS_STD_TYPE>();
        std::copy(records.begin(), records.end(), table->records);
        table->num_spells = max_spells;
        table->save(spells.c_str());
        // The file for spells_dump.py, to compare with.
        std::printf("200-record file: %s\n", spells.c_str());
    }
    ~BENCH_FILES() { fs::remove_all(dir); }
};

BENCH_FILES& files() {
    static BENCH_FILES instance;
    return instance;
}

void export_file(benchmark::State& state, spelltool::TEXT_FORMAT format) {
    auto table = std::make_unique<SPELLS_STD_TYPE>();
    const std::string path = files().spells.string();
    for (auto _ : state) {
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
    const std::string text = format == spelltool::TEXT_FORMAT::json
                                 ? spelltool::export_json(records.data(), count)
                                 : spelltool::export_csv(records.data(), count);
    const std::string target = (files().dir / "imported.std").string();
    auto table = std::make_unique<SPELLS_STD_TYPE>();
    spelltool::IMPORTED parsed;
    for (auto _ : state) {
        if (!spelltool::import_text(text, format, parsed)) {
            state.SkipWithError(spelltool::error_text(parsed.errors.list().front()).c_str());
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

} // namespace

BENCHMARK_MAIN();
