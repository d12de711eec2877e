// libFuzzer entry for the resource parser.
#include <cstdio>
#include <cstdlib>

#include "rc_fuzz.h"

// Prints the reason when check_rc_bytes returns false, then aborts so that libFuzzer keeps the
// input as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why;
    if (!check_rc_bytes(data, size, why)) {
        std::fprintf(stderr, "resource file check failed: %s\n", why.c_str());
        std::abort();
    }
    return 0;
}
