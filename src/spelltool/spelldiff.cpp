/*
 * Compares two spell files and writes the differences as text lines or as JSON. diff_files has
 * match_records pair the records, then keeps the pairs that moved or differ and the records left
 * without a partner. In each entry a from or to of 0 means that side has no record, and both
 * writers tell removed and added records by it. Field changes are not stored: the writers work
 * them out from the two record copies by going through the column table.
 */
#include "spelltool/spelldiff.h"

#include <nlohmann/json.hpp>

#include "spelltool/fieldtable.h"
#include "spelltool/fieldtext.h"
#include "spelltool/matching.h"

namespace spelltool {

// Changes come in the order of the column table, and two equal records give an empty list.
std::vector<std::string> record_changes(const SPELLS_STD_RECORD& a, const SPELLS_STD_RECORD& b) {
    std::vector<std::string> changes;
    for (const COLUMN& column : columns()) {
        const std::string before = cell_text(column, a, 0);
        const std::string after = cell_text(column, b, 0);
        const std::string effect = "effect " + std::to_string(column.effect + 1);
        switch (column.kind) {
            // An effect is reported once, at its type column, which looks at type and subtype
            // together. Its name and subtype columns would only repeat that change.
            case KIND::record:
            case KIND::effect_name:
            case KIND::effect_subtype:
                break;
            case KIND::effect_type: {
                const SPELL_TYPE& x = a.effects[column.effect];
                const SPELL_TYPE& y = b.effects[column.effect];
                if (x.type != y.type || x.subtype != y.subtype) {
                    changes.push_back(effect + " " + effect_label(x) + " -> " + effect_label(y));
                }
                break;
            }
            case KIND::name:
                if (before != after) {
                    changes.push_back("name '" + name_utf8(name_text(a)) + "' -> '" +
                                      name_utf8(name_text(b)) + "'");
                }
                break;
            case KIND::element:
                if (a.element != b.element) {
                    changes.push_back("element " + element_label(a.element) + " -> " +
                                      element_label(b.element));
                }
                break;
            case KIND::target:
                if (a.target != b.target) {
                    changes.push_back("target " + target_label(a.target) + " -> " +
                                      target_label(b.target));
                }
                break;
            case KIND::duration:
            case KIND::chance:
            case KIND::magnitude:
                if (before != after) {
                    // Drops the first three characters of the column name, since the effect number
                    // already stands in front. A column of these kinds needs a name of at least
                    // three characters, or substr throws.
                    changes.push_back(effect + " " + column.name.substr(3) + " " + before + " -> " +
                                      after);
                }
                break;
            default:
                if (before != after) {
                    // An empty cell is written as (none), so that the arrow has something on both
                    // sides.
                    changes.push_back(column.name + " " + (before.empty() ? "(none)" : before) +
                                      " -> " + (after.empty() ? "(none)" : after));
                }
                break;
        }
    }
    return changes;
}

// The result holds the records of a in their order, then the added records of b in theirs. By
// position no pair is marked moved, and the surplus records of the longer file come out as removed
// or added: 5 records against 3 give records 4 and 5 as removed.
FILE_DIFF diff_files(const SPELL_FILE& a, const SPELL_FILE& b, bool by_position) {
    FILE_DIFF diff;
    diff.tail_a = a.tail;
    diff.tail_b = b.tail;
    const RECORD_MATCH match =
        match_records(a.records, b.records,
                      by_position ? MATCH_RULE::by_position : MATCH_RULE::by_name_or_likeness);
    for (std::size_t i = 0; i < a.records.size(); ++i) {
        RECORD_DIFF record;
        // Numbers count from 1, which leaves 0 free to mean no record on that side.
        record.from = static_cast<int>(i) + 1;
        record.a = a.records[i];
        const int j = match.a_to_b[i];
        if (j >= 0) {
            record.to = j + 1;
            record.b = b.records[static_cast<std::size_t>(j)];
            record.moved = match.moved[i] != 0;
            // A moved pair is kept even when its fields are the same, because the move is itself a
            // difference. A record of a without a partner skips this test and is always kept.
            if (!record.moved && same_record(record.a, record.b)) {
                continue;
            }
        }
        diff.records.push_back(record);
    }
    // Pairs were dealt with in the loop over a, so only records of b without a partner are left to
    // add.
    for (std::size_t j = 0; j < b.records.size(); ++j) {
        if (match.b_to_a[j] < 0) {
            RECORD_DIFF record;
            record.to = static_cast<int>(j) + 1;
            record.b = b.records[j];
            diff.records.push_back(record);
        }
    }
    return diff;
}

namespace {

std::string tail_text(const std::string& tail) {
    return tail.empty() ? "(none)" : hex_text(tail);
}

// A column's value as the JSON export has it: a number, or a text.
nlohmann::ordered_json json_value(const COLUMN& column, const SPELLS_STD_RECORD& record) {
    if (column.kind == KIND::name) {
        return name_utf8(name_text(record));
    }
    const std::string text = cell_text(column, record, 0);
    // Must come before the conversion: stoll throws on a text that does not begin with a number,
    // an empty one included.
    if (is_text(column, record)) {
        return text;
    }
    return std::stoll(text);
}

} // namespace

std::vector<std::string> diff_lines(const FILE_DIFF& diff) {
    std::vector<std::string> lines;
    for (const RECORD_DIFF& record : diff.records) {
        if (record.to == 0) {
            lines.push_back("record " + std::to_string(record.from) + " " + quoted_name(record.a) +
                            ": removed");
            continue;
        }
        if (record.from == 0) {
            lines.push_back("record " + std::to_string(record.to) + " " + quoted_name(record.b) +
                            ": added");
            continue;
        }
        std::vector<std::string> changes = record_changes(record.a, record.b);
        // The move goes in front of the field changes. A pair that moved from 5 to 2 begins with
        // "moved from 5 to 2", and any changed fields follow after semicolons.
        if (record.moved) {
            changes.insert(changes.begin(), "moved from " + std::to_string(record.from) + " to " +
                                                std::to_string(record.to));
        }
        std::string line =
            "record " + std::to_string(record.from) + " " + quoted_name(record.a) + ": ";
        for (std::size_t c = 0; c < changes.size(); ++c) {
            line += (c ? "; " : "") + changes[c];
        }
        lines.push_back(line);
    }
    // The partial records belong to no pair, so they get one line of their own at the end, and
    // only when their bytes differ.
    if (diff.tail_a != diff.tail_b) {
        lines.push_back("partial record " + tail_text(diff.tail_a) + " -> " +
                        tail_text(diff.tail_b));
    }
    return lines;
}

std::string diff_json(const FILE_DIFF& diff) {
    using json = nlohmann::ordered_json;
    json records = json::array();
    for (const RECORD_DIFF& record : diff.records) {
        json entry;
        // The order of the tests matters: a moved pair whose fields also differ is called "moved",
        // and its changes still appear under fields.
        entry["change"] = record.to == 0     ? "removed"
                          : record.from == 0 ? "added"
                          : record.moved     ? "moved"
                                             : "changed";
        entry["from"] = record.from > 0 ? json(record.from) : json(nullptr);
        entry["to"] = record.to > 0 ? json(record.to) : json(nullptr);
        // The name comes from a unless the record was added, so a renamed record is listed under
        // its old name.
        entry["name"] = name_utf8(name_text(record.from > 0 ? record.a : record.b));
        json fields = json::array();
        // Only pairs are compared. A removed or added record has nothing on its other side, so its
        // fields stay an empty array.
        if (record.from > 0 && record.to > 0) {
            for (const COLUMN& column : columns()) {
                if (!same_field(column, record.a, record.b)) {
                    fields.push_back({{"field", column.name},
                                      {"from", json_value(column, record.a)},
                                      {"to", json_value(column, record.b)}});
                }
            }
        }
        entry["fields"] = fields;
        records.push_back(entry);
    }
    json document;
    document["equal"] = diff.equal();
    document["records"] = records;
    // The key is left out when the partial records are equal, so its presence alone tells that
    // they differ.
    if (diff.tail_a != diff.tail_b) {
        document["partial_record"] = {{"from", hex_text(diff.tail_a)},
                                      {"to", hex_text(diff.tail_b)}};
    }
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

} // namespace spelltool
