#include "spelltool/spelldiff.h"

#include "spelltool/fieldtable.h"
#include "spelltool/labels.h"

namespace spelltool {

std::vector<std::string> record_changes(const SPELLS_STD_RECORD& a, const SPELLS_STD_RECORD& b) {
    std::vector<std::string> changes;
    for (const COLUMN& column : columns()) {
        const std::string before = cell_text(column, a, 0);
        const std::string after = cell_text(column, b, 0);
        const std::string effect = "effect " + std::to_string(column.effect + 1);
        switch (column.kind) {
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
                    changes.push_back(effect + " " + column.name.substr(3) + " " + before + " -> " +
                                      after);
                }
                break;
            default:
                if (before != after) {
                    changes.push_back(column.name + " " + (before.empty() ? "(none)" : before) +
                                      " -> " + (after.empty() ? "(none)" : after));
                }
                break;
        }
    }
    return changes;
}

std::vector<std::string> diff_lines(const SPELLS_STD_RECORD* a, int count_a,
                                    const SPELLS_STD_RECORD* b, int count_b) {
    std::vector<std::string> lines;
    const int common = count_a < count_b ? count_a : count_b;
    for (int i = 0; i < common; ++i) {
        const auto changes = record_changes(a[i], b[i]);
        if (changes.empty()) {
            continue;
        }
        std::string line = "record " + std::to_string(i + 1) + " " + quoted_name(a[i]) + ": ";
        for (std::size_t c = 0; c < changes.size(); ++c) {
            line += (c ? "; " : "") + changes[c];
        }
        lines.push_back(line);
    }
    for (int i = common; i < count_b; ++i) {
        lines.push_back("record " + std::to_string(i + 1) + " " + quoted_name(b[i]) + ": added");
    }
    for (int i = common; i < count_a; ++i) {
        lines.push_back("record " + std::to_string(i + 1) + " " + quoted_name(a[i]) + ": removed");
    }
    return lines;
}

} // namespace spelltool
