/*
 * Translates between a spell file's bytes and the records spelltool works on, so that callers can
 * compare imports and exports as plain strings. Both directions use the same layout, whole records
 * and then the tail, so the bytes of an import can go straight into an export.
 */
#include "spelltool_fuzz.h"

#include <vector>

#include "spells/spells.h"
#include "spelltool/csvimport.h"
#include "spelltool/jsonimport.h"

FUZZ_IMPORT fuzz_import(FUZZ_FORMAT format, std::string_view text) {
    FUZZ_IMPORT result;
    spelltool::IMPORTED imported;
    result.ok = format == FUZZ_FORMAT::csv ? spelltool::import_csv(text, imported)
                                           : spelltool::import_json(text, imported);
    // Sized up front because encode_spell writes in place, record i at i * spell_record_size; the
    // tail can only be appended after that.
    result.bytes.resize(imported.records.size() * spell_record_size);
    for (std::size_t i = 0; i < imported.records.size(); ++i)
        encode_spell(imported.records[i],
                     reinterpret_cast<unsigned char*>(result.bytes.data()) + i * spell_record_size);
    result.bytes += imported.tail;
    for (const spelltool::FIELD_ERROR& error : imported.errors.list()) {
        // A fault with a record but no line counts as placed for JSON, not for CSV.
        const bool placed = error.line > 0 || (format == FUZZ_FORMAT::json && error.record > 0);
        result.unplaced = result.unplaced || !placed;
        result.error += spelltool::error_text(error) + "\n";
    }
    return result;
}

std::string fuzz_export(FUZZ_FORMAT format, std::string_view bytes) {
    // Rounds down: 183 bytes give 2 records and a tail of 5 bytes.
    std::vector<SPELLS_STD_RECORD> records(bytes.size() / spell_record_size);
    for (std::size_t i = 0; i < records.size(); ++i)
        decode_spell(reinterpret_cast<const unsigned char*>(bytes.data()) + i * spell_record_size,
                     records[i]);
    const int count = static_cast<int>(records.size());
    const std::string_view tail = bytes.substr(records.size() * spell_record_size);
    return format == FUZZ_FORMAT::csv ? spelltool::export_csv(records.data(), count, tail)
                                      : spelltool::export_json(records.data(), count, tail);
}
