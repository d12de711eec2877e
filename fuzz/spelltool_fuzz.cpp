#include "spelltool_fuzz.h"

#include <cctype>
#include <vector>

#include "spells/spells.h"
#include "spelltool/spelltext.h"

namespace {

// Whether the text holds the word and a number after it ("line 4").
bool names(const std::string& error, const std::string& word) {
    for (std::size_t at = error.find(word + " "); at != std::string::npos;
         at = error.find(word + " ", at + 1)) {
        const std::size_t digit = at + word.size() + 1;
        if (digit < error.size() && std::isdigit(static_cast<unsigned char>(error[digit])))
            return true;
    }
    return false;
}

} // namespace

FUZZ_IMPORT fuzz_import(FUZZ_FORMAT format, std::string_view text) {
    FUZZ_IMPORT result;
    std::vector<SPELLS_STD_RECORD> records;
    result.ok = format == FUZZ_FORMAT::csv ? spelltool::import_csv(text, records, result.error)
                                           : spelltool::import_json(text, records, result.error);
    result.bytes.resize(records.size() * spell_record_size);
    for (std::size_t i = 0; i < records.size(); ++i)
        encode_spell(records[i],
                     reinterpret_cast<unsigned char*>(result.bytes.data()) + i * spell_record_size);
    return result;
}

std::string fuzz_export(FUZZ_FORMAT format, std::string_view bytes) {
    std::vector<SPELLS_STD_RECORD> records(bytes.size() / spell_record_size);
    for (std::size_t i = 0; i < records.size(); ++i)
        decode_spell(reinterpret_cast<const unsigned char*>(bytes.data()) + i * spell_record_size,
                     records[i]);
    const int count = static_cast<int>(records.size());
    return format == FUZZ_FORMAT::csv ? spelltool::export_csv(records.data(), count)
                                      : spelltool::export_json(records.data(), count);
}

bool fuzz_error_says_where(FUZZ_FORMAT format, const std::string& error) {
    if (names(error, "line"))
        return true;
    return format == FUZZ_FORMAT::json &&
           (names(error, "record") || error.find("at the top level") != std::string::npos);
}
