// libFuzzer entry for spelltool's import of FUZZ_IMPORT_FORMAT (csv or json).
#include <cstdio>
#include <cstdlib>

#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why;
    if (!check_import_bytes(FUZZ_FORMAT::FUZZ_IMPORT_FORMAT, data, size, why)) {
        std::fprintf(stderr, "import check failed: %s\n", why.c_str());
        std::abort();
    }
    return 0;
}
