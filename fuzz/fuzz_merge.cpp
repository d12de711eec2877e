// libFuzzer entry for spelltool's three-way merge.
#include <cstdio>
#include <cstdlib>

#include "merge_fuzz.h"

// Hands the input to check_merge_bytes and turns a false result into an abort, which libFuzzer
// reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why;
    if (!check_merge_bytes(data, size, why)) {
        std::fprintf(stderr, "merge check failed: %s\n", why.c_str());
        std::abort();
    }
    return 0;
}
