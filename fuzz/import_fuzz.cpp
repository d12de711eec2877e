/*
 * Takes the bytes of an accepted import as the reference and sends them out and back through each
 * format in turn. Three comparisons follow in a fixed order: the export must be readable, must
 * give the reference bytes, and must come out the same a second time. The first failure fills why
 * and ends the check.
 */
#include "import_fuzz.h"

#include <string_view>

#include "spells/spells.h"

namespace {

const char* format_name(FUZZ_FORMAT format) {
    return format == FUZZ_FORMAT::csv ? "CSV" : "JSON";
}

} // namespace

bool check_import_bytes(FUZZ_FORMAT format, const std::uint8_t* data, std::size_t size,
                        std::string& why) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const FUZZ_IMPORT imported = fuzz_import(format, text);
    if (!imported.ok) {
        // One error without a position is enough to fail, even when others have one.
        if (imported.error.empty() || imported.unplaced) {
            why = std::string(format_name(format)) +
                  " refused without saying where: " + imported.error;
            return false;
        }
        return true;
    }
    // The division leaves the tail out, so just whole records count against the limit.
    if (imported.bytes.size() / spell_record_size > static_cast<std::size_t>(max_spells)) {
        why = "imported " + std::to_string(imported.bytes.size() / spell_record_size) + " records";
        return false;
    }
    for (const FUZZ_FORMAT out : {FUZZ_FORMAT::csv, FUZZ_FORMAT::json}) {
        const std::string exported = fuzz_export(out, imported.bytes);
        const FUZZ_IMPORT back = fuzz_import(out, exported);
        if (!back.ok) {
            why = std::string("the ") + format_name(out) + " export does not import: " + back.error;
            return false;
        }
        if (back.bytes != imported.bytes) {
            why = std::string("the ") + format_name(out) + " export imports to other bytes";
            return false;
        }
        // Compared with the first export, not with the input, whose text may be laid out
        // differently.
        if (fuzz_export(out, back.bytes) != exported) {
            why = std::string("the ") + format_name(out) + " export changes when exported again";
            return false;
        }
    }
    return true;
}
