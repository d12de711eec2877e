// The editor end to end: morvane-script drives it on files made here.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "editor_fixture.h"

namespace editor_test {
namespace {

// Script counts below depend on these names. "Alpha" has five letters, so five Backspaces at its
// end clear it, and with three records the middle one has a neighbour on both sides. write_spells
// also gives them different values: the first gets duration 1 and cost 10, the third duration 3
// and cost 12.
const std::vector<std::string> three = {"Alpha", "Beta", "Gamma"};

// Opens the file dialog (at 100, 50) with the command and types name into its
// file-name field (at 24, 24 in it) in place of the name proposed there.
std::string dialog_typed(const std::string& command, const std::string& name) {
    // The field starts at 100 + 24, 50 + 24, that is (124, 74), so the click at (196, 80) falls
    // inside it. End then moves the text cursor behind the proposed name wherever the click left
    // it, since Backspace deletes only what stands before the cursor.
    std::string script = command + "\nclick 196 80\nkey End\n";
    // Sixteen Backspaces clear a proposed name of up to 16 characters, so longer-name.std with its
    // 15 still fits. A longer proposal would leave its first characters in front of the typed
    // name.
    for (int i = 0; i < 16; ++i)
        script += "key Backspace\n";
    // The name runs to the end of its script line, so it may hold blanks but no newline. The
    // result ends in a newline, which lets callers append further commands directly.
    return script + "type " + name + "\nkey Enter\n";
}

// The click only opens the dialog; the load happens on the final Enter. A refused load therefore
// leaves a box open, which the caller has to dismiss with a further key before it sends other
// commands.
std::string load_typed(const std::string& name) {
    return dialog_typed("click load_button", name);
}

// Goes through the menu, and the item is the rest of the line, "Save As" with its blank. As with
// load_typed, a failure leaves a box open for the caller to dismiss.
std::string save_as_typed(const std::string& name) {
    return dialog_typed("choose file_menu Save As", name);
}

// The positions run 1, 2, then 3 and back to 1 by the button, 3 by PgDn, 1 by PgUp and 3 by the
// button for the previous record. PgUp steps forward and PgDn backward, which other tests here
// rely on when they reach the last record with a single PgDn.
TEST_F(EditorTest, StepsThroughRecordsWithButtonsAndPageKeysWrappingAround) {
    write_spells(dir / "spells.std", three);
    const RunResult result = run("snapshot 1.png\n"
                                 "click next_button\n"
                                 "snapshot 2.png\n"
                                 "click next_button\n"
                                 "click next_button\n"
                                 "snapshot 3.png\n" // wrapped from the last to the first
                                 "key PgDn\n"
                                 "snapshot 4.png\n" // previous of the first is the last
                                 "key PgUp\n"
                                 "snapshot 5.png\n"
                                 "click prev_button\n"
                                 "snapshot 6.png\n");
    // A script that stops early would leave later snapshots unwritten, so the test ends here with
    // the editor's error text instead of a row of failed comparisons.
    ASSERT_EQ(result.status, 0) << result.errors;
    // Both numbers of the counter are padded to three places, hence the runs of blanks in "Spell
    // 1 of   3". The text has to match cell by cell, so the blanks count.
    const struct {
        const char* file;
        const char* count;
        const char* name;
    } expected[] = {
        {"1.png", "Spell   1 of   3", "Alpha"}, {"2.png", "Spell   2 of   3", "Beta"},
        {"3.png", "Spell   1 of   3", "Alpha"}, {"4.png", "Spell   3 of   3", "Gamma"},
        {"5.png", "Spell   1 of   3", "Alpha"}, {"6.png", "Spell   3 of   3", "Gamma"},
    };
    // An unreadable snapshot comes back as a screen of size 0 by 0, in which shows finds nothing,
    // so a missing file fails both checks here. The file name in the message tells which step went
    // wrong.
    for (const auto& step : expected) {
        const Screen screen = shot(step.file);
        EXPECT_TRUE(shows(screen, step.count)) << step.file;
        EXPECT_TRUE(shows(screen, step.name)) << step.file;
    }
}

TEST_F(EditorTest, EditsReachTheRecordAndSaveKeepsTheOldFileAsBackup) {
    write_spells(dir / "spells.std", three);
    // Taken before the run, because Save replaces spells.std and these bytes are then expected in
    // the backup.
    const std::string before = read_file(dir / "spells.std");
    // The five Backspaces remove "Alpha" before 30 characters go into a field that holds 24.
    // Stepping to the next record and back makes the snapshot show what the record holds, not text
    // still standing in the fields.
    const RunResult result = run("click spell_name\n"
                                 "key End\n"
                                 "key Backspace\nkey Backspace\nkey Backspace\nkey Backspace\n"
                                 "key Backspace\n"
                                 "type Abcdefghijklmnopqrstuvwxyz1234\n" // 30 characters
                                 "click spell_dur11\n"
                                 "key End\nkey Backspace\nkey Backspace\nkey Backspace\n"
                                 "type 300\n"
                                 "click next_button\n"
                                 "click prev_button\n"
                                 "snapshot shown.png\n"
                                 "choose file_menu Save\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    const Screen shown = shot("shown.png");
    EXPECT_TRUE(shows(shown, "Abcdefghijklmnopqrstuvwx"));
    // The 24 characters that fit end in x, so a y after them would mean that a 25th was accepted.
    // An absence check also passes on a blank picture, so it needs the positive check before it.
    EXPECT_FALSE(shows(shown, "Abcdefghijklmnopqrstuvwxy"));

    const auto records = read_spells(dir / "spells.std");
    ASSERT_EQ(records.size(), 3u);
    // The name fills all 24 places, so the string is built with an explicit length instead of
    // relying on a terminator.
    EXPECT_EQ(std::string(records[0].name, 24), "Abcdefghijklmnopqrstuvwx");
    // 300 is 256 + 44, and a duration is one byte in the record.
    EXPECT_EQ(records[0].effects[0].duration[0], 44); // 300 keeps its low byte
    // write_spells puts this value in a part of the record that the script does not edit; it must
    // come through load, edit and save unchanged.
    EXPECT_EQ(records[0].extra_long[1], 0xA5A5A5A5u);
    EXPECT_EQ(std::string(records[1].name), "Beta");
    EXPECT_EQ(read_file(dir / "spells.std.bak"), before);
}

TEST_F(EditorTest, ChoosingAnEffectByNameSetsTypeAndSubtype) {
    // Home puts the selection on row 0, so the 17 Downs below reach the wanted row whatever effect
    // the record had before. write_spells gives the first slot type 4, subtype 0, which differs
    // from the result expected here.
    write_spells(dir / "spells.std", three);
    // "Drain Agility" is row 17 of the effect list.
    std::string script = "click spell_list1\nkey Home\n";
    for (int i = 0; i < 17; ++i)
        script += "key Down\n";
    // Enter takes the row and closes the list, and the snapshot then shows the chosen name in the
    // form. The step to the next record moves away from the edited one before Save writes the
    // table.
    script += "key Enter\nsnapshot chosen.png\nclick next_button\nchoose file_menu Save\n";
    const RunResult result = run(script);
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(shows(shot("chosen.png"), "Drain Agility"));
    const auto records = read_spells(dir / "spells.std");
    ASSERT_EQ(records.size(), 3u);
    // One row of the list stands for a pair of codes, so both have to change: from 4 and 0 to 7
    // and 3.
    EXPECT_EQ(records[0].effects[0].type, 7);
    EXPECT_EQ(records[0].effects[0].subtype, 3);
}

TEST_F(EditorTest, ChoosingAnEffectWithTheMouseSetsTypeAndSubtype) {
    write_spells(dir / "spells.std", three);
    // The open list shows "Damage Health" first; "Drain Strength" is its
    // eighth row, at y 307.
    const RunResult result = run("click spell_list1\n"
                                 "dblclick 100 307\n"
                                 "snapshot chosen.png\n"
                                 "click next_button\n"
                                 "choose file_menu Save\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(shows(shot("chosen.png"), "rain Strength")); // the text cursor is on the first
    const auto records = read_spells(dir / "spells.std");
    ASSERT_EQ(records.size(), 3u);
    // The same type as "Drain Agility" in the keyboard test, with subtype 0 instead of 3. The type
    // alone would not tell the two rows apart.
    EXPECT_EQ(records[0].effects[0].type, 7);
    EXPECT_EQ(records[0].effects[0].subtype, 0);
}

TEST_F(EditorTest, AddingAtTheLimitWarnsAndKeepsTheCount) {
    // One below the limit of 200, so the first Add must succeed and the second must be refused
    // within the same run.
    write_spells(dir / "spells.std", std::vector<std::string>(199, "Filler"));
    // Enter dismisses the warning before the menu is used. The Save afterwards shows that the
    // editor goes on working after the refusal, and it lets the file be counted.
    const RunResult result = run("click add_button\n"
                                 "snapshot added.png\n"
                                 "click add_button\n"
                                 "snapshot refused.png\n"
                                 "key Enter\n"
                                 "choose file_menu Save\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(shows(shot("added.png"), "Spell 200 of 200"));
    const Screen refused = shot("refused.png");
    EXPECT_TRUE(shows(refused, "The limit of 200 spells has been reached!"));
    // The box leaves the counter visible, so one picture shows both the warning and the unchanged
    // count.
    EXPECT_TRUE(shows(refused, "Spell 200 of 200"));
    // The file is counted as well as the screen: it must include the spell that was added and not
    // the one that was refused.
    EXPECT_EQ(read_spells(dir / "spells.std").size(), 200u);
}

TEST_F(EditorTest, DeletingTheMiddleRecordShowsTheFormerLast) {
    write_spells(dir / "spells.std", three);
    // Delete asks no question: the snapshot directly after the click already shows the result. The
    // position stays 2 while the total falls from 3 to 2, and Gamma now stands where Beta was.
    const RunResult result = run("click next_button\n"
                                 "click del_button\n"
                                 "snapshot deleted.png\n"
                                 "choose file_menu Save\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    const Screen deleted = shot("deleted.png");
    EXPECT_TRUE(shows(deleted, "Spell   2 of   2"));
    EXPECT_TRUE(shows(deleted, "Gamma"));
    const auto records = read_spells(dir / "spells.std");
    // The size is asserted before the records are indexed, because a shorter vector would make the
    // lines below read past its end.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(std::string(records[0].name), "Alpha");
    EXPECT_EQ(std::string(records[1].name), "Gamma");
}

TEST_F(EditorTest, DeleteRefusesWhenNoRecordIsLeft) {
    write_spells(dir / "spells.std", {"Only"});
    // The first Delete empties the table and the second meets it with no record left. Enter closes
    // the refusal box so that the menu can be reached for Save.
    const RunResult result = run("click del_button\n"
                                 "snapshot none.png\n"
                                 "click del_button\n"
                                 "snapshot refused.png\n"
                                 "key Enter\n"
                                 "choose file_menu Save\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(shows(shot("none.png"), "Spell   0 of   0"));
    EXPECT_TRUE(shows(shot("refused.png"), "Nothing to delete!"));
    // Saving an empty table leaves a file of no bytes; the old record must not survive in it.
    EXPECT_EQ(read_file(dir / "spells.std"), "");
}

TEST_F(EditorTest, ExitStatusesOfTheEditorAndTheRunner) {
    write_spells(dir / "spells.std", three);
    const std::string before = read_file(dir / "spells.std");
    const struct {
        const char* script;
        int status;
        const char* error;
    } cases[] = {
        {"click exit_button\n", 0, ""},
        {"choose file_menu Exit\n", 0, ""},
        {"# nothing but a comment\n", 0, ""}, // the end of the script closes the window
        // With changes, the close asks first: Tab, Enter is Don't Save.
        {"click spell_name\ntype Changed\nclose\nkey Tab\nkey Enter\n", 0, ""},
        {"click spell_name\ntype Changed\nclose\n", 3, "morvane-script: the editor"},
        {"click next_button\nfrobnicate\n", 2, "line 2: unknown command 'frobnicate'"},
        {"click no_such_control\n", 2, "line 1: unknown control 'no_such_control'"},
        {"key Hyper+Q\n", 2, "line 1: unknown key 'Hyper+Q'"},
        {"choose help_menu Nonsense\n", 2, "line 1: menu 'help_menu' has no item 'Nonsense'"},
    };
    // All cases share one directory and one spells.std, so the checks after the loop cover them
    // together. Standard error is read back after each run, before the next one starts.
    for (const auto& c : cases) {
        const RunResult result = run(c.script);
        EXPECT_EQ(result.status, c.status) << c.script << result.errors;
        // An empty expected text is found at position 0 in any string, so for the cases with
        // status 0 this line passes whatever was written; it matters for the cases that name an
        // error.
        EXPECT_NE(result.errors.find(c.error), std::string::npos) << result.errors;
    }
    EXPECT_EQ(read_file(dir / "spells.std"), before); // nothing saved on its own
    EXPECT_FALSE(fs::exists(dir / "spells.std.bak"));
}

TEST_F(EditorTest, ClosingTheWindowEndsAnOpenBoxOrDialogFirstAndSavesNothing) {
    write_spells(dir / "spells.std", three);
    const std::string before = read_file(dir / "spells.std");
    // Scripts that changed nothing end with close alone: the one command must end both the open
    // box, dialog or list and the editor. The last two scripts delete, type or add first, so the
    // close asks about changes and Tab, Enter answers Don't Save. In the drag, the button is
    // pressed on the title bar of the Debug window and is still held when the close arrives.
    for (const char* script : {
             "choose help_menu Debug\nclose\n",
             "choose help_menu About\nclose\n",
             "click load_button\nclose\n",
             "choose file_menu Save As\nclose\n",
             "click spell_list1\nclose\n",
             "choose help_menu Debug\nmove 300 130\npress\nmove 320 140\nclose\n", // a drag
             "choose edit_menu Delete\nclick del_button\nclose\nkey Tab\nkey Enter\n",
             "click spell_name\ntype X\nclick add_button\nclick add_button\nclose\nkey Tab\n"
             "key Enter\n",
         }) {
        const RunResult result = run(script);
        // A box that outlived the close would leave the editor running at the end of the script,
        // which gives status 3 instead of 0.
        EXPECT_EQ(result.status, 0) << script << result.errors;
    }
    EXPECT_EQ(read_file(dir / "spells.std"), before);
    EXPECT_FALSE(fs::exists(dir / "spells.std.bak"));
}

TEST_F(EditorTest, ShowsOddValuesAsTheyAreAndKeepsCodesOutsideTheLists) {
    // Built by hand because write_spells makes only values within the lists. The record is zeroed
    // first, so the fields not set below are written as zeros and not as leftovers of the stack.
    SPELLS_STD_RECORD record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.effects[0].type = 2; // no entry in the effect table
    record.effects[0].subtype = 0;
    record.effects[1].type = 0; // "Paralysis" has no subtype
    record.effects[1].subtype = -1;
    record.effects[2].type = -1;
    record.effects[2].subtype = -1;
    record.element = 7; // outside the element and target lists
    record.target = 9;
    record.cost = -5;
    // 200 does not fit a signed byte and becomes 200 - 256 = -56, the number looked for on the
    // form below.
    record.icon = static_cast<signed char>(200);
    // Eight characters and the terminator. The %d has to appear as it stands, which it would not
    // if the name were used as a format string.
    std::memcpy(record.name, "50%d off", 9);
    // Two equal records, so that next and prev really leave the first one and come back. With a
    // single record the step would wrap around to itself.
    write_records(dir / "spells.std", {record, record});
    const RunResult result = run("snapshot odd.png\n"
                                 "click next_button\n"
                                 "click prev_button\n"
                                 "choose file_menu Save\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    const Screen odd = shot("odd.png");
    for (const char* text : {"50%d off", "Unknown", "Paralysis", "<nothing>", "-5", "-56"})
        EXPECT_TRUE(shows(odd, text)) << text;
    const auto saved = read_spells(dir / "spells.std");
    ASSERT_EQ(saved.size(), 2u);
    // No row of the lists stands for these codes. Showing the record, leaving it and returning
    // must not replace them with the code of some row that exists.
    EXPECT_EQ(saved[0].element, 7);
    EXPECT_EQ(saved[0].target, 9);
    EXPECT_EQ(saved[0].cost, -5);
    EXPECT_EQ(saved[0].icon, static_cast<signed char>(200));
    EXPECT_EQ(saved[0].effects[0].type, 2);
    // The subtype must stay -1 although the effect is shown by name; a 0 here would mean that the
    // form had filled in a value.
    EXPECT_EQ(saved[0].effects[1].subtype, -1);
    EXPECT_STREQ(saved[0].name, "50%d off");
}

using Bytes = std::vector<unsigned char>;

// Whether two spell files hold the same bytes; names the first that differ.
::testing::AssertionResult same_bytes(const std::string& actual, const std::string& expected) {
    // Used in place of a plain string comparison because its failure message gives positions
    // within records, which can be looked up in the field offsets used further down.
    if (actual == expected)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    // The sizes come first because the loop compares only the common length. A file that was
    // merely cut short would otherwise fail without any detail.
    failure << actual.size() << " bytes, expected " << expected.size() << ";";
    int shown = 0;
    for (std::size_t i = 0; i < std::min(actual.size(), expected.size()) && shown < 8; ++i)
        if (actual[i] != expected[i]) {
            // Records are counted from 1 and bytes from 0. With records of 89 bytes, offset 97 is
            // reported as record 2 byte 8, the low byte of its cost. The casts print the bytes as
            // numbers from 0 to 255 instead of characters.
            failure << " record " << i / spell_record_size + 1 << " byte " << i % spell_record_size
                    << ": " << int{static_cast<unsigned char>(actual[i])} << " for "
                    << int{static_cast<unsigned char>(expected[i])} << ";";
            // Stops the list after eight differences, so that a file shifted by one byte does not
            // flood the log.
            ++shown;
        }
    return failure;
}

// Records with leftovers everywhere: name bytes after the terminator, a name
// without one, element and target codes outside their lists, effect types
// without a name, extreme numbers, and records of noise.
Bytes leftover_records() {
    // The result is ten records, 890 bytes: two composed ones, one of 0xFF, one of zeros and six
    // of noise. The order matters to the field test, which takes the first two and edits the
    // first.
    Bytes file;
    // Takes the record by value and brings it to the exact record size, so that the records stay
    // aligned in the file whatever length is passed in.
    auto add = [&file](Bytes record) {
        record.resize(spell_record_size);
        file.insert(file.end(), record.begin(), record.end());
    };
    // A filler that is neither 0 nor 0xFF, so bytes that were cleared or set to -1 by mistake
    // stand out.
    Bytes bolt(spell_record_size, 0x07);
    const char name[25] = {'B', 'o', 'l', 't', 0, 'x', 1, 2, 3, 'y', 'z', 0,   0,
                           9,   8,   7,   6,   5, 4,   3, 2, 1, '!', '?', 0x7F};
    // The name takes bytes 47 to 71: 24 that the form edits and one more. Here it reads "Bolt",
    // and everything behind the terminator is visible only in the file.
    std::memcpy(bolt.data() + 47, name, sizeof name);
    // Three pairs of type and subtype, then element 200, target 255 and the cost, low byte first.
    // 0x00, 0x80 is 0x8000, which as a signed 16-bit number is -32768, the lowest cost there is.
    const unsigned char head[] = {2, 0, 100, 77, 0x80, 0x80, 200, 255, 0x00, 0x80};
    std::memcpy(bolt.data(), head, sizeof head);
    bolt[72] = 0x80; // icon -128
    bolt[73] = 0x7F; // index 127
    add(bolt);
    Bytes full(spell_record_size, 0x41);
    // Copies 25 letters without the literal's own terminator. The byte after the name, the icon at
    // 72, is 0x41 from the filler, so code that looked for an end would run on into other fields.
    std::memcpy(full.data() + 47, "ABCDEFGHIJKLMNOPQRSTUVWXY", 25); // no terminator
    full[8] = 0xFF;                                                 // cost 32767
    full[9] = 0x7F;
    add(full);
    add(Bytes(spell_record_size, 0xFF));
    add(Bytes(spell_record_size, 0x00));
    // A fixed start value makes the noise the same on each run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    for (int r = 0; r < 6; ++r) {
        Bytes noise(spell_record_size);
        for (unsigned char& byte : noise) {
            // Unsigned arithmetic wraps modulo 2^32, which the language defines, so all systems
            // get the same sequence. The byte is taken from bits 16 to 23 because the lowest bits
            // of such a generator repeat after very few steps.
            seed = seed * 1103515245u + 12345u;
            byte = static_cast<unsigned char>(seed >> 16);
        }
        add(noise);
    }
    return file;
}

TEST_F(EditorTest, SteppingThroughEveryRecordAndSavingKeepsEveryByte) {
    // Ten whole records and 37 bytes more make 927 bytes. The rest is too short to be a record,
    // yet Save has to write it back as well.
    Bytes original = leftover_records();
    // And a partial record after the last whole one.
    for (int i = 0; i < 37; ++i)
        original.push_back(static_cast<unsigned char>(0xA0 + i));
    {
        std::ofstream out(dir / "spells.std", std::ios::binary);
        out.write(reinterpret_cast<const char*>(original.data()),
                  static_cast<std::streamsize>(original.size()));
    }
    // The division drops the partial record: 927 / 89 gives 10, the number of steps that lead once
    // around the table.
    const std::size_t count = original.size() / spell_record_size;
    std::string script;
    for (std::size_t i = 0; i < count; ++i) // back to the first
        script += "key PgUp\n";
    // A second round in the other direction, by button instead of key. Each record is thus put on
    // the form and left again both ways, and any value the form could not hold exactly would
    // change the file.
    for (std::size_t i = 0; i < count; ++i)
        script += "click prev_button\n";
    const RunResult result = run(script + "choose file_menu Save\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(
        same_bytes(read_file(dir / "spells.std"), std::string(original.begin(), original.end())));
    // Without this the comparison above would also pass if Save had done nothing, since the
    // expected bytes are those already on disk.
    EXPECT_TRUE(fs::exists(dir / "spells.std.bak")); // it was written
}

// One value typed into each field of the form lands at its offset in the
// record, and no other byte of the file changes.
TEST_F(EditorTest, EachFieldOfTheFormLandsAtItsOffset) {
    const Bytes original = leftover_records();
    // The first record is edited and the second is there to show that no write spills over into
    // it.
    Bytes first(original.begin(), original.begin() + 2 * spell_record_size);
    // Replaces the codes 200 and 255, which lie outside the lists, with listed ones. They also
    // differ from the rows chosen further down, 4 and 3, so both choices have to change a byte.
    first[6] = 1; // element "Cold"
    first[7] = 2; // target "Target: Range"
    {
        std::ofstream out(dir / "spells.std", std::ios::binary);
        out.write(reinterpret_cast<const char*>(first.data()),
                  static_cast<std::streamsize>(first.size()));
    }
    struct Field {
        std::string control;
        int offset;
    };
    std::vector<Field> fields;
    // Control names end in the number of the effect, preceded by the number of the value where an
    // effect has several: "spell_dur23" is the second duration of effect 3. The file groups by
    // kind first, so its offset is 14 + 3 * 2 + 1 = 21. Durations fill bytes 14 to 22, chances 23
    // to 31 and magnitudes 32 to 46, right up to the name at 47.
    for (int e = 1; e <= 3; ++e) {
        const std::string n = std::to_string(e);
        fields.push_back({"spell_type" + n, 2 * (e - 1)});
        fields.push_back({"spell_subtype" + n, 2 * (e - 1) + 1});
        for (int p = 1; p <= 3; ++p) {
            fields.push_back({"spell_dur" + std::to_string(p) + n, 14 + 3 * (e - 1) + p - 1});
            fields.push_back({"spell_chance" + std::to_string(p) + n, 23 + 3 * (e - 1) + p - 1});
        }
        for (int p = 1; p <= 5; ++p)
            fields.push_back({"spell_mag" + std::to_string(p) + n, 32 + 5 * (e - 1) + p - 1});
    }
    fields.push_back({"icon", 72});
    fields.push_back({"index", 73});
    // Thirteen fields for each of three effects, plus icon and index. The count guards the table
    // itself: a field lost from the loops would otherwise just go untested.
    ASSERT_EQ(fields.size(), 41u);

    // Thirty Backspaces are more than the longest field needs, the name with its 24 characters, so
    // one helper serves all the fields.
    auto retype = [](const std::string& control, const std::string& text) {
        std::string keys = "click " + control + "\nkey End\n";
        for (int i = 0; i < 30; ++i)
            keys += "key Backspace\n";
        return keys + "type " + text + "\n";
    };
    Bytes expected = first;
    std::string script;
    // Each field gets its own value, 101 to 141, so two swapped controls show up as two wrong
    // bytes. All fit in one byte; those above 127 keep their bits in a signed field too, as the
    // icon's 140 is stored as 0x8C.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const int value = 101 + static_cast<int>(i);
        script += retype(fields[i].control, std::to_string(value));
        expected[static_cast<std::size_t>(fields[i].offset)] = static_cast<unsigned char>(value);
    }
    script += retype("cost", "-1234"); // 0xFB2E
    // The cost is two bytes, low byte first: 65536 - 1234 = 64302 = 0xFB2E.
    expected[8] = 0x2E;
    expected[9] = 0xFB;
    script += retype("spell_name", "Frostbite"); // the rest of 24 bytes zeroed, the 25th kept
    std::memcpy(expected.data() + 47, "Frostbite", 9);
    // Clears bytes 56 to 70 and leaves byte 71 at its old 0x7F. An edited name loses what stood
    // behind its terminator, while a name that was only shown keeps it, as the stepping test
    // requires.
    std::fill(expected.begin() + 47 + 9, expected.begin() + 47 + 24, 0);
    // Home selects row 0 and four Downs reach row 4; in this list the row number is the code
    // stored. The target list works the same way with three Downs.
    script += "click element_list\nkey Home\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\n";
    expected[6] = 4; // "Magic"
    script += "click target_list\nkey Home\nkey Down\nkey Down\nkey Down\nkey Enter\n";
    expected[7] = 3; // "Area: Caster"

    // Save follows the last edit directly, with no step to another record, so Save itself has to
    // carry the form's contents into the record before it writes.
    const RunResult result = run(script + "choose file_menu Save\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(
        same_bytes(read_file(dir / "spells.std"), std::string(expected.begin(), expected.end())));
}

TEST_F(EditorTest, SavingUnderTheCurrentNameWithoutAFileAsksForOne) {
    // The scratch directory holds no spells.std here, so a plain Save opens the Save dialog
    // instead of creating one. Esc leaves it, and with nothing changed the end of the script can
    // close the editor without a question.
    const RunResult result = run("choose file_menu Save\n"
                                 "snapshot ask.png\n"
                                 "key Esc\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    // Looked for in white because the text is the dialog's title; the default colour, black, would
    // not match a title bar.
    EXPECT_TRUE(shows(shot("ask.png"), "Save Spells", white));
}

TEST_F(EditorTest, AnEmptyDirectoryShowsNoRecords) {
    // Stepping with no records must leave the counter at 0 of 0 instead of wrapping to a record
    // that does not exist.
    const RunResult result = run("snapshot empty.png\nclick next_button\nsnapshot still.png\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(shows(shot("empty.png"), "Spell   0 of   0"));
    EXPECT_TRUE(shows(shot("still.png"), "Spell   0 of   0"));
}

TEST_F(EditorTest, FindsTheGameDirectorysFile) {
    // Folder and file are in capitals on disk while the label is expected in small letters, so on
    // a system that tells the two apart the editor has to find them whatever their case.
    fs::create_directory(dir / "ARENA2");
    write_spells(dir / "ARENA2" / "SPELLS.STD", {"Deep"});
    const RunResult result = run("snapshot game.png\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    const Screen game = shot("game.png");
    EXPECT_TRUE(shows(game, "Spell   1 of   1"));
    EXPECT_TRUE(shows(game, "Deep"));
    EXPECT_TRUE(shows(game, "\\arena2\\spells.std"));
}

TEST_F(EditorTest, LoadsThroughTheDialogByTypedNameAndByDoubleClick) {
    write_spells(dir / "spells.std", three);
    // "apples.std" sorts before "spells.std", which puts it on the first row. The list starts at
    // (100 + 160, 50 + 58) = (260, 108), so the double click at (300, 114) falls on that row.
    write_spells(dir / "apples.std", {"Apple one", "Apple two"});
    // The dialog opens at (100, 50); its file list at (160, 58) in it lists
    // apples.std first.
    const RunResult result = run(load_typed("apples.std") + "snapshot typed.png\n"
                                                            "click load_button\n"
                                                            "dblclick 300 114\n"
                                                            "snapshot clicked.png\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    const Screen typed = shot("typed.png");
    EXPECT_TRUE(shows(typed, "Spell   1 of   2"));
    EXPECT_TRUE(shows(typed, "Apple one"));
    EXPECT_TRUE(shows(typed, "apples.std"));
    const Screen clicked = shot("clicked.png");
    EXPECT_TRUE(shows(clicked, "Spell   1 of   2"));
    EXPECT_TRUE(shows(clicked, "Apple one"));
}

// A refused load leaves the table, the file name and its label as they were;
// the box and the log give the reason, and the next Save goes to the old file.
TEST_F(EditorTest, ARefusedLoadChangesNothingAndSaysWhy) {
    write_spells(dir / "spells.std", three);
    // One record more than the table takes.
    write_spells(dir / "big.std", std::vector<std::string>(201, "Filler"));
    const std::string big = read_file(dir / "big.std");
    // 201 records of 89 bytes. This pins the record size as well as the count, so the case keeps
    // testing the limit and not a damaged file.
    ASSERT_EQ(big.size(), 17889u);
    const std::string shown_name = dos_name(dir / "spells.std");
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"big.std", "Error: Spell data file contains too many spells to load!"},
        {"missing.std", "No such file or directory"},
    };
    for (const auto& c : cases) {
        // Moving to record 2 first makes a reload visible: a table loaded afresh would stand at
        // record 1 with Alpha. Enter closes the error box before the second snapshot and the Save.
        const RunResult result = run("click next_button\n" + load_typed(c.file) +
                                     "snapshot error.png\n"
                                     "key Enter\n"
                                     "snapshot after.png\n"
                                     "choose file_menu Save\n");
        ASSERT_EQ(result.status, 0) << result.errors;
        const Screen error = shot("error.png");
        EXPECT_TRUE(shows(error, "Load Error", white)) << c.file;
        // Only the end of the message's path is checked, with its closing quote and exclamation
        // mark, because the part before it depends on the scratch directory.
        EXPECT_TRUE(shows(error, std::string(c.file) + "'!")) << c.file;
        EXPECT_TRUE(shows(error, c.reason)) << c.file;
        const Screen after = shot("after.png");
        EXPECT_TRUE(shows(after, "Spell   2 of   3")) << c.file;
        EXPECT_TRUE(shows(after, "Beta")) << c.file;
        EXPECT_TRUE(shows(after, shown_name)) << c.file;
        EXPECT_FALSE(shows(after, "<none>")) << c.file;
        const std::string log = read_file(dir / "morvane.log");
        // The two reasons differ, so an entry written in the first case cannot satisfy the second.
        EXPECT_NE(log.find(c.reason), std::string::npos) << c.file;
        EXPECT_TRUE(fs::exists(dir / "spells.std.bak")) << c.file; // Save went to spells.std
        // Removed so that in the next case the backup can only come from that case's own Save.
        fs::remove(dir / "spells.std.bak");
    }
    EXPECT_TRUE(same_bytes(read_file(dir / "big.std"), big));
    // Trying to load a missing file must not create it.
    EXPECT_FALSE(fs::exists(dir / "missing.std"));
    EXPECT_EQ(read_spells(dir / "spells.std").size(), 3u);
}

// After a load the form shows the new file's first record, or the empty form.
TEST_F(EditorTest, ALoadShowsTheFirstRecordOfTheNewFile) {
    write_spells(dir / "spells.std", three);
    write_spells(dir / "short.std", {"Only"});
    write_spells(dir / "empty.std", {});
    // Goes to record 3 before loading a file that has only one, so a position carried over would
    // point past the end of the new table. The second load then goes from one record to none.
    const RunResult result =
        run("click next_button\nclick next_button\n" + load_typed("short.std") +
            "snapshot short.png\n" + load_typed("empty.std") + "snapshot empty.png\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    const Screen loaded = shot("short.png");
    EXPECT_TRUE(shows(loaded, "Spell   1 of   1"));
    EXPECT_TRUE(shows(loaded, "Only"));
    EXPECT_FALSE(shows(loaded, "Gamma"));
    const Screen empty = shot("empty.png");
    EXPECT_TRUE(shows(empty, "Spell   0 of   0"));
    EXPECT_FALSE(shows(empty, "Only"));
}

// Add appends a blank spell whatever the slot behind the table held: a copy
// left by Delete, or a record of a longer file loaded before.
TEST_F(EditorTest, AddAppendsABlankSpell) {
    write_spells(dir / "spells.std", three);
    write_spells(dir / "short.std", {"Only"});
    unsigned char blank[spell_record_size] = {};
    // A blank record is not all zeros: its first six bytes are three pairs of type and subtype at
    // -1, which the form shows as "<nothing>".
    std::fill(blank, blank + 6, 0xFF);
    const std::string blank_bytes(reinterpret_cast<const char*>(blank), spell_record_size);
    // Read before the run, since the script overwrites the file. These two records are what
    // remains once Gamma is deleted.
    const std::string first_two = read_file(dir / "spells.std").substr(0, 2 * spell_record_size);
    const std::string only = read_file(dir / "short.std");

    // PgDn wraps from the first record to Gamma, the last. Deleting it leaves two records, and Add
    // must fill the third place without bringing Gamma back. Then a file of one record is loaded
    // and two are added, into places that held Beta and the added spell of the table before.
    const RunResult result = run("key PgDn\n"
                                 "click del_button\n"
                                 "click add_button\n"
                                 "snapshot added.png\n"
                                 "choose file_menu Save\n" +
                                 load_typed("short.std") +
                                 "click add_button\n"
                                 "click add_button\n"
                                 "choose file_menu Save\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    const Screen added = shot("added.png");
    EXPECT_TRUE(shows(added, "Spell   3 of   3"));
    EXPECT_FALSE(shows(added, "Gamma"));
    EXPECT_TRUE(shows(added, "<nothing>"));
    EXPECT_TRUE(same_bytes(read_file(dir / "spells.std"), first_two + blank_bytes));
    // Compared byte by byte, because leftovers in parts of the record that the form does not show
    // would escape a look at the screen.
    EXPECT_TRUE(same_bytes(read_file(dir / "short.std"), only + blank_bytes + blank_bytes));
}

// Whether the label line at (16, 414) shows exactly text: its glyphs in
// black, and the form's grey everywhere else from the window's left edge to
// its right one.
bool label_line_is(const Screen& screen, const std::string& text) {
    constexpr int x0 = 16;
    constexpr int y0 = 414;
    constexpr unsigned grey = 0xAAAAAA;
    // One row more above and below the eight of the glyphs, so rows 413 to 422, to catch text
    // drawn slightly out of place.
    for (int y = y0 - 1; y <= y0 + 8; ++y)
        for (int x = 3; x <= 636; ++x) {
            // Integer division rounds towards zero, so the columns just left of the text, x from 9
            // to 15, also give cell 0. The separate test of x against x0 keeps them out of the
            // text.
            const int c = (x - x0) / 8;
            const bool in_text =
                x >= x0 && c < static_cast<int>(text.size()) && y >= y0 && y < y0 + 8;
            // text is indexed only when in_text holds; the order of the two operands keeps c
            // within the string.
            const bool inked = in_text && platform::font_pixel(static_cast<unsigned char>(text[c]),
                                                               (x - x0) % 8, y - y0);
            if (!screen.ink(x, y, inked ? black : grey))
                return false;
        }
    return true;
}

TEST_F(EditorTest, TheFileLabelShowsExactlyTheCurrentName) {
    write_spells(dir / "spells.std", three);
    write_spells(dir / "longer-name.std", {"Long"});
    // The names get longer and then much shorter, so a label that did not clear its old line would
    // show the end of "longer-name.std" behind "b.std". The last Save must go to b.std without
    // asking again.
    const RunResult result = run("snapshot start.png\n" + load_typed("longer-name.std") +
                                 "snapshot loaded.png\n" + save_as_typed("b.std") +
                                 "snapshot saved.png\n"
                                 "choose file_menu Save\n"
                                 "snapshot again.png\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(label_line_is(shot("start.png"), dos_name(dir / "spells.std")));
    EXPECT_TRUE(label_line_is(shot("loaded.png"), dos_name(dir / "longer-name.std")));
    EXPECT_TRUE(label_line_is(shot("saved.png"), dos_name(dir / "b.std")));
    EXPECT_TRUE(label_line_is(shot("again.png"), dos_name(dir / "b.std")));
    // The one record comes from longer-name.std, so Save As wrote the table in memory and not the
    // file the editor started with.
    EXPECT_EQ(read_spells(dir / "b.std").size(), 1u);
}

// A Save As that fails says why and leaves the current file as it was: the
// label keeps its name and the next Save goes to it.
TEST_F(EditorTest, AFailedSaveAsSaysWhyAndKeepsTheCurrentFile) {
    write_spells(dir / "spells.std", three);
    // The folder "nodir" does not exist, and the name is typed with a DOS backslash, so the editor
    // has to split it and turn it into a host path. Enter closes the box, and the plain Save shows
    // which file is current.
    const RunResult result = run(save_as_typed("nodir\\new.std") + "snapshot error.png\n"
                                                                   "key Enter\n"
                                                                   "choose file_menu Save\n"
                                                                   "snapshot after.png\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    const Screen error = shot("error.png");
    EXPECT_TRUE(shows(error, "Save Error", white));
    EXPECT_TRUE(shows(error, "\\nodir\\new.std'!"));
    EXPECT_TRUE(shows(error, "No such file or directory"));
    EXPECT_TRUE(label_line_is(shot("after.png"), dos_name(dir / "spells.std")));
    EXPECT_TRUE(fs::exists(dir / "spells.std.bak")); // the Save went to spells.std
}

// A Save As or a load whose directory and name do not fit a path says so.
TEST_F(EditorTest, ANameTooLongForAPathShowsTheError) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows makes no folder whose path passes its limit of 260 characters, so the "
                    "name cannot be set up";
#else
    fs::path deep = dir;
    // Stops between 3900 and 4100 characters, in parts of 200, which stay below the usual limit of
    // 255 for one name. From a scratch directory of 23 characters, 20 parts of 201 with their
    // slashes give 4043: room for "spells.std.bak" under Linux's 4096, but not for 250 characters
    // more.
    while (deep.string().size() < 3900)
        deep /= std::string(200, 'd');
    fs::create_directories(deep);
    write_spells(deep / "spells.std", three);
    const std::string before = read_file(deep / "spells.std");
    // Short enough to be a valid name by itself, so it is the joined path that is too long.
    const std::string name(250, 'n');
    const struct {
        std::string script;
        const char* title;
    } cases[] = {{save_as_typed(name), "Save Error"}, {load_typed(name), "Load Error"}};
    for (const auto& c : cases) {
        // The editor runs in the deep folder while the script stays in dir. Snapshots and log
        // therefore land in deep, and they are read from there instead of through shot.
        const RunResult result = run(c.script + "snapshot error.png\nkey Enter\n"
                                                "snapshot after.png\nclick next_button\n"
                                                "choose file_menu Save\n",
                                     default_editor(), deep);
        ASSERT_EQ(result.status, 0) << result.errors;
        const Screen error = read_png(deep / "error.png");
        EXPECT_TRUE(shows(error, c.title, white));
        EXPECT_TRUE(shows(error, "File name too long")) << c.title;
        EXPECT_TRUE(shows(error, "nnn'!")) << c.title;
        const Screen after = read_png(deep / "after.png");
        EXPECT_FALSE(shows(after, c.title, white));
        EXPECT_TRUE(shows(after, "Spell   1 of   3")) << c.title;
        EXPECT_NE(read_file(deep / "morvane.log").find("File name too long"), std::string::npos);
    }
    // Only the Saves under the current name reached the file, unchanged.
    EXPECT_TRUE(same_bytes(read_file(deep / "spells.std"), before));
    EXPECT_TRUE(fs::exists(deep / "spells.std.bak"));
#endif
}

// A name longer than the system takes is refused as a too-long path is,
// never saved cut to what fits; one that fits is saved whole.
TEST_F(EditorTest, ANameLongerThanTheSystemTakesIsRefusedNotCut) {
    write_spells(dir / "spells.std", three);
    // 300 characters, above the usual limit of 255 for one name.
    const std::string long_name = std::string(296, 'n') + ".std";
    // The second name has 251 + 4 = 255 characters, exactly at the limit, and is tried in the same
    // run after the refusal. Enter has to close the error box before Save As can be chosen again.
    const RunResult result =
        run(save_as_typed(long_name) + "snapshot error.png\nkey Enter\nsnapshot after.png\n" +
            save_as_typed(std::string(251, 'f') + ".std"));
    ASSERT_EQ(result.status, 0) << result.errors;
    const Screen error = shot("error.png");
    EXPECT_TRUE(shows(error, "Save Error", white));
    EXPECT_TRUE(shows(error, "nnn.std'!"));
    EXPECT_TRUE(shows(error, "File name too long"));
    EXPECT_TRUE(label_line_is(shot("after.png"), dos_name(dir / "spells.std")));
    // Looks for any file starting with the typed letters, since a cut name could have any length.
    // Collecting the names makes a failure print what was created.
    std::vector<std::string> made;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with("nnn"))
            made.push_back(entry.path().filename().string());
    EXPECT_EQ(made, std::vector<std::string>{});
    EXPECT_EQ(read_spells(dir / (std::string(251, 'f') + ".std")).size(), 3u);
}

// Without morvane.rc in the current directory, beside the editor or in the
// data folder beside it, the editor ends with the fatal report naming the file
// and the three places.
TEST_F(EditorTest, AMissingLayoutFileEndsWithTheFatalReport) {
    const fs::path bin = dir / "bin";
    const fs::path work = dir / "work";
    fs::create_directories(bin);
    fs::create_directories(work);
    // Only the executable is copied, so no layout file lies beside it as it does in the build
    // directory. The working directory is a separate folder without one either.
    fs::copy_file(default_editor(), bin / "morvane-script");
    // With spells to load in place, the layout is the one thing the editor lacks.
    write_spells(work / "spells.std", three);
    const RunResult result = run("snapshot never.png\n", bin / "morvane-script", work);
    EXPECT_EQ(result.status, 1) << result.errors;
    EXPECT_NE(result.output.find("Critical Error: Program Terminated"), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("'morvane.rc'"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(work.string()), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("'" + bin.string() + "'"), std::string::npos) << result.output;
    // The data folder is found from the executable's place: one level up from bin, then share and
    // morvane.
    EXPECT_NE(result.output.find("'" + (dir / "share" / "morvane").string() + "'"),
              std::string::npos)
        << result.output;
    // The editor ended before the first script command was carried out.
    EXPECT_FALSE(fs::exists(work / "never.png"));
}

TEST_F(EditorTest, TheDebugWindowClosesOnOkEnterAndEscLeavingTheFormIntact) {
    write_spells(dir / "spells.std", three);
    // The Debug window is at (150, 120); its Ok button at (180, 270) in it.
    const RunResult result = run("choose help_menu About\n"
                                 "key Enter\n"
                                 "snapshot form.png\n"
                                 "choose help_menu Debug\n"
                                 "snapshot debug.png\n"
                                 "key Enter\n"
                                 "snapshot enter.png\n"
                                 "choose help_menu Debug\n"
                                 "key Esc\n"
                                 "snapshot esc.png\n"
                                 "choose help_menu Debug\n"
                                 "click 350 398\n"
                                 "snapshot ok.png\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    const Screen debug = shot("debug.png");
    EXPECT_TRUE(shows(debug, "Morvane Debug", white));
    EXPECT_TRUE(shows(debug, " 0) GENUTIL       v1.0    (19 May 1998     )"));
    EXPECT_TRUE(shows(debug, "13) DBLLIST       v1.0    (20 May 1998     )"));
    const Screen form = shot("form.png");
    // Two snapshots that could not be read compare as equal, so the reference picture must hold
    // pixels before the comparisons mean anything.
    ASSERT_FALSE(form.rgb.empty());
    // Shows that the window really changed the picture; otherwise the three equalities below would
    // hold even if it had never opened.
    EXPECT_NE(debug, form);
    EXPECT_EQ(shot("enter.png"), form);
    EXPECT_EQ(shot("esc.png"), form);
    EXPECT_EQ(shot("ok.png"), form);
}

// A path of UTF-8 text, on every system.
fs::path utf8_path(const std::string& text) {
    // A char8_t string tells the path that its text is UTF-8. A plain string would be read in the
    // system's own encoding, which on Windows need not be UTF-8.
    return fs::path(std::u8string(text.begin(), text.end()));
}

// Names beyond ASCII in the folder and the file: loaded from the command line,
// saved again, and saved under a name typed with accents, each under its real
// UTF-8 name; the label shows the code page 437 form, with '?' for what code
// page 437 lacks. A file of the same form beside it is never touched.
TEST_F(EditorTest, NamesOfEveryAlphabetLoadAndSaveUnderTheirRealNames) {
    // The last two columns are the expected label bytes: 0x94 is ö and 0x82 is é in code page 437.
    // A character it lacks gives one '?' whatever its length in UTF-8, so the four letters of
    // "Моды" give four and the dragon, four bytes long, gives one.
    const struct {
        std::string folder, file, folder_dos, file_dos;
    } cases[] = {
        {"Mods Frösté", "Frösté mod.std", "Mods Fr\x94st\x82", "Fr\x94st\x82 mod.std"},
        {"Ωσ═", "Σα╬.std", "\xEA\xE5\xCD", "\xE4\xE0\xCE.std"},
        {"Моды", "Мод.std", "????", "???.std"},
        {"🐉 den", "🐉.std", "? den", "?.std"},
    };
    const std::string typed = "Frösté copie.std";
    for (const auto& c : cases) {
        const fs::path folder = dir / utf8_path(c.folder);
        fs::create_directory(folder);
        write_spells(dir / "made.std", three);
        fs::rename(dir / "made.std", folder / utf8_path(c.file));
        // A name of the same form that sorts first.
        const fs::path twin = folder / utf8_path("Дом.std");
        if (c.file_dos == "???.std")
            write_spells(twin, {"Twin"});
        {
            // Written here instead of through run, because the editor also gets the spell file as
            // a second argument. The unnamed stream is closed at the end of the statement, so the
            // script is complete on disk before the editor starts.
            std::ofstream(dir / "script.txt") << "snapshot loaded.png\n"
                                                 "choose file_menu Save\n" +
                                                     save_as_typed(typed) + "snapshot saved.png\n";
        }
        const RunResult run =
            run_args({(dir / "script.txt").string(), (folder / utf8_path(c.file)).string()});
        ASSERT_EQ(run.status, 0) << run.errors;
        const std::string dos_folder = dos_name(dir) + "\\" + c.folder_dos + "\\";
        const Screen loaded = shot("loaded.png");
        EXPECT_TRUE(shows(loaded, "Spell   1 of   3")) << c.file;
        EXPECT_TRUE(label_line_is(loaded, dos_folder + c.file_dos)) << c.file;
        // The backup carries the real name with .bak added, which shows that Save used the UTF-8
        // name and not the form on the label.
        EXPECT_TRUE(fs::exists(folder / utf8_path(c.file + ".bak"))) << c.file;
        EXPECT_TRUE(label_line_is(shot("saved.png"), dos_folder + "Fr\x94st\x82 copie.std"))
            << c.file;
        // Three records under the real typed name: Save As wrote the loaded table there and did
        // not turn the accents into their code page 437 bytes.
        EXPECT_EQ(read_spells(folder / utf8_path(typed)).size(), 3u) << c.file;
        if (c.file_dos == "???.std") {
            EXPECT_EQ(read_spells(twin).size(), 1u);
            EXPECT_FALSE(fs::exists(folder / utf8_path("Дом.std.bak")));
        }
    }
}

} // namespace
} // namespace editor_test
