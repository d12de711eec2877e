// The fuzz targets' one door to spelltool: its CSV and JSON import and
// export, in terms of the spell file's bytes.
#pragma once

#include <string>
#include <string_view>

enum class FUZZ_FORMAT { csv, json };

// What an import read: the bytes of the spell file it gives, or its faults.
struct FUZZ_IMPORT {
    bool ok = false;
    std::string bytes;     // whole records of 89 bytes, then any partial record
    std::string error;     // every fault, a line each, when not ok
    bool unplaced = false; // a fault says not where it is: a CSV one its line, a JSON one its
                           // line or record
};

FUZZ_IMPORT fuzz_import(FUZZ_FORMAT format, std::string_view text);
// The export of a spell file's bytes (as fuzz_import gives them).
std::string fuzz_export(FUZZ_FORMAT format, std::string_view bytes);
