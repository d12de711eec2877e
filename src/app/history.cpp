/*
 * Keeps a list of record changes and moves the spell table back and forth along it. Each step
 * holds the record's encoded bytes before and after, and a missing side marks an insertion or a
 * removal. The record_ methods only note a change the caller makes to the table, while undo and
 * redo change the table themselves through apply. Steps must be replayed in order, since their
 * indices hold only for the table as it stood then.
 */
#include "app/history.h"

#include <algorithm>
#include <utility>

// Constant-initialised where the library's vector allows it.
#if defined(__cpp_lib_constexpr_vector)
constinit
#endif
    CHANGE_HISTORY history;

namespace {

SPELL_BYTES bytes_of(const SPELLS_STD_RECORD& record) {
    SPELL_BYTES bytes{};
    encode_spell(record, bytes.data());
    return bytes;
}

void insert_at(SPELLS_STD_TYPE& table, short at, const SPELL_BYTES& bytes) {
    // Runs from the end down so that no record is overwritten before it is copied. With 3 spells
    // and at 1, record 2 moves to 3, then 1 to 2. The caller has checked that there is room.
    for (short i = table.num_spells; i > at; --i)
        table.records[i] = table.records[i - 1];
    decode_spell(bytes.data(), table.records[at]);
    ++table.num_spells;
}

void remove_at(SPELLS_STD_TYPE& table, short at) {
    // Runs upwards, each record taking the place of the one before it; for the last record nothing
    // moves and only the count drops.
    for (short i = at; i + 1 < table.num_spells; ++i)
        table.records[i] = table.records[i + 1];
    --table.num_spells;
}

// Turns the table from `from` to `to` at record; false when it cannot apply.
bool apply(SPELLS_STD_TYPE& table, short record, bool has_from, bool has_to,
           const SPELL_BYTES& to) {
    // Each branch checks its bounds before touching the table, so a false result leaves it
    // unchanged.
    if (has_from && has_to) {
        if (record < 0 || record >= table.num_spells)
            return false;
        decode_spell(to.data(), table.records[record]);
    } else if (has_to) {
        // An insertion may also be at num_spells, which appends, but needs a free slot.
        if (record < 0 || record > table.num_spells || table.num_spells >= max_spells)
            return false;
        insert_at(table, record, to);
    } else {
        if (record < 0 || record >= table.num_spells)
            return false;
        remove_at(table, record);
    }
    return true;
}

} // namespace

void CHANGE_HISTORY::clear() {
    steps_.clear();
    next_ = 0;
    // Counted up rather than reset, so a caller comparing versions notices the clear.
    ++version_;
}

void CHANGE_HISTORY::push(HISTORY_STEP step) {
    // A new change drops the undone steps, as they no longer follow from the table. At the limit
    // the oldest step then makes room.
    steps_.resize(next_);
    if (steps_.size() >= max_steps)
        steps_.erase(steps_.begin());
    steps_.push_back(std::move(step));
    next_ = steps_.size();
    ++version_;
}

void CHANGE_HISTORY::record_edit(short record, const SPELLS_STD_RECORD& before,
                                 const SPELLS_STD_RECORD& after) {
    HISTORY_STEP step;
    step.record = record;
    step.shown = record;
    step.has_before = step.has_after = true;
    step.before = bytes_of(before);
    step.after = bytes_of(after);
    // An edit that changes no byte is not pushed, so it also leaves the steps waiting for redo in
    // place.
    if (step.before != step.after)
        push(step);
}

void CHANGE_HISTORY::record_insert(short record, short shown, const SPELLS_STD_RECORD& after) {
    HISTORY_STEP step;
    step.record = record;
    step.shown = shown;
    step.has_after = true;
    step.after = bytes_of(after);
    push(step);
}

void CHANGE_HISTORY::record_remove(short record, const SPELLS_STD_RECORD& before) {
    HISTORY_STEP step;
    step.record = record;
    step.shown = record;
    step.has_before = true;
    step.before = bytes_of(before);
    push(step);
}

short CHANGE_HISTORY::undo(SPELLS_STD_TYPE& table) {
    if (!can_undo())
        return -1;
    const HISTORY_STEP& step = steps_[next_ - 1];
    // The sides are swapped against redo: undoing an insertion has no target side and so removes
    // the record.
    if (!apply(table, step.record, step.has_after, step.has_before, step.before))
        return -1;
    // Moved only after apply succeeded, so a failed undo leaves the history where it was.
    --next_;
    ++version_;
    // After an undone insertion the record is gone, so the one shown before it is returned.
    return step.has_before ? step.record : step.shown;
}

short CHANGE_HISTORY::redo(SPELLS_STD_TYPE& table) {
    if (!can_redo())
        return -1;
    const HISTORY_STEP& step = steps_[next_];
    if (!apply(table, step.record, step.has_before, step.has_after, step.after))
        return -1;
    ++next_;
    ++version_;
    if (step.has_after)
        return step.record;
    // After a removal the following record has moved into this index. If the last one went, the
    // index is lowered: record 4 of 5 gives 3.
    return static_cast<short>(std::min<int>(step.record, table.num_spells - 1));
}
