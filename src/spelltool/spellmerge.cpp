/*
 * Builds one spell file from a base and two changed copies by matching each copy to the base, so
 * that base indexes are the common ground for all later steps. First each base record is merged,
 * dropped or put in conflict, which fills two arrays parallel to the base: the merged record and a
 * flag for whether it stays. The record order is then worked out from those flags, and added
 * records are hung on the kept ones. Conflicts collect in a single list along the way and do not
 * stop the merge, so a complete file comes back even when some are unsettled.
 */
#include "spelltool/spellmerge.h"

#include <algorithm>
#include <cstring>

#include "spelltool/fieldtable.h"
#include "spelltool/fieldtext.h"
#include "spelltool/matching.h"
#include "spelltool/spelldiff.h"

namespace spelltool {

namespace {

const char* const none_shown = "(none)";

// Names are compared over the whole array, so a difference in the bytes after the visible text
// counts as a change and survives the merge.
bool same(const COLUMN& column, const SPELLS_STD_RECORD& a, const SPELLS_STD_RECORD& b) {
    if (column.kind == KIND::name) {
        return std::memcmp(a.name, b.name, sizeof a.name) == 0;
    }
    return same_field(column, a, b);
}

// Both effect references are bound before the switch, whatever the kind, so column.effect has to
// be a valid index for record columns such as cost too.
void copy(const COLUMN& column, const SPELLS_STD_RECORD& from, SPELLS_STD_RECORD& to) {
    SPELL_TYPE& effect = to.effects[column.effect];
    const SPELL_TYPE& source = from.effects[column.effect];
    switch (column.kind) {
        case KIND::name:
            std::memcpy(to.name, from.name, sizeof to.name);
            return;
        case KIND::element:
            to.element = from.element;
            return;
        case KIND::target:
            to.target = from.target;
            return;
        case KIND::cost:
            to.cost = from.cost;
            return;
        case KIND::icon:
            to.icon = from.icon;
            return;
        case KIND::index:
            to.index = from.index;
            return;
        // Type and subtype travel as one column: taking them from different sides could make an
        // effect that neither side has.
        case KIND::effect_name:
            effect.type = source.type;
            effect.subtype = source.subtype;
            return;
        case KIND::duration:
            effect.duration[column.slot] = source.duration[column.slot];
            return;
        case KIND::chance:
            effect.chance[column.slot] = source.chance[column.slot];
            return;
        case KIND::magnitude:
            effect.magnitude[column.slot] = source.magnitude[column.slot];
            return;
        case KIND::extra_word1:
            to.extra_word1 = from.extra_word1;
            return;
        case KIND::extra_word2:
            to.extra_word2 = from.extra_word2;
            return;
        case KIND::extra_word3:
            to.extra_word3 = from.extra_word3;
            return;
        case KIND::extra_long:
            to.extra_long[column.slot] = from.extra_long[column.slot];
            return;
        case KIND::extra_byte:
            to.extra_byte = from.extra_byte;
            return;
        // A kind without a case is left alone, so the target keeps the value it started with. A
        // new mergeable kind needs its own case above.
        default:
            return;
    }
}

// A field's value for a conflict; null record for a side that has none.
std::string shown(const COLUMN& column, const SPELLS_STD_RECORD* record) {
    if (record == nullptr) {
        return none_shown;
    }
    switch (column.kind) {
        case KIND::name:
            return quoted_name(*record);
        case KIND::effect_name:
            return effect_label(record->effects[column.effect]);
        default:
            return cell_text(column, *record, 0);
    }
}

std::string tail_shown(const std::string& tail) {
    return tail.empty() ? none_shown : hex_text(tail);
}

// Joins the changes with semicolons, for example "changed (cost 12 -> 15; effect 2 Damage Health
// -> Damage Stamina)".
std::string changes_shown(const SPELLS_STD_RECORD& from, const SPELLS_STD_RECORD& to) {
    std::string text;
    for (const std::string& change : record_changes(from, to)) {
        text += (text.empty() ? "" : "; ") + change;
    }
    return "changed (" + text + ")";
}

// Merges one record field by field; base null for a record added on both sides. Conflicts take
// the preferred side, ours when none is.
SPELLS_STD_RECORD merge_record(const SPELLS_STD_RECORD* base, const SPELLS_STD_RECORD& ours,
                               const SPELLS_STD_RECORD& theirs, PREFER prefer, CONFLICT where,
                               std::vector<CONFLICT>& conflicts) {
    // What no merged column covers stays as it is in this starting copy: the base's, or ours for a
    // record added on both sides.
    SPELLS_STD_RECORD merged = base != nullptr ? *base : ours;
    std::vector<CONFLICT> found;
    for (const COLUMN* column : merged_columns()) {
        // Without a base both flags are false, so a field is either equal on the two sides or a
        // conflict.
        const bool ours_kept = base != nullptr && same(*column, ours, *base);
        const bool theirs_kept = base != nullptr && same(*column, theirs, *base);
        // When ours left the field alone, theirs is right whether it changed or not: base 12, ours
        // 12, theirs 14 gives 14. With ours 15 and theirs 15 the next branch takes 15; with 15 and
        // 14 the last one reports a conflict.
        if (ours_kept) {
            copy(*column, theirs, merged);
        } else if (theirs_kept || same(*column, ours, theirs)) {
            copy(*column, ours, merged);
        } else {
            CONFLICT conflict = where;
            conflict.field = column->name;
            conflict.base = shown(*column, base);
            conflict.ours = shown(*column, &ours);
            conflict.theirs = shown(*column, &theirs);
            conflict.settled = prefer;
            // With no preference this takes ours, so the merged record is complete although the
            // conflict stays unsettled.
            copy(*column, prefer == PREFER::theirs ? theirs : ours, merged);
            found.push_back(conflict);
        }
    }
    // Names that look alike but differ past their end are shown by all their bytes.
    for (CONFLICT& conflict : found) {
        // A name conflict means the bytes differ, so two equal texts show that the difference is
        // hidden. All the values then switch to hex together, to stay comparable.
        if (conflict.field == "name" &&
            (conflict.base == conflict.ours || conflict.ours == conflict.theirs ||
             conflict.base == conflict.theirs)) {
            const auto bytes = [](const SPELLS_STD_RECORD* record) {
                return record != nullptr
                           ? hex_bytes(reinterpret_cast<const unsigned char*>(record->name),
                                       sizeof record->name)
                           : std::string(none_shown);
            };
            conflict.base = bytes(base);
            conflict.ours = bytes(&ours);
            conflict.theirs = bytes(&theirs);
        }
    }
    conflicts.insert(conflicts.end(), found.begin(), found.end());
    return merged;
}

// The base records in the order a side has them (those it kept).
std::vector<int> side_order(const RECORD_MATCH& match) {
    std::vector<int> order;
    for (const int i : match.b_to_a) {
        if (i >= 0) {
            order.push_back(i);
        }
    }
    return order;
}

bool reordered(const RECORD_MATCH& match) {
    return std::any_of(match.moved.begin(), match.moved.end(), [](char moved) { return moved; });
}

std::string moved_count(const RECORD_MATCH& match) {
    const auto count = std::count(match.moved.begin(), match.moved.end(), 1);
    return "moves " + std::to_string(count) + (count == 1 ? " record" : " records");
}

} // namespace

// The heading depends on the kind of conflict: a base record by number, an added one by name, and
// otherwise the text in what, as in "record order: base as it was, ours moves 2 records, theirs
// moves 1 record".
std::string conflict_text(const CONFLICT& conflict) {
    std::string text;
    if (conflict.record > 0) {
        text = "record " + std::to_string(conflict.record) + " " + conflict.name;
    } else if (conflict.added) {
        text = "record " + conflict.name + " (added on both sides)";
    } else {
        text = conflict.what;
    }
    if (conflict.record > 0 || conflict.added) {
        text += conflict.field.empty() ? ", whole record" : ", field '" + conflict.field + "'";
    }
    text += ": base " + conflict.base + ", ours " + conflict.ours + ", theirs " + conflict.theirs;
    if (conflict.settled != PREFER::none) {
        text += conflict.settled == PREFER::ours ? " (took ours)" : " (took theirs)";
    }
    return text;
}

// An empty list also counts as settled, so a merge without conflicts passes.
bool MERGE_RESULT::settled() const {
    return std::all_of(conflicts.begin(), conflicts.end(),
                       [](const CONFLICT& conflict) { return conflict.settled != PREFER::none; });
}

MERGE_RESULT merge_files(const SPELL_FILE& base, const SPELL_FILE& ours, const SPELL_FILE& theirs,
                         PREFER prefer) {
    MERGE_RESULT result;
    // The base is the first argument in both matches: a_to_b leads from a base index to the side's
    // and b_to_a back, with a negative number for no partner.
    const RECORD_MATCH to_ours =
        match_records(base.records, ours.records, MATCH_RULE::by_name_or_likeness);
    const RECORD_MATCH to_theirs =
        match_records(base.records, theirs.records, MATCH_RULE::by_name_or_likeness);

    // The records of the base: merged, deleted, or in conflict.
    std::vector<SPELLS_STD_RECORD> merged(base.records.size());
    // Tells whether merged[i] holds a record of the result. The order and the places of added
    // records both depend on it, so it must be final before either is worked out.
    std::vector<char> kept(base.records.size(), 0);
    for (std::size_t i = 0; i < base.records.size(); ++i) {
        const SPELLS_STD_RECORD& original = base.records[i];
        const int o = to_ours.a_to_b[i];
        const int t = to_theirs.a_to_b[i];
        CONFLICT where;
        where.record = static_cast<int>(i) + 1;
        where.name = quoted_name(original);
        if (o >= 0 && t >= 0) {
            merged[i] = merge_record(&original, ours.records[static_cast<std::size_t>(o)],
                                     theirs.records[static_cast<std::size_t>(t)], prefer, where,
                                     result.conflicts);
            kept[i] = 1;
            continue;
        }
        // Both sides deleted it, which is agreement and no conflict.
        if (o < 0 && t < 0) {
            continue;
        }
        // Deleted on one side: gone when the other left it as it was.
        const bool ours_left = o >= 0;
        const SPELLS_STD_RECORD& left = ours_left ? ours.records[static_cast<std::size_t>(o)]
                                                  : theirs.records[static_cast<std::size_t>(t)];
        if (same_record(left, original)) {
            continue;
        }
        where.base = where.name;
        where.ours = ours_left ? changes_shown(original, left) : "deleted";
        where.theirs = ours_left ? "deleted" : changes_shown(original, left);
        where.settled = prefer;
        result.conflicts.push_back(where);
        // The record goes only when the preferred side is the one that deleted it. With no
        // preference the changed copy stays, even if ours deleted the record and the copy is
        // theirs.
        const PREFER deleting = ours_left ? PREFER::theirs : PREFER::ours;
        if (prefer != deleting) {
            merged[i] = left;
            kept[i] = 1;
        }
    }

    // The order: as the side that changed it has it.
    const bool ours_moved = reordered(to_ours);
    const bool theirs_moved = reordered(to_theirs);
    std::vector<int> spine;
    if (ours_moved || theirs_moved) {
        std::vector<int> ours_order = side_order(to_ours);
        std::vector<int> theirs_order = side_order(to_theirs);
        // Leaves out what the other side deleted, so that a deletion alone doesn't look like a
        // different order. If ours has 2, 0, 1 and theirs has 2, 0 after deleting 1, both reduce
        // to 2, 0 and agree. It works on a copy because the full orders are still needed for the
        // spine.
        const auto common = [&](std::vector<int> order, const RECORD_MATCH& other) {
            std::erase_if(order,
                          [&](int i) { return other.a_to_b[static_cast<std::size_t>(i)] < 0; });
            return order;
        };
        // One side moving records leads by itself. If both did and agree, ours leads; if they
        // disagree, the preference decides below, with ours for none.
        bool take_theirs = theirs_moved && !ours_moved;
        if (ours_moved && theirs_moved &&
            common(ours_order, to_theirs) != common(theirs_order, to_ours)) {
            CONFLICT conflict;
            conflict.what = "record order";
            conflict.base = "as it was";
            conflict.ours = moved_count(to_ours);
            conflict.theirs = moved_count(to_theirs);
            conflict.settled = prefer;
            result.conflicts.push_back(conflict);
            take_theirs = prefer == PREFER::theirs;
        }
        spine = take_theirs ? theirs_order : ours_order;
    } else {
        for (std::size_t i = 0; i < base.records.size(); ++i) {
            spine.push_back(static_cast<int>(i));
        }
    }
    std::vector<int> order;
    std::vector<char> placed(base.records.size(), 0);
    // The spine can still name records the merge dropped, such as those the other side deleted, so
    // it is filtered by kept.
    for (const int i : spine) {
        if (kept[static_cast<std::size_t>(i)] != 0) {
            order.push_back(i);
            placed[static_cast<std::size_t>(i)] = 1;
        }
    }
    // A record kept that the leading side deleted goes after the one before it in the base.
    for (std::size_t i = 0; i < base.records.size(); ++i) {
        if (kept[i] == 0 || placed[i] != 0) {
            continue;
        }
        // Stays at the front when no earlier base record is placed. It is found afresh each round,
        // since an insert can invalidate iterators.
        auto at = order.begin();
        for (int before = static_cast<int>(i) - 1; before >= 0; --before) {
            if (placed[static_cast<std::size_t>(before)] != 0) {
                // The search can't miss, because placed is set only for indexes already in order;
                // that makes the step past the result valid.
                at = std::find(order.begin(), order.end(), before) + 1;
                break;
            }
        }
        order.insert(at, static_cast<int>(i));
        placed[i] = 1;
    }
    // Records added: each after the record before it on its side that the merge keeps (at the
    // start when none is), ours before theirs; added on both sides under one name, once.
    struct ADDED {
        int after; // a record of the base, or -1 for the start
        SPELLS_STD_RECORD record;
    };
    // The anchor moves only over kept base records, because add_after is called just for -1 and
    // for indexes in order; an addition hung on a dropped record would never be written. With
    // b_to_a of 0, -1, 1, -1 and record 1 dropped, both additions follow record 0.
    const auto added_of = [&kept](const SPELL_FILE& side, const RECORD_MATCH& match) {
        std::vector<ADDED> added;
        int after = -1;
        for (std::size_t j = 0; j < side.records.size(); ++j) {
            const int i = match.b_to_a[j];
            if (i < 0) {
                added.push_back({after, side.records[j]});
            } else if (kept[static_cast<std::size_t>(i)] != 0) {
                after = i;
            }
        }
        return added;
    };
    std::vector<ADDED> ours_added = added_of(ours, to_ours);
    std::vector<ADDED> theirs_added = added_of(theirs, to_theirs);
    // Keeps the positions of the list, so the indexes in the match below also fit ours_added and
    // theirs_added.
    const auto records_of = [](const std::vector<ADDED>& added) {
        std::vector<SPELLS_STD_RECORD> records;
        for (const ADDED& one : added) {
            records.push_back(one.record);
        }
        return records;
    };
    const RECORD_MATCH both =
        match_records(records_of(ours_added), records_of(theirs_added), MATCH_RULE::by_name);
    for (std::size_t k = 0; k < ours_added.size(); ++k) {
        const int other = both.a_to_b[k];
        if (other < 0) {
            continue;
        }
        CONFLICT where;
        where.added = true;
        where.name = quoted_name(ours_added[k].record);
        // The merged record replaces ours in place and so keeps the position ours gave it; the
        // copy in theirs is left out of theirs_only below.
        ours_added[k].record = merge_record(nullptr, ours_added[k].record,
                                            theirs_added[static_cast<std::size_t>(other)].record,
                                            prefer, where, result.conflicts);
    }
    std::vector<ADDED> theirs_only;
    for (std::size_t k = 0; k < theirs_added.size(); ++k) {
        if (both.b_to_a[k] < 0) {
            theirs_only.push_back(theirs_added[k]);
        }
    }
    // Additions sharing an anchor come out in their side's file order, with ours first.
    const auto add_after = [&](int after) {
        for (const std::vector<ADDED>* added : {&ours_added, &theirs_only}) {
            for (const ADDED& one : *added) {
                if (one.after == after) {
                    result.file.records.push_back(one.record);
                }
            }
        }
    };
    // Must run before the loop, so that records added ahead of any kept base record open the file.
    add_after(-1);
    for (const int i : order) {
        result.file.records.push_back(merged[static_cast<std::size_t>(i)]);
        add_after(i);
    }

    // The partial record, as one field.
    if (ours.tail == base.tail) {
        result.file.tail = theirs.tail;
    } else if (theirs.tail == base.tail || ours.tail == theirs.tail) {
        result.file.tail = ours.tail;
    } else {
        CONFLICT conflict;
        conflict.what = "partial record";
        conflict.base = tail_shown(base.tail);
        conflict.ours = tail_shown(ours.tail);
        conflict.theirs = tail_shown(theirs.tail);
        conflict.settled = prefer;
        result.conflicts.push_back(conflict);
        result.file.tail = prefer == PREFER::theirs ? theirs.tail : ours.tail;
    }
    return result;
}

} // namespace spelltool
