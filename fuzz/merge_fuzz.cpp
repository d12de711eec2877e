/*
 * Checks the spell file merge in two ways. Raw input bytes are cut into three files and held to
 * rules that must be true of whatever they decode to, and a seed hashed from the same bytes then
 * builds a merge whose right answer is known beforehand. The builder tracks records by an index
 * that the merge is never given, so repeated names cannot blur which record is meant. Files are
 * compared by their encoded text, and the first check that fails ends the run with its reason in
 * `why`.
 */
#include "merge_fuzz.h"

#include <algorithm>
#include <random>
#include <string_view>
#include <vector>

#include "spelltool/spellmerge.h"
#include "spelltool/spelltool.h"

namespace {

using spelltool::PREFER;
using spelltool::same_record;
using spelltool::SPELL_FILE;

// Needs two readable bytes at `at`; the modulo by left + 1 keeps the result from 0 to `left`, both
// included. With bytes 5 and 1 and 99 left, 261 % 100 gives 61.
std::size_t take_size(const std::uint8_t* at, std::size_t left) {
    return (static_cast<std::size_t>(at[0]) | (static_cast<std::size_t>(at[1]) << 8)) % (left + 1);
}

} // namespace

bool check_merge_bytes(const std::uint8_t* data, std::size_t size, std::string& why) {
    spelltool::start_spelltool();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    SPELL_FILE files[3];
    // A shorter input has no room for the sizes, so the three files stay as constructed and still
    // go through every check below.
    if (size >= 4) {
        std::size_t left = size - 4;
        const std::size_t base_size = take_size(data, left);
        left -= base_size;
        // `left` has already lost the base's share, so the two sizes together cannot pass the end.
        // For 104 bytes with size fields 30 and 100, the base takes 30, ours 100 % 71 = 29, and
        // theirs the 41 bytes from offset 63.
        const std::size_t ours_size = take_size(data + 2, left);
        spelltool::decode_file(bytes.substr(4, base_size), files[0]);
        spelltool::decode_file(bytes.substr(4 + base_size, ours_size), files[1]);
        spelltool::decode_file(bytes.substr(4 + base_size + ours_size), files[2]);
    }
    const SPELL_FILE& base = files[0];
    const SPELL_FILE& ours = files[1];
    const SPELL_FILE& theirs = files[2];

    for (const PREFER prefer : {PREFER::none, PREFER::ours, PREFER::theirs}) {
        const spelltool::MERGE_RESULT merged = spelltool::merge_files(base, ours, theirs, prefer);
        // Only a merge without a preference may leave conflicts open.
        if (prefer != PREFER::none && !merged.settled()) {
            why = "a conflict is left with --prefer";
            return false;
        }
        if (merged.file.records.size() >
            base.records.size() + ours.records.size() + theirs.records.size()) {
            why = "the merge has more records than the three files";
            return false;
        }
    }
    for (const SPELL_FILE& file : files) {
        const spelltool::MERGE_RESULT same = spelltool::merge_files(file, file, file, PREFER::none);
        if (!same.conflicts.empty() ||
            spelltool::encode_file(same.file) != spelltool::encode_file(file)) {
            why = "a file merged with itself and itself is not the file";
            return false;
        }
    }
    if (!spelltool::merge_files(base, ours, base, PREFER::none).conflicts.empty() ||
        !spelltool::merge_files(base, base, theirs, PREFER::none).conflicts.empty()) {
        why = "a merge where one side is the base has a conflict";
        return false;
    }
    // And one merge made to order, from a seed the input gives.
    std::uint32_t seed = 2166136261u;
    // This is the 32-bit FNV-1a hash, wrapping on overflow; every byte counts, the size fields
    // included, and an empty input keeps the starting value.
    for (std::size_t i = 0; i < size; ++i) {
        seed = (seed ^ data[i]) * 16777619u;
    }
    return check_merge_property(seed, why);
}

namespace {

// A merge made to order: a base of random records (names repeated among them) and two sides
// made of it by deletes, inserts, moves, renames and edits of disjoint records, moves on one
// side at most; with a clash, one field edited differently on both sides. What the merge must
// give is worked out from the records' own identities, which the merge never sees.
struct MADE_MERGE {
    SPELL_FILE base;
    SPELL_FILE ours;
    SPELL_FILE theirs;
    SPELL_FILE expected[2]; // what the merge gives, taking ours and theirs where they clash
    int clash = 0;          // the base record both sides edited differently, from 1; 0 for none
};

// Every choice comes from the one generator, so adding, dropping or reordering a draw changes the
// case that a known seed makes.
MADE_MERGE make_merge(std::uint32_t seed) {
    std::mt19937 random(seed);
    const auto below = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const std::size_t count = 1 + below(200);
    // From 8 records up the pool is smaller than the count, so at least one name must repeat: 100
    // records draw from 25 to 99 names.
    const std::size_t pool = count < 8 ? 1 + below(count) : count / 4 + below(count - count / 4);
    std::vector<SPELLS_STD_RECORD> records; // by identity: the base's, then those inserted
    // Appends a record of random fields under the given name and returns its index, which is its
    // identity from then on. The name is cleared before the copy so that no random bytes follow
    // it.
    const auto make = [&](const std::string& name) {
        unsigned char bytes[spell_record_size];
        for (unsigned char& byte : bytes) {
            byte = static_cast<unsigned char>(random());
        }
        SPELLS_STD_RECORD record;
        decode_spell(bytes, record);
        std::fill(std::begin(record.name), std::end(record.name) - 1, '\0');
        std::copy(name.begin(), name.end(), record.name);
        records.push_back(record);
        return records.size() - 1;
    };
    for (std::size_t i = 0; i < count; ++i) {
        make("Spell " + std::to_string(below(pool)));
    }
    MADE_MERGE made;
    // Copied before any insert, so the base keeps just the first `count` records while `records`
    // grows.
    made.base.records = records;
    made.base.tail = std::string(below(4), 'z');

    // For each side, `order` lists identities in file order and `version` holds that side's
    // contents by identity. `touched` is shared by both sides, which is what keeps their changes
    // disjoint.
    std::vector<std::size_t> order[2];
    std::vector<SPELLS_STD_RECORD> version[2] = {records, records};
    std::vector<char> deleted[2] = {std::vector<char>(count), std::vector<char>(count)};
    std::vector<char> touched(count);
    const std::size_t mover = below(3); // the side that moves records; 2 for neither
    int fresh = 0;
    // Makes a single draw and gives -1 if that record is already taken, so a step may do nothing;
    // it never picks an inserted record.
    const auto untouched = [&]() -> long {
        const std::size_t id = below(count);
        if (touched[id] != 0) {
            return -1;
        }
        touched[id] = 1;
        return static_cast<long>(id);
    };
    // A byte outside the name, and a change of it.
    const auto edit = [&](SPELLS_STD_RECORD& record, std::size_t offset, unsigned char change) {
        unsigned char bytes[spell_record_size];
        encode_spell(record, bytes);
        bytes[offset] ^= change;
        decode_spell(bytes, record);
    };
    // Skips the 25 bytes from offset 47: a draw of 46 stays 46, while 47 becomes 72.
    const auto some_offset = [&] {
        const std::size_t offset = below(spell_record_size - 25);
        return offset < 47 ? offset : offset + 25;
    };
    for (std::size_t s = 0; s < 2; ++s) {
        std::vector<std::size_t>& side = order[s];
        for (std::size_t id = 0; id < count; ++id) {
            side.push_back(id);
        }
        const std::size_t steps = below(std::min<std::size_t>(count, 12) + 1);
        for (std::size_t step = 0; step < steps; ++step) {
            const std::size_t kind = below(5);
            if (kind == 0) {
                // The new record goes into both versions to keep them indexed by identity, but
                // into the order of this side alone. Its identity is `count` or more, beyond the
                // end of `deleted` and `touched`.
                const std::size_t id = make("New " + std::to_string(fresh++));
                version[0].push_back(records[id]);
                version[1].push_back(records[id]);
                side.insert(side.begin() + static_cast<long>(below(side.size() + 1)), id);
                continue;
            }
            const long picked = untouched();
            if (picked < 0) {
                continue;
            }
            const auto id = static_cast<std::size_t>(picked);
            // Always found: a base record leaves the order only by a delete, and that has marked
            // it touched.
            const auto at = std::find(side.begin(), side.end(), id);
            if (kind == 1) {
                side.erase(at);
                deleted[s][id] = 1;
            } else if (kind == 2 && s == mover) {
                // The new place is drawn after the erase, from the shortened list, and may be the
                // old one.
                side.erase(at);
                side.insert(side.begin() + static_cast<long>(below(side.size() + 1)), id);
            } else if (kind == 3) {
                const std::string name = "Renamed " + std::to_string(fresh++);
                std::fill(std::begin(version[s][id].name), std::end(version[s][id].name) - 1, '\0');
                std::copy(name.begin(), name.end(), version[s][id].name);
            } else {
                // Also reached by a move drawn for a side that is not the mover. The change is
                // never 0, so the byte does differ.
                edit(version[s][id], some_offset(), static_cast<unsigned char>(1 + below(255)));
            }
        }
    }
    // Now and then both sides delete the same record, which must not count as a conflict.
    if (below(4) == 0) {
        const long picked = untouched();
        if (picked >= 0) {
            for (std::size_t s = 0; s < 2; ++s) {
                const auto id = static_cast<std::size_t>(picked);
                order[s].erase(std::find(order[s].begin(), order[s].end(), id));
                deleted[s][id] = 1;
            }
        }
    }
    if (below(4) == 0) {
        const long picked = untouched();
        if (picked >= 0) {
            const std::size_t offset = some_offset();
            // Stops at 254 so that theirs, one higher, is at most 255. A change of 255 would wrap
            // to 0 for theirs and leave that side unedited, with no clash.
            const auto change = static_cast<unsigned char>(1 + below(254));
            edit(version[0][static_cast<std::size_t>(picked)], offset, change);
            edit(version[1][static_cast<std::size_t>(picked)], offset,
                 static_cast<unsigned char>(change + 1));
            made.clash = static_cast<int>(picked) + 1;
        }
    }
    const std::size_t tail_side = below(3);
    for (std::size_t s = 0; s < 2; ++s) {
        SPELL_FILE& file = s == 0 ? made.ours : made.theirs;
        for (const std::size_t id : order[s]) {
            file.records.push_back(version[s][id]);
        }
        file.tail = s == tail_side ? std::string(below(4), 'y') : made.base.tail;
    }

    // The merge: the mover's order (ours when none moved) of the records no side deleted, each
    // as the side that changed it has it; each record inserted after the record before it on
    // its side that is kept, ours before theirs.
    const auto kept = [&](std::size_t id) {
        // Inserted records are tested first, since their identities would run past the end of
        // `deleted`.
        return id >= count || (deleted[0][id] == 0 && deleted[1][id] == 0);
    };
    // A place of -1 means before all kept records. A record deleted on either side is no anchor:
    // with three base records, ours in the order 0, 1, 3, 2 and record 1 deleted by theirs, the
    // inserted 3 is noted as after 0.
    std::vector<std::pair<long, std::size_t>> inserted[2]; // after which record, which
    for (std::size_t s = 0; s < 2; ++s) {
        long after = -1;
        for (const std::size_t id : order[s]) {
            if (id >= count) {
                inserted[s].emplace_back(after, id);
            } else if (kept(id)) {
                after = static_cast<long>(id);
            }
        }
    }
    for (std::size_t prefer = 0; prefer < 2; ++prefer) {
        SPELL_FILE& file = made.expected[prefer];
        const auto add_after = [&](long after) {
            for (std::size_t s = 0; s < 2; ++s) {
                for (const auto& [where, id] : inserted[s]) {
                    if (where == after) {
                        file.records.push_back(version[s][id]);
                    }
                }
            }
        };
        add_after(-1);
        // Inserted records are passed over here because add_after places those of both sides.
        for (const std::size_t id : order[mover == 1 ? 1 : 0]) {
            if (id >= count || !kept(id)) {
                continue;
            }
            // A record that ours left alone is taken from theirs, which holds either their edit or
            // the base's contents. Only the clashing record depends on `prefer`, so without a
            // clash both expected files are the same.
            const bool ours_changed = !same_record(version[0][id], records[id]) &&
                                      (static_cast<int>(id) + 1 != made.clash || prefer == 0);
            file.records.push_back(version[ours_changed ? 0 : 1][id]);
            add_after(static_cast<long>(id));
        }
        // When neither side changed the tail, theirs still holds the base's.
        file.tail = tail_side == 0 ? made.ours.tail : made.theirs.tail;
    }
    return made;
}

} // namespace

bool check_merge_property(std::uint32_t seed, std::string& why) {
    spelltool::start_spelltool();
    const MADE_MERGE made = make_merge(seed);
    const auto bytes = [](const SPELL_FILE& file) { return spelltool::encode_file(file); };
    const spelltool::MERGE_RESULT merged =
        spelltool::merge_files(made.base, made.ours, made.theirs, PREFER::none);
    const std::string where = "seed " + std::to_string(seed) + ": ";
    // Without a clash, either expected file would serve for the comparison.
    if (made.clash == 0) {
        if (!merged.conflicts.empty()) {
            why = where +
                  "a conflict where none is: " + spelltool::conflict_text(merged.conflicts[0]);
            return false;
        }
        if (bytes(merged.file) != bytes(made.expected[0])) {
            why = where + "the merge is not the file expected";
            return false;
        }
        return true;
    }
    // The record number must match as well, counted from 1 as in `clash`, so a conflict reported
    // on another record of the same name fails.
    if (merged.conflicts.size() != 1 || merged.conflicts[0].record != made.clash ||
        merged.conflicts[0].field.empty() || merged.settled()) {
        why = where + "not the one conflict of the field both sides edited";
        return false;
    }
    for (const PREFER prefer : {PREFER::ours, PREFER::theirs}) {
        const spelltool::MERGE_RESULT settled =
            spelltool::merge_files(made.base, made.ours, made.theirs, prefer);
        if (bytes(settled.file) != bytes(made.expected[prefer == PREFER::ours ? 0 : 1])) {
            why = where + "the merge settled for one side is not the file expected";
            return false;
        }
    }
    return true;
}
