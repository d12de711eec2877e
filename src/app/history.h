// The change history: undo and redo of the spell table, one whole record a step.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "spells/spells.h"

using SPELL_BYTES = std::array<unsigned char, spell_record_size>; // one record as in the file

// One change: record `record` went from `before` to `after`. A step without
// `before` inserted the record at `record`; one without `after` removed it.
struct HISTORY_STEP {
    short record = 0;
    short shown = 0; // record shown before the change
    bool has_before = false;
    bool has_after = false;
    SPELL_BYTES before{};
    SPELL_BYTES after{};
};

class CHANGE_HISTORY {
public:
    static constexpr std::size_t max_steps = 10000; // the oldest step goes first

    // Forgets every step (after a load).
    void clear();
    // A record changed in place. Nothing is kept when before equals after.
    void record_edit(short record, const SPELLS_STD_RECORD& before, const SPELLS_STD_RECORD& after);
    // A record was inserted at `record` (add, duplicate) while `shown` was shown.
    void record_insert(short record, short shown, const SPELLS_STD_RECORD& after);
    // Record `record` was removed (delete); it held `before`.
    void record_remove(short record, const SPELLS_STD_RECORD& before);

    bool can_undo() const { return next_ > 0; }
    bool can_redo() const { return next_ < steps_.size(); }
    // The step undo or redo would apply; expects can_undo() or can_redo().
    const HISTORY_STEP& undo_step() const { return steps_[next_ - 1]; }
    const HISTORY_STEP& redo_step() const { return steps_[next_]; }
    // Applies the step to the table and returns the record to show; -1 when
    // there is nothing to undo or redo, or the table no longer fits the step.
    short undo(SPELLS_STD_TYPE& table);
    short redo(SPELLS_STD_TYPE& table);
    std::size_t size() const { return steps_.size(); }
    // Counts every change the history saw (a step, an undo, a redo, a clear).
    unsigned long version() const { return version_; }

private:
    void push(HISTORY_STEP step);

    std::vector<HISTORY_STEP> steps_;
    std::size_t next_ = 0; // steps before it are done, from it on undone
    unsigned long version_ = 0;
};

extern CHANGE_HISTORY history; // the editor's one history
