/*
 * Checks the bytes of a spell file and gathers what it finds in one list, record by record, with
 * the findings about the whole file last. Each record is decoded from the buffer on its own, and a
 * finding does not end the check, so one record can give several. The list can then be written as
 * a line per finding or as a JSON document. Record number 0 marks a finding about the whole file,
 * and both writers depend on that.
 */
#include "spelltool/spellcheck.h"

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "spells/spells.h"
#include "spelltool/fieldtext.h"

namespace spelltool {

std::string finding_text(const FINDING& finding) {
    if (finding.record == 0) {
        return finding.message;
    }
    return "record " + std::to_string(finding.record) + " '" + finding.name + "', field '" +
           finding.field + "': " + finding.message;
}

std::vector<FINDING> check_bytes(const unsigned char* bytes, std::size_t size) {
    // The whole file is in the buffer here, so one size serves as both.
    return check_bytes(bytes, size, size);
}

std::vector<FINDING> check_bytes(const unsigned char* bytes, std::size_t size,
                                 std::size_t file_size) {
    std::vector<FINDING> findings;
    // The division drops a partial last record. read is bounded by the buffer, so decoding never
    // runs past it, while count goes by the file: with 200 records in the buffer of a file of 300,
    // read is 200 and count is 300.
    const std::size_t read = std::min(size, file_size) / spell_record_size;
    const std::size_t count = file_size / spell_record_size;
    std::map<int, std::pair<int, std::string>> indexes; // index: first record with it, its name
    for (std::size_t i = 0; i < read; ++i) {
        SPELLS_STD_RECORD record;
        decode_spell(bytes + i * spell_record_size, record);
        const int number = static_cast<int>(i) + 1;
        const std::string text = name_text(record);
        const std::string name = name_utf8(text);
        // Holds references to this turn's number and name, so it must not outlive the turn; the
        // finding gets copies of them.
        const auto find = [&](const std::string& field, const std::string& message) {
            findings.push_back({number, name, field, message});
        };

        if (text.empty()) {
            find("name", "the name is empty");
        }
        std::vector<std::size_t> controls;
        for (std::size_t c = 0; c < text.size(); ++c) {
            // Where char is signed, a byte of 0x80 or above would be negative without the cast and
            // so pass as below 0x20.
            const auto b = static_cast<unsigned char>(text[c]);
            if (b < 0x20 || b == 0x7F) {
                controls.push_back(c);
            }
        }
        // One finding per name, however many control characters it holds. Positions count from 1:
        // a tab as the fourth byte has offset 3 and is reported as 0x09 at character 4.
        if (!controls.empty()) {
            const std::size_t first = controls.front();
            const std::string byte = "0x" + hex_value(static_cast<unsigned char>(text[first]), 2) +
                                     " (shown as " + name_utf8(text.substr(first, 1)) +
                                     ") at character " + std::to_string(first + 1);
            find("name", controls.size() == 1
                             ? "the name holds a control character, " + byte
                             : "the name holds " + std::to_string(controls.size()) +
                                   " control characters, the first " + byte);
        }
        if (record.element < 0 || record.element > 4) {
            find("element", "element " + std::to_string(record.element) + " is outside 0..4");
        }
        if (record.target < 0 || record.target > 4) {
            find("target", "target " + std::to_string(record.target) + " is outside 0..4");
        }
        if (record.cost <= 0) {
            find("cost", "a cost of " + std::to_string(record.cost) + "; a spell costs 1 or more");
        }
        // try_emplace leaves an existing entry as it is, so the map keeps the first holder of an
        // index. When records 2, 5 and 9 share one, 5 and 9 are both reported against 2, and 2
        // itself is not reported.
        const auto [first, fresh] = indexes.try_emplace(record.index, number, name);
        if (!fresh) {
            find("index",
                 "index " + std::to_string(record.index) + " is also the index of record " +
                     std::to_string(first->second.first) + " '" + first->second.second + "'");
        }
        for (int e = 0; e < 3; ++e) {
            const SPELL_TYPE& effect = record.effects[e];
            if (effect_name(effect) == nullptr) {
                find("e" + std::to_string(e + 1) + "_effect",
                     "type " + std::to_string(effect.type) + ", subtype " +
                         std::to_string(effect.subtype) + " has no name in the effect table");
            }
        }
    }
    // Taken from file_size, not size, so a buffer that ends inside a record is not mistaken for a
    // file that does.
    const std::size_t partial = file_size % spell_record_size;
    if (partial != 0) {
        findings.push_back({0, "", "",
                            "not a whole number of records: a partial record of " +
                                std::to_string(partial) + (partial == 1 ? " byte" : " bytes") +
                                " after record " + std::to_string(count) +
                                ", which the game ignores"});
    }
    // Uses count, so records past the buffer are included. Exactly max_spells records give no
    // finding.
    if (count > static_cast<std::size_t>(max_spells)) {
        findings.push_back({0, "", "",
                            std::to_string(count) + " records, more than the " +
                                std::to_string(max_spells) + " the editor loads"});
    }
    return findings;
}

std::string findings_json(const std::string& path, std::size_t records,
                          const std::vector<FINDING>& findings) {
    using json = nlohmann::ordered_json;
    // Starts as an array so that an empty list of findings is written as [] and not as null.
    json list = json::array();
    for (const FINDING& finding : findings) {
        // A finding about the whole file gets null for record, name and field, so a reader need
        // not know that 0 and empty texts mean none.
        const bool in_record = finding.record > 0;
        list.push_back({{"record", in_record ? json(finding.record) : json(nullptr)},
                        {"name", in_record ? json(finding.name) : json(nullptr)},
                        {"field", in_record ? json(finding.field) : json(nullptr)},
                        {"message", finding.message}});
    }
    const json document = {
        {"file", path}, {"records", records}, {"clean", findings.empty()}, {"findings", list}};
    // With the replace handler, bytes that are not valid UTF-8, as a path may hold, become U+FFFD;
    // the default handler would throw.
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

} // namespace spelltool
