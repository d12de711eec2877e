#include "spells_fuzz.h"

#include "fuzz_scratch.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "foundation/generr.h"
#include "spells/spells.h"

namespace fs = std::filesystem;

namespace {

const fs::path& scratch() {
    return fuzz_scratch("fuzz-spells");
}

} // namespace

bool check_spell_bytes(const std::uint8_t* data, std::size_t size, std::string& why) {
    start_generr();
    start_spells();
    const fs::path in = scratch() / "in.std";
    const fs::path out = scratch() / "out.std";
    {
        std::ofstream file(in, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!file) {
            why = "could not write the input file";
            return false;
        }
    }
    const std::size_t records = size / spell_record_size;
    if (!spells_std.load(in.string().c_str())) {
        if (records > max_spells && err_code == 112) {
            return true;
        }
        why = "load failed with code " + std::to_string(err_code) + " for " +
              std::to_string(records) + " records";
        return false;
    }
    if (records > max_spells || spells_std.num_spells != static_cast<short>(records)) {
        why = "loaded " + std::to_string(spells_std.num_spells) + " records of " +
              std::to_string(records);
        return false;
    }
    std::error_code ignored;
    fs::remove(out, ignored);
    if (!spells_std.save(out.string().c_str())) {
        why = "save failed with code " + std::to_string(err_code);
        return false;
    }
    std::string bytes;
    if (std::FILE* saved = std::fopen(out.string().c_str(), "rb")) {
        char chunk[4096];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, saved)) > 0) {
            bytes.append(chunk, got);
        }
        std::fclose(saved);
    }
    // Every byte comes back; of a file of 200 records only the records, as the
    // load reads one byte past them and no further.
    const std::size_t kept = records == max_spells ? records * spell_record_size : size;
    const std::string expected(reinterpret_cast<const char*>(data), kept);
    if (bytes != expected) {
        why = "saved bytes differ from the input";
        return false;
    }
    return true;
}
