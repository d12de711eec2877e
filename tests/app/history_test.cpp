/*
 * Checks undo and redo of table changes, and the comparison of a table with its last saved state.
 * The fixture's helpers change the table themselves and then report the finished change to the
 * history, which alters the table only on undo or redo. The tracker gets its baseline once, during
 * setup, so undoing everything must bring the table back to a state it reports as unchanged.
 */
#include "app/history.h"
#include "app/tracker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Zeroes the whole record first, so the name stays terminated and unset bytes compare equal.
SPELLS_STD_RECORD named(const char* name, int cost = 0) {
    SPELLS_STD_RECORD record{};
    std::strncpy(record.name, name, sizeof record.name - 1);
    record.cost = cost;
    return record;
}

std::vector<std::string> names(const SPELLS_STD_TYPE& table) {
    std::vector<std::string> out;
    for (short i = 0; i < table.num_spells; ++i)
        out.emplace_back(table.records[i].name);
    return out;
}

class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"Bolt", "Frost", "Venom"})
            table.records[table.num_spells++] = named(name);
        // Has to follow the filling loop, or the three starting records would themselves count as
        // a difference.
        tracker.mark_saved(table);
    }

    // Edits record i the way the form stores it.
    void edit(short i, const char* name) {
        // A copy, not a reference, because the next line overwrites the record that undo has to
        // bring back.
        const SPELLS_STD_RECORD before = table.records[i];
        std::strncpy(table.records[i].name, name, 24);
        history.record_edit(i, before, table.records[i]);
    }
    // Shifts from the end downwards so that no record is overwritten before it has moved. The
    // shown index is what undoing this insertion returns.
    void insert(short at, short shown, const char* name) {
        for (short i = table.num_spells; i > at; --i)
            table.records[i] = table.records[i - 1];
        table.records[at] = named(name);
        ++table.num_spells;
        history.record_insert(at, shown, table.records[at]);
    }
    void remove(short at) {
        // Saved before the shift, which overwrites this slot or, for the last record, drops it
        // from the count.
        const SPELLS_STD_RECORD before = table.records[at];
        for (short i = at; i + 1 < table.num_spells; ++i)
            table.records[i] = table.records[i + 1];
        --table.num_spells;
        history.record_remove(at, before);
    }

    std::unique_ptr<SPELLS_STD_TYPE> owned = std::make_unique<SPELLS_STD_TYPE>();
    SPELLS_STD_TYPE& table = *owned;
    CHANGE_HISTORY history;
    CHANGE_TRACKER tracker;
};

using Names = std::vector<std::string>;

TEST_F(HistoryTest, EachKindOfStepUndoesToTheLoadedBytesAndRedoesBack) {
    const std::vector<unsigned char> loaded = table_bytes(table);
    edit(1, "Hail");
    insert(3, 1, "Copy of Hail");
    // Removing index 0 moves the others down, so the copy inserted at 3 ends at 2. Undo must run
    // newest first for the recorded indexes to fit again.
    remove(0);
    const Names changed{"Hail", "Venom", "Copy of Hail"};
    const std::vector<unsigned char> after = table_bytes(table);
    EXPECT_EQ(names(table), changed);
    EXPECT_TRUE(tracker.differs(table));

    // Each undo shows the record it touched: the restored one, or the one
    // shown before an insertion.
    EXPECT_EQ(history.undo(table), 0);
    EXPECT_EQ(names(table), (Names{"Bolt", "Hail", "Venom", "Copy of Hail"}));
    EXPECT_EQ(history.undo(table), 1);
    EXPECT_EQ(names(table), (Names{"Bolt", "Hail", "Venom"}));
    EXPECT_EQ(history.undo(table), 1);
    EXPECT_EQ(table_bytes(table), loaded);
    EXPECT_FALSE(tracker.differs(table));
    EXPECT_FALSE(history.can_undo());
    EXPECT_EQ(history.undo(table), -1);

    // Redo returns the place of the change itself: the edit at 1, the insertion at 3 rather than
    // its shown index 1, then the removal at 0.
    EXPECT_EQ(history.redo(table), 1);
    EXPECT_EQ(history.redo(table), 3);
    EXPECT_EQ(history.redo(table), 0);
    EXPECT_EQ(table_bytes(table), after);
    EXPECT_FALSE(history.can_redo());
    EXPECT_EQ(history.redo(table), -1);
}

TEST_F(HistoryTest, RedoOfADeleteOfTheLastRecordShowsTheNewLast) {
    // Only indexes 0 and 1 remain once record 2 is gone, so redo returns 1 instead of the removed
    // index.
    remove(2);
    history.undo(table);
    EXPECT_EQ(history.redo(table), 1);
    EXPECT_EQ(names(table), (Names{"Bolt", "Frost"}));
}

TEST_F(HistoryTest, ANewChangeClearsRedoAndAnUnchangedEditIsNoStep) {
    edit(0, "Spark");
    history.undo(table);
    ASSERT_TRUE(history.can_redo());
    edit(2, "Venom"); // the same name: nothing changed
    EXPECT_TRUE(history.can_redo());
    edit(2, "Toxin");
    EXPECT_FALSE(history.can_redo());
    // The undone "Spark" step was discarded, leaving just the "Toxin" one.
    EXPECT_EQ(history.size(), 1U);
}

TEST_F(HistoryTest, KeepsThousandsOfStepsAndDropsTheOldestPastItsLimit) {
    for (int i = 0; i < 1000; ++i)
        edit(0, ("Name " + std::to_string(i)).c_str());
    EXPECT_EQ(history.size(), 1000U);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(history.undo(table), 0) << i;
    EXPECT_STREQ(table.records[0].name, "Bolt");
    EXPECT_FALSE(tracker.differs(table));

    // Alternating names make each edit a real change; a repeated name would add no step. Five
    // steps more than the limit are recorded, so the size must stop at the limit.
    for (std::size_t i = 0; i < CHANGE_HISTORY::max_steps + 5; ++i)
        edit(1, (i % 2 == 0) ? "Even" : "Odd");
    EXPECT_EQ(history.size(), CHANGE_HISTORY::max_steps);
}

TEST_F(HistoryTest, AStepThatNoLongerFitsTheTableIsRefusedAndKept) {
    insert(3, 0, "New");
    // The step would take out index 3, but a count of 2 leaves only indexes 0 and 1.
    table.num_spells = 2; // the table changed behind the history's back
    EXPECT_EQ(history.undo(table), -1);
    EXPECT_TRUE(history.can_undo());
    EXPECT_EQ(table.num_spells, 2);
}

TEST_F(HistoryTest, TrackerSeesAnyByteOfAnyRecordAndTheCount) {
    const auto owned_copy = std::make_unique<SPELLS_STD_TYPE>(table);
    SPELLS_STD_TYPE& copy = *owned_copy;
    EXPECT_FALSE(tracker.differs(copy));
    // Flipping the same bit twice restores the byte, so the later checks start from an equal copy.
    copy.records[2].extra_byte ^= 1;
    EXPECT_TRUE(tracker.differs(copy));
    copy.records[2].extra_byte ^= 1;
    copy.records[3] = named("Beyond");
    EXPECT_FALSE(tracker.differs(copy)); // past the end: not in the file
    copy.num_spells = 4;
    EXPECT_TRUE(tracker.differs(copy));
    // The 25th name byte and a cost beyond 16 bits are saved as stored.
    copy.num_spells = 3;
    // Adding 65536 leaves the low 16 bits as they were, so the saved bytes do not change.
    copy.records[0].cost += 65536;
    EXPECT_FALSE(tracker.differs(copy));
    copy.records[0].name[24] = 'x';
    EXPECT_TRUE(tracker.differs(copy));
}

} // namespace
