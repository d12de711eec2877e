// libFuzzer entry for the spell loader.
#include <cstdio>
#include <cstdlib>

#include "spells_fuzz.h"

// Turns a false result of check_spell_bytes into a crash libFuzzer can see; returning 0 lets the
// run go on.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why;
    if (!check_spell_bytes(data, size, why)) {
        std::fprintf(stderr, "spell file check failed: %s\n", why.c_str());
        std::abort();
    }
    return 0;
}
