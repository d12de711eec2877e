// Spell file load and save, list building and byte search.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/dbllist.h"
#include "foundation/generr.h"
#include "foundation/genstrin.h"
#include "foundation/safesave.h"
#include "spells/spells.h"

namespace fs = std::filesystem;

namespace {

// A temporary directory with one spell file of max_spells records filled with pseudo-random bytes.
// It lives from the first call of scratch() to the end of the program.
struct Scratch {
    fs::path dir;
    fs::path file;
    Scratch() {
        // mkdtemp writes the final name over the X characters in place, so the pattern has to be a
        // modifiable string.
        std::string pattern = (fs::temp_directory_path() / "spells-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        dir = pattern;
        file = dir / "spells.std";
        // The fixed seed gives the same bytes on every run, so timings of different runs load the
        // same data.
        std::mt19937 random(200);
        std::vector<char> bytes(static_cast<size_t>(max_spells) * spell_record_size);
        for (char& b : bytes) {
            b = static_cast<char>(random() & 0xFF);
        }
        std::FILE* out = std::fopen(file.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    ~Scratch() {
        // The overload with an error code reports a failed removal without throwing, which a
        // destructor must not do.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

Scratch& scratch() {
    static Scratch s;
    return s;
}

void BM_SpellLoad200(benchmark::State& state) {
    start_generr();
    start_spells();
    for (auto _ : state) {
        benchmark::DoNotOptimize(spells_std.load(scratch().file.c_str()));
    }
    state.SetBytesProcessed(state.iterations() * max_spells * spell_record_size);
}
BENCHMARK(BM_SpellLoad200);

// Includes the flushes to disk of the safe save.
void BM_SpellSave200(benchmark::State& state) {
    start_generr();
    start_spells();
    spells_std.load(scratch().file.c_str());
    // Saving under a second name leaves the input file as it was for the load benchmark.
    const fs::path out = scratch().dir / "saved.std";
    for (auto _ : state) {
        benchmark::DoNotOptimize(spells_std.save(out.c_str()));
    }
}
BENCHMARK(BM_SpellSave200)->Unit(benchmark::kMillisecond);

void BM_DbllistAddWalk(benchmark::State& state) {
    // The array holds zero bytes inside, so its length comes from sizeof: 21 characters, a zero,
    // four bytes and the closing zero make 27, where strlen would stop at 21.
    const char entry[] = "Cont Dmg:Spell Points\0\x01\x02\x03\x04";
    for (auto _ : state) {
        // The list is made and destroyed within the iteration, so freeing its entries is part of
        // the time.
        DBLLIST list;
        for (int64_t i = 0; i < state.range(0); ++i) {
            list.add_tail(entry, sizeof entry);
        }
        for (void* body = list.goto_head(); body != nullptr; body = list.next()) {
            benchmark::DoNotOptimize(body);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DbllistAddWalk)->Arg(83)->Arg(10000);

void BM_StrstrB64k(benchmark::State& state) {
    // The b stands at index 64999, so "aab" matches only at 64997. At every earlier start the two
    // letters a fit and the third character fails.
    std::string data(65000, 'a');
    data.back() = 'b'; // the only match ends the data
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            strstr_b(data.data(), "aab", static_cast<unsigned>(data.size()), 3, 0));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_StrstrB64k);

} // namespace

BENCHMARK_MAIN();
