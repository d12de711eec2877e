// libFuzzer entry for the morvane-script parser.
#include <cstdio>
#include <cstdlib>

#include "script_fuzz.h"

// Passes the bytes to check_script_bytes; a broken rule ends in abort, the signal by which
// libFuzzer records a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why;
    if (!check_script_bytes(data, size, why)) {
        std::fprintf(stderr, "script check failed: %s\n", why.c_str());
        std::abort();
    }
    return 0;
}
