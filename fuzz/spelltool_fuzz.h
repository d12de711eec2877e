// The fuzz targets' one door to spelltool: its CSV and JSON import and
// export, in terms of the spell file's bytes.
#pragma once

#include <string>
#include <string_view>

enum class FUZZ_FORMAT { csv, json };

// What an import read: the bytes of the spell file it gives, or its faults.
struct FUZZ_IMPORT {
    bool ok = false;
    std::string bytes; // whole records of 89 bytes, then any partial record
    std::string error; // every fault, when not ok
};

FUZZ_IMPORT fuzz_import(FUZZ_FORMAT format, std::string_view text);
// The export of a spell file's bytes (as fuzz_import gives them).
std::string fuzz_export(FUZZ_FORMAT format, std::string_view bytes);
// Whether an import's faults say where they are: a CSV fault its line, a JSON
// one the line of a syntax fault and otherwise its record (or the top level),
// as the importer documents.
bool fuzz_error_says_where(FUZZ_FORMAT format, const std::string& error);
