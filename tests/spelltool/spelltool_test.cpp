/*
 * Runs spelltool's commands and checks what each gives back: the status, the text on both streams
 * and the files left in a scratch directory. Most tests write records with file_of(), call the
 * tool inside the test process through run(), and read the outcome with read_all() and decode().
 * The statuses are 0 for EXIT_SAME, 1 for EXIT_FOUND (differences, conflicts, findings or a
 * partial record) and 2 for EXIT_BAD. Where a real process matters, as for pipes, endless input or
 * the exit status itself, shell() starts the built executable. Many messages are compared word for
 * word, so a new wording in the tool needs the same change here, and steps within a test often
 * build on files left by earlier ones.
 */
#include "spelltool/spelltool.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/stat.h>
#if !defined(_WIN32)
#include <sys/wait.h>
#endif
#include <vector>

#include "spelltool/fieldtext.h"
#include "spelltool/spellcheck.h"
#include "spelltool/spelltext.h"
#include "spelltool_fixture.h"

namespace {

using namespace tool_test;

// Adds sample records and a way to put them on disk to the scratch directory of ToolTest. The
// directory is new for each test, so tests can share file names without meeting each other's
// files.
class SpelltoolCommand : public ToolTest {
protected:
    // Three records: named effects, an unknown one, empty slots.
    std::vector<SPELLS_STD_RECORD> three() {
        // Many expected texts below rest on these values: costs 9, 14 and 12, elements Fire, Cold
        // and Fire, and an effect 2/0 that has no name. All three leave index at 0, which check
        // reports as duplicates.
        return {spell("Ember Dart", 0, 2, 9, effect(4, 0, {0, 0, 0}, {0, 0, 0}, {2, 6, 1, 2, 1})),
                spell("Frost Veil", 1, 0, 14, empty_effect(), effect(8, 1, {6, 2, 1})),
                spell("Fire Dart", 0, 2, 12, effect(2, 0), effect(4, 0), effect(7, 3))};
    }

    // Returns the full path, ready to be a command argument. A second call with the same name in
    // one test replaces the first file, so two files at once need two names.
    std::string file_of(const std::vector<SPELLS_STD_RECORD>& records,
                        const std::string& name = "spells.std") {
        write_all(path(name), encode(records));
        return path(name).string();
    }
};

TEST_F(SpelltoolCommand, ListShowsOneLinePerRecord) {
    const Result result = run({"list", file_of(three())});
    EXPECT_EQ(result.status, spelltool::EXIT_SAME);
    // Empty slots are left out: Frost Veil has its effect in slot 2 and still shows just "Resist
    // Cold". An effect without a name is shown by its codes, type before subtype, as in "Unknown
    // (2/0)".
    EXPECT_EQ(result.out,
              "  1  Ember Dart                Fire    Target: Range       9  Damage Health\n"
              "  2  Frost Veil                Cold    Caster             14  Resist Cold\n"
              "  3  Fire Dart                 Fire    Target: Range      12  Unknown (2/0), "
              "Damage Health, Drain Agility\n");
    EXPECT_EQ(result.err, "");
}

TEST_F(SpelltoolCommand, ShowGivesEveryField) {
    std::vector<SPELLS_STD_RECORD> records = three();
    // Fields that carry no meaning for the tool get values that would show a wrong width or byte
    // order: 0x1234 must come out as 1234, and 0xCAFE0001 as the third of the long values. The
    // negative cost shows that the field is signed.
    records[2].extra_word1 = 0x1234;
    records[2].extra_long[2] = 0xCAFE0001;
    records[2].extra_byte = 0x7F;
    records[2].cost = -5;
    const Result result = run({"show", file_of(records), "3"});
    EXPECT_EQ(result.status, spelltool::EXIT_SAME);
    // The name appears twice: as text up to its terminator, and as all 25 stored bytes, so that
    // bytes hidden after the terminator can be seen. Numbers of the extra fields are hexadecimal
    // with leading zeros, the others decimal.
    EXPECT_EQ(result.out, "Record 3 of 3\n"
                          "name         'Fire Dart'\n"
                          "element      0 Fire\n"
                          "target       2 Target: Range\n"
                          "cost         -5\n"
                          "icon         0\n"
                          "index        0\n"
                          "effect 1     Unknown (type 2, subtype 0)\n"
                          "  duration   0 0 0\n"
                          "  chance     0 0 0\n"
                          "  magnitude  0 0 0 0 0\n"
                          "effect 2     Damage Health (type 4, subtype 0)\n"
                          "  duration   0 0 0\n"
                          "  chance     0 0 0\n"
                          "  magnitude  0 0 0 0 0\n"
                          "effect 3     Drain Agility (type 7, subtype 3)\n"
                          "  duration   0 0 0\n"
                          "  chance     0 0 0\n"
                          "  magnitude  0 0 0 0 0\n"
                          "name bytes   46 69 72 65 20 44 61 72 74 00 00 00 00 00 00 00 00 00 00 "
                          "00 00 00 00 00 00\n"
                          "extra_word1  1234\n"
                          "extra_word2  0000\n"
                          "extra_word3  0000\n"
                          "extra_long   00000000 00000000 CAFE0001\n"
                          "extra_byte   7F\n");
}

// Equal files give no text at all, not even a note that they are equal; a script has to go by the
// status.
TEST_F(SpelltoolCommand, DiffOfAFileWithItselfIsEmpty) {
    const std::string file = file_of(three());
    const Result result = run({"diff", file, file});
    EXPECT_EQ(result.status, spelltool::EXIT_SAME);
    EXPECT_EQ(result.out, "");
}

TEST_F(SpelltoolCommand, DiffNamesRecordsAndFields) {
    std::vector<SPELLS_STD_RECORD> before = three();
    std::vector<SPELLS_STD_RECORD> after = before;
    after[2].cost = 15;
    // Only the subtype changes, from 4/0 to 4/1, but the diff reports the effect as one change and
    // by name, Damage Health to Damage Stamina.
    after[2].effects[1] = effect(4, 1);
    after.push_back(spell("Ice Lance", 1, 2, 20));
    const std::string a = file_of(before, "a.std");
    const std::string b = file_of(after, "b.std");

    Result result = run({"diff", a, b});
    EXPECT_EQ(result.status, spelltool::EXIT_FOUND);
    EXPECT_EQ(result.out,
              "record 3 'Fire Dart': cost 12 -> 15; effect 2 Damage Health -> Damage Stamina\n"
              "record 4 'Ice Lance': added\n");

    // With the files swapped, each old value trades places with its new one and the added record
    // becomes a removed one.
    result = run({"diff", b, a});
    EXPECT_EQ(result.status, spelltool::EXIT_FOUND);
    EXPECT_EQ(result.out,
              "record 3 'Fire Dart': cost 15 -> 12; effect 2 Damage Stamina -> Damage Health\n"
              "record 4 'Ice Lance': removed\n");
}

TEST_F(SpelltoolCommand, DiffAfterOneEditedFieldNamesExactlyThatField) {
    // The seed is fixed and the output of std::mt19937 is set by the C++ standard, so these
    // records, odd names included, are the same on every run.
    const Bytes bytes = random_records(5, 4242);
    const std::string a = path("a.std").string();
    write_all(a, bytes);
    const auto records = decode(bytes);
    struct Edit {
        // Counted from the start of the 89-byte record. Offset 15, for example, is the second
        // duration byte of effect 1.
        int offset;
        // The blank at the end keeps a longer field name with the same beginning from matching.
        std::string field;
    };
    // One byte of record 4 changed at a time.
    const Edit edits[] = {{6, "element "},
                          {8, "cost "},
                          {15, "effect 1 duration2 "},
                          {45, "effect 3 magnitude4 "},
                          {72, "icon "},
                          {77, "extra_long1 "},
                          {88, "extra_byte "}};
    for (const Edit& edit : edits) {
        Bytes changed = bytes;
        // Index 3 is record 4, so the element is at byte 3 * 89 + 6 = 273 of the file. Flipping a
        // bit with XOR changes the byte whatever its random value is; setting it to a constant
        // might not.
        changed[3 * spell_record_size + static_cast<std::size_t>(edit.offset)] ^= 0x10;
        const std::string b = path("b.std").string();
        write_all(b, changed);
        const Result result = run({"diff", a, b});
        EXPECT_EQ(result.status, spelltool::EXIT_FOUND);
        // Random names hold bytes outside ASCII, so the expected name goes through the tool's own
        // conversion to UTF-8 before it is compared with the output.
        const std::string head =
            "record 4 '" + spelltool::name_utf8(spelltool::name_text(records[3])) + "': ";
        ASSERT_EQ(result.out.rfind(head + edit.field, 0), 0u) << result.out;
        // Several changed fields of a record are joined by ';' and each record has its own line,
        // so no ';' and a single line break mean that exactly one field was reported.
        EXPECT_EQ(result.out.find(';'), std::string::npos) << result.out;
        EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << result.out;
    }
}

TEST_F(SpelltoolCommand, DiffByNameByPositionAndAsJson) {
    const std::vector<SPELLS_STD_RECORD> before = three();
    const std::string a = file_of(before, "a.std");
    // The second file lacks the first record, so the remaining two move up by one. That is what
    // tells the two ways of pairing records apart.
    const std::string b = file_of({before[1], before[2]}, "b.std");
    Result result = run({"diff", a, b});
    EXPECT_EQ(result.status, spelltool::EXIT_FOUND);
    EXPECT_EQ(result.out, "record 1 'Ember Dart': removed\n");
    // By position, Ember Dart is now compared with Frost Veil and differs in its name, and record
    // 3 has no partner left. By name the same files gave one removed record.
    result = run({"diff", a, b, "--by-position"});
    EXPECT_EQ(result.status, spelltool::EXIT_FOUND);
    EXPECT_EQ(result.out.rfind("record 1 'Ember Dart': name 'Ember Dart' -> 'Frost Veil'; ", 0), 0u)
        << result.out;
    EXPECT_NE(result.out.find("record 3 'Fire Dart': removed\n"), std::string::npos);
    result = run({"diff", a, b, "--format", "json"});
    EXPECT_EQ(result.status, spelltool::EXIT_FOUND);
    const auto document = nlohmann::json::parse(result.out);
    EXPECT_EQ(document["records"][0]["change"], "removed");
    EXPECT_EQ(document["records"][0]["name"], "Ember Dart");
    // --format=json in one word must work like the two words above. Equal files still give a
    // document in JSON, with equal set to true, where the text form prints nothing.
    result = run({"diff", a, a, "--format=json"});
    EXPECT_EQ(result.status, spelltool::EXIT_SAME);
    EXPECT_EQ(nlohmann::json::parse(result.out)["equal"], true);
    // csv is a format of export but not of diff, so the list of formats belongs to each command.
    result = run({"diff", a, b, "--format", "csv"});
    EXPECT_EQ(result.status, spelltool::EXIT_BAD);
    EXPECT_EQ(result.err, "spelltool diff: unknown format 'csv'; text or json\n"
                          "Try 'spelltool diff --help'.\n");
}

TEST_F(SpelltoolCommand, MergeWritesAllOrNothing) {
    // Writes through encode_file rather than encode(), since named() gives a SPELL_FILE, which has
    // a tail beside its records.
    const auto write = [&](const spelltool::SPELL_FILE& file, const std::string& name) {
        write_all(path(name), spelltool::encode_file(file));
        return path(name).string();
    };
    // Costs are 10 unless given. Ours raises Ember to 11 and adds Ice; theirs drops Frost and
    // raises Adder to 12. No record is changed on both sides, so the merge takes all four changes:
    // Ember=11, Adder=12, Ice=10, with Frost gone.
    const std::string base = write(named({"Ember", "Frost", "Adder"}), "base.std");
    const std::string ours = write(named({"Ember=11", "Frost", "Adder", "Ice"}), "ours.std");
    const std::string theirs = write(named({"Ember", "Adder=12"}), "theirs.std");
    const std::string out = path("out.std").string();
    // The output exists beforehand and is no spell file; its old bytes must turn up in the .bak
    // whatever they were.
    write_all(out, "old");
    Result result = run({"merge", base, ours, theirs, "-o", out});
    ASSERT_EQ(result.status, spelltool::EXIT_SAME) << result.err;
    EXPECT_EQ(result.out, "Wrote 3 records to " + out + "\n");
    EXPECT_EQ(result.err, "");
    spelltool::SPELL_FILE merged;
    spelltool::decode_file(read_all(out), merged);
    EXPECT_EQ(names_of(merged), (std::vector<std::string>{"Ember=11", "Adder=12", "Ice=10"}));
    EXPECT_EQ(read_all(out + ".bak"), "old");

    // A conflict: listed, nothing written, status 1; --prefer settles it.
    const std::string other = write(named({"Ember=13", "Frost", "Adder"}), "other.std");
    const Bytes before = read_all(out);
    // Both sides now change the cost of Ember from 10, to 11 and to 13, and neither can win by
    // itself. The conflict goes to standard output as a result, the summary to standard error.
    result = run({"merge", base, ours, other, "-o", out});
    EXPECT_EQ(result.status, spelltool::EXIT_FOUND);
    EXPECT_EQ(result.out,
              "conflict: record 1 'Ember', field 'cost': base 10, ours 11, theirs 13\n");
    EXPECT_EQ(result.err, "spelltool merge: 1 conflict; nothing written (--prefer ours or "
                          "--prefer theirs settles them)\n");
    EXPECT_EQ(read_all(out), before);
    // The settled conflict is still listed, with the side that was taken. Four records come out
    // this time because other.std kept Frost and ours added Ice.
    result = run({"merge", base, ours, other, "-o", out, "--prefer", "theirs"});
    EXPECT_EQ(result.status, spelltool::EXIT_SAME);
    EXPECT_EQ(result.out, "conflict: record 1 'Ember', field 'cost': base 10, ours 11, theirs 13 "
                          "(took theirs)\nWrote 4 records to " +
                              out + " (1 conflict settled for theirs)\n");
    // merged still holds the first merge, whose Ember cost 11, so 13 in front also shows that
    // decoding replaced the earlier records.
    spelltool::decode_file(read_all(out), merged);
    EXPECT_EQ(names_of(merged)[0], "Ember=13");

    // More than 200 records after the merge: status 2, nothing written.
    std::vector<std::string> many;
    for (int i = 0; i < 150; ++i) {
        many.push_back("Mote " + std::to_string(i));
    }
    // Each side has 180 records and is a valid file by itself. Only the merge goes over the limit:
    // 150 common ones, 30 of ours and 30 of theirs make 210.
    std::vector<std::string> more_ours = many;
    std::vector<std::string> more_theirs = many;
    for (int i = 0; i < 30; ++i) {
        more_ours.push_back("Ours " + std::to_string(i));
        more_theirs.push_back("Theirs " + std::to_string(i));
    }
    const std::string big_out = path("big.std").string();
    result = run({"merge", write(named(many), "m.std"), write(named(more_ours), "mo.std"),
                  write(named(more_theirs), "mt.std"), "-o", big_out});
    EXPECT_EQ(result.status, spelltool::EXIT_BAD);
    EXPECT_EQ(result.err, "spelltool merge: the merge gives 210 records, more than the 200 a "
                          "spell file holds; nothing written\n");
    EXPECT_FALSE(fs::exists(big_out));

    // Mistakes in the command line, told apart from bad files by the closing hint to --help. The
    // second row has just two files before -o, so the third one is what is missing.
    for (const auto& [args, message] :
         std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"merge", base, ours, theirs}, "no spell file to write: give it with -o OUT"},
             {{"merge", base, ours, "-o", out}, "missing argument"},
             {{"merge", base, ours, theirs, "-o", out, "--prefer", "mine"},
              "--prefer takes ours or theirs, not 'mine'"},
             {{"merge", base, ours, theirs, "-o", out, "--format", "json"},
              "no option '--format' here"}}) {
        result = run(args);
        EXPECT_EQ(result.status, spelltool::EXIT_BAD) << message;
        EXPECT_EQ(result.err, "spelltool merge: " + message + "\nTry 'spelltool merge --help'.\n");
    }
}

TEST_F(SpelltoolCommand, SetWritesTheFileOrNothing) {
    const std::string file = path("spells.std").string();
    // Four bytes after the last whole record; set has to carry them over unchanged into whatever
    // it writes.
    const Bytes old = encode(three()) + "tail";
    write_all(file, old);
    // --dry-run: the changes, and nothing written.
    Result result = run({"set", file, "--where", "element=Fire", "cost*=1.5", "--dry-run"});
    EXPECT_EQ(result.status, spelltool::EXIT_SAME) << result.err;
    // The filter takes records 1 and 3. 9 * 1.5 is 13.5 and becomes 14; 12 * 1.5 is 18 exactly.
    EXPECT_EQ(result.out, "record 1 'Ember Dart': cost 9 -> 14\n"
                          "record 3 'Fire Dart': cost 12 -> 18\n"
                          "2 of 3 records would change; nothing written (--dry-run)\n");
    EXPECT_EQ(read_all(file), old);
    EXPECT_FALSE(fs::exists(file + ".bak"));

    // -o: another file, FILE as it was.
    const std::string out = path("out.std").string();
    // --where=element=Fire has two equals signs: the first ends the option's name, the second
    // belongs to the condition.
    result = run({"set", file, "--where=element=Fire", "cost*=1.5", "-o", out});
    EXPECT_EQ(result.status, spelltool::EXIT_SAME) << result.err;
    // The record lines come before the summary and are the same as in the dry run, so the
    // comparison starts at "Changed".
    EXPECT_EQ(result.out.substr(result.out.rfind("Changed")),
              "Changed 2 of 3 records; wrote " + out + "\n");
    EXPECT_EQ(read_all(file), old);
    std::vector<SPELLS_STD_RECORD> expected = three();
    expected[0].cost = 14;
    expected[2].cost = 18;
    EXPECT_EQ(read_all(out), encode(expected) + "tail");

    // FILE itself, the old one kept as .bak.
    result = run({"set", file, "--where", "name=frost veil", "icon=4"});
    EXPECT_EQ(result.status, spelltool::EXIT_SAME) << result.err;
    // The filter was written as "frost veil" and the record is called "Frost Veil": names are
    // matched without regard to case.
    EXPECT_EQ(result.out,
              "record 2 'Frost Veil': icon 0 -> 4\nChanged 1 of 3 records; wrote " + file + "\n");
    expected = three();
    expected[1].icon = 4;
    EXPECT_EQ(read_all(file), encode(expected) + "tail");
    // The backup holds the file as it was before this command, tail included; the runs with
    // --dry-run and -o had left it untouched.
    EXPECT_EQ(read_all(file + ".bak"), old);

    // Nothing to change: FILE left alone.
    result = run({"set", file, "--where", "element=Shock", "icon=4"});
    EXPECT_EQ(result.status, spelltool::EXIT_SAME);
    // A filter that matches no record is not an error. The status is EXIT_SAME, but the message
    // says that no file was written.
    EXPECT_EQ(result.out, "No record changed; nothing written\n");

    // A result out of range: every record named, nothing written.
    const Bytes now = read_all(file);
    // 9 * 3000 = 27000 still fits into 16 bits, 14 * 3000 and 12 * 3000 do not. Record 1 must not
    // be saved on its own: one value out of range stops the whole command.
    result = run({"set", file, "cost*=3000"});
    EXPECT_EQ(result.status, spelltool::EXIT_BAD);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "spelltool set: " + file +
                  ": record 2 'Frost Veil', field 'cost': 14 * 3000 = 42000 is out of range for "
                  "a 16-bit value (-32768..32767)\n"
                  "spelltool set: " +
                  file +
                  ": record 3 'Fire Dart', field 'cost': 12 * 3000 = 36000 is out of range for "
                  "a 16-bit value (-32768..32767)\n"
                  "spelltool set: " +
                  file + ": 2 errors; nothing written\n");
    EXPECT_EQ(read_all(file), now);

    // Found in the arguments themselves, so these messages name the argument and not the file, and
    // end with the hint to --help. Frost is refused because the element is called Cold.
    for (const auto& [args, message] :
         std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"set", file}, "missing argument"},
             {{"set", file, "element=Frost"},
              "element=Frost: unknown element \"Frost\" (one of Fire, Cold, Poison, Shock, "
              "Magic, or a code 0..255)"},
             {{"set", file, "--where", "cost>3", "icon=1"},
              "--where cost>3: expected FIELD=VALUE"}}) {
        result = run(args);
        EXPECT_EQ(result.status, spelltool::EXIT_BAD) << message;
        EXPECT_EQ(result.err, "spelltool set: " + message + "\nTry 'spelltool set --help'.\n");
    }
    EXPECT_EQ(read_all(file), now);
}

// Each number field takes its one range, and only that, from set (=, += and -=) and from
// import (CSV and JSON); a value past it is refused with the range and nothing is written.
TEST_F(SpelltoolCommand, EveryNumberFieldIsRefusedPastItsRange) {
    struct Case {
        // The name that set takes and the CSV header uses; error messages use it for JSON input
        // too.
        const char* column;
        const char* json; // where the value stands in the JSON export
        long low;
        long high;
        const char* range;
    };
    // Covers the three kinds of range: unsigned byte, signed byte and 16-bit value. The effect
    // fields are spread over the three slots and over first, middle and last places, so that an
    // offset that is wrong by one shows up.
    const Case cases[] = {
        {"element", "/0/element", 0, 255, "a byte (0..255)"},
        {"target", "/0/target", 0, 255, "a byte (0..255)"},
        {"cost", "/0/cost", -32768, 32767, "a 16-bit value (-32768..32767)"},
        {"icon", "/0/icon", -128, 127, "a signed byte (-128..127)"},
        {"index", "/0/index", -128, 127, "a signed byte (-128..127)"},
        {"e1_type", "/0/effects/0/type", -128, 127, "a signed byte (-128..127)"},
        {"e2_subtype", "/0/effects/1/subtype", -128, 127, "a signed byte (-128..127)"},
        {"e3_duration3", "/0/effects/2/duration/2", 0, 255, "a byte (0..255)"},
        {"e1_chance2", "/0/effects/0/chance/1", 0, 255, "a byte (0..255)"},
        {"e2_magnitude5", "/0/effects/1/magnitude/4", 0, 255, "a byte (0..255)"},
    };
    // All three slots hold a named effect, so each row of the table edits a slot in use.
    const std::vector<SPELLS_STD_RECORD> mote = {
        spell("Mote", 1, 0, 7, effect(4, 0, {1, 2, 3}), effect(8, 1), effect(7, 3))};
    const std::string file = path("spells.std").string();
    const std::string head = "spelltool set: " + file + ": record 1 'Mote', field '";
    for (const Case& c : cases) {
        const std::string name = c.column;
        // The previous column left its lowest value in the file and a .bak beside it. Both are
        // reset, or the check for a missing .bak below would see the old one.
        write_all(file, encode(mote));
        fs::remove(file + ".bak");
        // Runs one assignment that must fail, and checks the status, the empty output, the range
        // in the message and that the file kept its bytes.
        const auto refused = [&](const std::string& assignment, const std::string& message) {
            const Bytes before = read_all(file);
            const Result result = run({"set", file, assignment});
            EXPECT_EQ(result.status, spelltool::EXIT_BAD) << assignment;
            EXPECT_EQ(result.out, "") << assignment;
            EXPECT_NE(result.err.find(message + " is out of range for " + c.range),
                      std::string::npos)
                << assignment << ": " << result.err;
            EXPECT_EQ(read_all(file), before) << assignment;
        };
        const std::string above = std::to_string(c.high + 1);
        const std::string below = std::to_string(c.low - 1);
        // For element this is "element=256: 256 is out of range for a byte (0..255)", then the
        // same with -1. The value is bad whatever the file holds, so the message names no file or
        // record.
        refused(name + "=" + above, "spelltool set: " + name + "=" + above + ": " + above);
        refused(name + "=" + below, "spelltool set: " + name + "=" + below + ": " + below);
        EXPECT_FALSE(fs::exists(file + ".bak")) << name;

        // The ends are taken; one step past either is refused.
        for (const long end : {c.high, c.low}) {
            // The high end is written first and the low end last. The two relative assignments
            // after this loop count on the file holding the low value.
            const std::string value = std::to_string(end);
            const Result result = run({"set", file, name + "=" + value});
            EXPECT_EQ(result.status, spelltool::EXIT_SAME) << name << "=" << value << result.err;
            const std::vector<SPELLS_STD_RECORD> now = decode(read_all(file));
            ASSERT_EQ(now.size(), 1u);
            // Reads the value back from the saved bytes through the tool's column table, so one
            // line serves fields of any width and sign.
            EXPECT_EQ(spelltool::field_number(*spelltool::column_by_name(name), now[0]), end)
                << name;
        }
        // Starting from the low end, a step of 1 goes just below the range: 0 - 1 = -1 for
        // element, -32768 - 1 = -32769 for cost. This depends on the stored value, so the message
        // now gives file, record and sum.
        refused(name + "-=1", head + name + "': " + std::to_string(c.low) + " - 1 = " + below);
        // Adding the size of the range to the low end lands one past the high end: 0 + 256 = 256
        // for a byte, -32768 + 65536 = 32768 for cost.
        refused(name + "+=" + std::to_string(c.high - c.low + 1),
                head + name + "': " + std::to_string(c.low) + " + " +
                    std::to_string(c.high - c.low + 1) + " = " + above);

        // import: the value past either end in the CSV cell and the JSON value.
        const std::string target = path("imported.std").string();
        const std::string in_csv = path("in.csv").string();
        const std::string in_json = path("in.json").string();
        for (const std::string& value : {above, below}) {
            std::string csv = spelltool::export_csv(mote.data(), 1);
            // Skips the header line; at then walks along the first data row.
            const std::size_t row = csv.find('\n') + 1;
            std::size_t at = row;
            // Moves past one comma for each column before the wanted one, leaving at on the first
            // character of its cell. Counting commas works as long as no cell of the row contains
            // one, so the name and the effects of mote must not.
            for (const std::string& column : spelltool::csv_columns()) {
                if (column == name) {
                    break;
                }
                at = csv.find(',', at) + 1;
            }
            // The cell ends at a comma or, in the last column, at the line break; both are left in
            // place.
            csv.replace(at, csv.find_first_of(",\r\n", at) - at, value);
            write_all(in_csv, csv);
            nlohmann::json json = nlohmann::json::parse(spelltool::export_json(mote.data(), 1));
            // The pointer replaces the value inside the parsed document. std::stol keeps it a
            // number; a string would be refused for its type and not for its range.
            json[nlohmann::json::json_pointer(c.json)] = std::stol(value);
            write_all(in_json, json.dump());
            for (const std::string& in : {in_csv, in_json}) {
                const Result result = run({"import", in, "-o", target});
                EXPECT_EQ(result.status, spelltool::EXIT_BAD) << in << " " << name << "=" << value;
                // Both formats must give the same field name and range, though the value stands in
                // a cell in one and deep inside an object in the other.
                EXPECT_NE(result.err.find("field '" + name + "': " + value +
                                          " is out of range for " + c.range),
                          std::string::npos)
                    << result.err;
                // Since no import in the whole table may succeed, the target must still be missing
                // after the last column.
                EXPECT_FALSE(fs::exists(target)) << in << " " << name << "=" << value;
            }
        }
    }
}

TEST_F(SpelltoolCommand, CheckCommandStatusSummaryAndJson) {
    // The smallest clean file: element 4 is the last valid one and a cost of 1 the lowest that is
    // accepted.
    Result result = run({"check", file_of({spell("Mote", 4, 0, 1)})});
    EXPECT_EQ(result.status, spelltool::EXIT_SAME);
    EXPECT_EQ(result.out, path("spells.std").string() + ": clean, 1 record\n");

    // Three faults in two records: element 5, cost 0, and index 0 in both. The shared index is
    // reported at the second record, which names the first.
    const std::string bad = file_of({spell("Mote", 5, 0, 1), spell("Wisp", 4, 0, 0)}, "bad.std");
    result = run({"check", bad});
    EXPECT_EQ(result.status, spelltool::EXIT_FOUND);
    EXPECT_EQ(result.out, bad + ": record 1 'Mote', field 'element': element 5 is outside 0..4\n" +
                              bad +
                              ": record 2 'Wisp', field 'cost': a cost of 0; a spell costs 1 "
                              "or more\n" +
                              bad +
                              ": record 2 'Wisp', field 'index': index 0 is also the index "
                              "of record 1 'Mote'\n" +
                              bad + ": 3 findings in 2 records\n");

    // Three extra bytes make a partial record and so a fourth finding.
    write_all(bad, read_all(bad) + "xyz");
    result = run({"check", bad, "--format", "json"});
    EXPECT_EQ(result.status, spelltool::EXIT_FOUND);
    const auto document = nlohmann::json::parse(result.out);
    EXPECT_EQ(document["file"], bad);
    EXPECT_EQ(document["records"], 2);
    EXPECT_EQ(document["clean"], false);
    ASSERT_EQ(document["findings"].size(), 4u);
    EXPECT_EQ(document["findings"][0],
              nlohmann::json::parse(R"({"record": 1, "name": "Mote", "field": "element",
                                        "message": "element 5 is outside 0..4"})"));
    // The partial record belongs to the file and not to one of its records, so its record is null
    // in JSON.
    EXPECT_EQ(document["findings"][3]["record"], nullptr);
    EXPECT_EQ(document["findings"][3]["message"],
              "not a whole number of records: a partial record of 3 bytes after record 2, which "
              "the game ignores");
    result = run({"check", file_of({spell("Mote", 4, 0, 1)}), "--format=json"});
    EXPECT_EQ(result.status, spelltool::EXIT_SAME);
    EXPECT_EQ(nlohmann::json::parse(result.out)["clean"], true);
}

TEST_F(SpelltoolCommand, ExportAndImportThroughFiles) {
    // Random bytes fill every field, so the round trip also covers codes without a name, names
    // that are not ASCII and bytes after a name's terminator. What a text format failed to carry
    // would show in the comparison below.
    const Bytes bytes = random_records(30, 99);
    const std::string std_file = path("in.std").string();
    write_all(std_file, bytes + "xyz"); // a partial record after the last whole one is kept
    for (const char* format : {"json", "csv"}) {
        const std::string text = path(std::string("out.") + format).string();
        Result result = run({"export", std_file, "--format", format, "-o", text});
        ASSERT_EQ(result.status, spelltool::EXIT_SAME) << result.err;
        EXPECT_EQ(result.out, "");
        const std::string rebuilt = path(std::string("rebuilt-") + format + ".std").string();
        result = run({"import", text, "-o", rebuilt});
        ASSERT_EQ(result.status, spelltool::EXIT_SAME) << result.err;
        // The partial record is named in the message because it is written too: the three bytes
        // "xyz" pass through the text and return at the end of the file.
        EXPECT_EQ(result.out,
                  "Wrote 30 records and a partial record of 3 bytes to " + rebuilt + "\n");
        EXPECT_EQ(read_all(rebuilt), bytes + "xyz");
    }
    // Without -o the text goes to standard output.
    for (const auto& args :
         {std::vector<std::string>{"export", std_file, "--format=csv"},
          std::vector<std::string>{"export", std_file, "-o", "-", "--format", "csv"}}) {
        const Result shown = run(args);
        EXPECT_EQ(shown.status, spelltool::EXIT_SAME);
        // out.csv comes from the loop above, so this also shows that standard output and a file
        // get the same bytes.
        EXPECT_EQ(shown.out, read_all(path("out.csv")));
    }
    // A lone "-" means standard output; taken as a name it would have left a file called "-" in
    // the working directory.
    EXPECT_FALSE(fs::exists("-"));
}

TEST_F(SpelltoolCommand, ImportKeepsTheOldFileAsBak) {
    const std::string target = file_of(three(), "game.std");
    const Bytes old = read_all(target);
    const std::string json = path("new.json").string();
    const std::vector<SPELLS_STD_RECORD> fresh = {spell("Lantern Mote", 4, 0, 4)};
    write_all(json, spelltool::export_json(fresh.data(), 1));
    const Result result = run({"import", json, "-o", target, "--format", "json"});
    ASSERT_EQ(result.status, spelltool::EXIT_SAME) << result.err;
    // The new file has one record where the old one had three; equality shows that nothing of the
    // longer file is left behind it.
    EXPECT_EQ(read_all(target), encode(fresh));
    EXPECT_EQ(read_all(target + ".bak"), old);
}

// Runs each faulty text twice, once onto an existing file and once onto a name not yet in use. The
// first must keep its bytes, the second must not appear, and neither may get a .bak.
TEST_F(SpelltoolCommand, BadImportWritesNothing) {
    const Bytes old = encode(three());
    const std::vector<SPELLS_STD_RECORD> good = {spell("Ember Dart", 0, 2, 9)};
    const std::string good_json = spelltool::export_json(good.data(), 1);
    struct Case {
        const char* label;
        std::string text;
        std::vector<std::string> extra;
        std::string error;
    };
    const Case cases[] = {
        {"malformed json", "[{\"name\": ", {}, "line 1, column 11: syntax error"},
        {"csv missing column", "record,name\n1,x\n", {}, "line 1: missing column 'element'"},
        {"unknown effect name",
         [&] {
             // The lambda edits a copy, so good_json stays intact for the later rows. find() hits
             // the first "<nothing>", the effect of slot 1, which is why the error names
             // e1_effect.
             std::string t = good_json;
             return t.replace(t.find("<nothing>"), 9, "Sparkles");
         }(),
         {},
         "record 1 'Ember Dart', field 'e1_effect': unknown effect name \"Sparkles\""},
        {"out of range",
         [&] {
             std::string t = good_json;
             // The 9 is the length of the text "cost": 9 with its quotes and blank; that it equals
             // the cost is chance.
             return t.replace(t.find("\"cost\": 9"), 9, "\"cost\": 99999");
         }(),
         {},
         "field 'cost': 99999 is out of range"},
        {"201 records",
         spelltool::export_csv(std::vector<SPELLS_STD_RECORD>(201, good[0]).data(), 201),
         {},
         "line 202, record 201: more than 200 records"},
        {"json read as csv",
         good_json,
         {"--format", "csv"},
         "line 3: quote inside an unquoted cell"},
    };
    for (const Case& c : cases) {
        // The extension .txt says nothing about the format, so import has to judge by the text
        // unless --format decides, as in the last row.
        const std::string in = path("in.txt").string();
        write_all(in, c.text);
        for (const bool exists : {true, false}) {
            const std::string target = path(exists ? "old.std" : "none.std").string();
            if (exists) {
                write_all(target, old);
            }
            std::vector<std::string> args = {"import", in, "-o", target};
            args.insert(args.end(), c.extra.begin(), c.extra.end());
            const Result result = run(args);
            EXPECT_EQ(result.status, spelltool::EXIT_BAD) << c.label;
            // rfind with position 0 tests for a prefix: the message has to begin with the command
            // and the name of the input.
            EXPECT_EQ(result.err.rfind("spelltool import: " + in + ": ", 0), 0u) << result.err;
            EXPECT_NE(result.err.find(c.error), std::string::npos) << c.label << ": " << result.err;
            EXPECT_NE(result.err.find("; nothing written"), std::string::npos) << result.err;
            EXPECT_EQ(result.out, "");
            if (exists) {
                EXPECT_EQ(read_all(target), old) << c.label;
            } else {
                EXPECT_FALSE(fs::exists(target)) << c.label;
            }
            EXPECT_FALSE(fs::exists(target + ".bak")) << c.label;
        }
    }
}

TEST_F(SpelltoolCommand, ImportListsEveryErrorAndWritesNothing) {
    std::vector<SPELLS_STD_RECORD> records(60, spell("Mote", 0, 0, 1));
    std::string csv = spelltool::export_csv(records.data(), 60);
    // Both texts are 11 characters long, so the rows keep their length. After a replacement the
    // place no longer matches, and the next search from the same position goes on to the following
    // row.
    for (std::size_t at = 0; (at = csv.find(",Mote,Fire,", at)) != std::string::npos;) {
        csv.replace(at, 11, ",Mote,Wind,");
    }
    const std::string in = path("mod.csv").string();
    write_all(in, csv);
    const std::string target = path("mod.std").string();
    const Result result = run({"import", in, "-o", target});
    EXPECT_EQ(result.status, spelltool::EXIT_BAD);
    EXPECT_EQ(result.out, "");
    const std::string head = "spelltool import: " + in + ": ";
    EXPECT_EQ(result.err.rfind(head + "line 2, column 3 (C), record 1 'Mote', field 'element': "
                                      "unknown element \"Wind\"",
                               0),
              0u)
        << result.err;
    // The first 50 errors are written out. Record 50 is the last one named, and the remaining 10
    // are only counted.
    EXPECT_NE(result.err.find(head + "line 51, column 3 (C), record 50 'Mote'"), std::string::npos);
    EXPECT_EQ(result.err.find("record 51 "), std::string::npos);
    EXPECT_NE(
        result.err.find(head + "and 10 more errors\n" + head + "60 errors; nothing written\n"),
        std::string::npos)
        << result.err;
    // 50 errors, the line for the 10 others and the line with the total make 52.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 52);
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(SpelltoolCommand, OutputNamesAreTakenAsTheyAre) {
#if defined(_WIN32)
    GTEST_SKIP() << "names that differ only in case name one file on Windows";
#endif
    // A file whose name differs only in case is another file, never written over.
    const std::string upper = path("MOD.STD").string();
    write_all(upper, encode(three()));
    const std::string json = path("mod.json").string();
    const std::vector<SPELLS_STD_RECORD> fresh = {spell("Lantern Mote", 4, 0, 4)};
    write_all(json, spelltool::export_json(fresh.data(), 1));
    // mod.std differs from the existing MOD.STD only in case. It must become a second file and
    // leave the three records of the first alone.
    Result result = run({"import", json, "-o", path("mod.std").string()});
    ASSERT_EQ(result.status, spelltool::EXIT_SAME) << result.err;
    EXPECT_EQ(read_all(path("mod.std")), encode(fresh));
    EXPECT_EQ(read_all(upper), encode(three()));
    // Now the other way round: mod.JSON must not land on mod.json, which is compared with its old
    // text below.
    result = run({"export", upper, "-o", path("mod.JSON").string()});
    ASSERT_EQ(result.status, spelltool::EXIT_SAME) << result.err;
    EXPECT_EQ(read_all(json), spelltool::export_json(fresh.data(), 1));
    // And a name is read as it is: mod.STD is not MOD.STD.
    result = run({"list", path("mod.STD").string()});
    EXPECT_EQ(result.status, spelltool::EXIT_BAD);
    EXPECT_NE(result.err.find("No such file or directory"), std::string::npos) << result.err;
}

// A partial record does not stop the reading commands: the whole records are shown as usual, the
// warning goes to standard error, and the status becomes EXIT_FOUND instead of EXIT_SAME.
TEST_F(SpelltoolCommand, ListAndShowWarnOfAPartialRecord) {
    const std::string file = path("partial.std").string();
    write_all(file, encode(three()) + "abcde");
    const std::string warning = file + ": not a whole number of records: 5 bytes of a partial "
                                       "record after record 3, which the game ignores\n";
    Result result = run({"list", file});
    EXPECT_EQ(result.status, spelltool::EXIT_FOUND);
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 3);
    EXPECT_EQ(result.err, "spelltool list: " + warning);
    result = run({"show", file, "2"});
    EXPECT_EQ(result.status, spelltool::EXIT_FOUND);
    EXPECT_EQ(result.out.rfind("Record 2 of 3\n", 0), 0u);
    EXPECT_EQ(result.err, "spelltool show: " + warning);
    // 200 records and a partial one are read; more is refused.
    write_all(file, encode(std::vector<SPELLS_STD_RECORD>(200, three()[0])) + Bytes(88, 'x'));
    // 88 bytes are one short of a record, the largest possible rest. It does not count towards the
    // limit of 200, whereas a 201st whole record does.
    EXPECT_EQ(run({"list", file}).status, spelltool::EXIT_FOUND);
    write_all(file, encode(std::vector<SPELLS_STD_RECORD>(201, three()[0])));
    EXPECT_EQ(run({"list", file}).status, spelltool::EXIT_BAD);
}

TEST_F(SpelltoolCommand, UnreadableInputAndBadUsageEndWithStatus2) {
    const std::string file = file_of(three());
    const std::string missing = path("missing.std").string();
    write_all(path("big.std"), encode(std::vector<SPELLS_STD_RECORD>(201, three()[0])));
    struct Case {
        std::vector<std::string> args;
        // Looked for anywhere in the error text, so a row can give just the telling part and leave
        // out the usage lines that follow.
        std::string err;
    };
    // Mistakes in usage and files that cannot be read share one status. An option given twice is
    // refused even with the same value, and -o and --output count as one option. With no arguments
    // at all the usage text is printed, but as an error and on standard error.
    const Case cases[] = {
        {{}, "Usage: spelltool COMMAND"},
        {{"frobnicate"}, "spelltool: unknown command 'frobnicate'\nTry 'spelltool --help'.\n"},
        {{"list"}, "spelltool list: missing argument\nTry 'spelltool list --help'.\n"},
        {{"list", file, file}, "spelltool list: too many arguments\n"},
        {{"list", file, "--format", "csv"}, "spelltool list: no option '--format' here\n"},
        {{"list", file, "--colour"},
         "spelltool list: unknown option '--colour'\nUsage: spelltool list FILE\n"},
        {{"--colour"}, "spelltool: unknown option '--colour'\nUsage: spelltool COMMAND"},
        {{"export", file, "-o"}, "spelltool export: option '-o' needs a value\n"},
        {{"export", file, "--format", "xml"}, "spelltool export: unknown format 'xml'\n"},
        {{"import", file},
         "spelltool import: no spell file to write: give it with -o FILE, or check the input "
         "with --check\n"},
        {{"import", file, "--check", "-o", file},
         "spelltool import: --check writes nothing: leave out -o\n"},
        {{"export", file, "-o", "a.json", "-o", "b.json"},
         "spelltool export: option '-o' given twice; give it once\n"},
        {{"export", file, "--output=a.json", "-o", "b.json"},
         "spelltool export: option '-o' given twice; give it once\n"},
        {{"export", file, "--format", "csv", "--format=json"},
         "spelltool export: option '--format' given twice; give it once\n"},
        {{"merge", file, file, file, "-o", "a.std", "--prefer", "ours", "--prefer", "ours"},
         "spelltool merge: option '--prefer' given twice; give it once\n"},
        {{"check", file, "--check"}, "spelltool check: no option '--check' here\n"},
        {{"show", file, "x"}, "spelltool show: 'x' is not a record number\n"},
        {{"show", file, "4"},
         "spelltool show: " + file + ": no record 4; the file holds 3 records\n"},
        {{"list", missing},
         "spelltool list: " + missing + ": Failed to open file! (No such file or directory)\n"},
        {{"check", missing},
         "spelltool check: " + missing + ": Failed to open file! (No such file or directory)\n"},
        {{"diff", file, missing},
         "spelltool diff: " + missing + ": Failed to open file! (No such file or directory)\n"},
        {{"list", path("big.std").string()},
         "spelltool list: " + path("big.std").string() +
             ": Error: Spell data file contains too many spells to load! (more than 200 "
             "records)\n"},
        {{"import", missing, "-o", file},
         "spelltool import: " + missing + ": cannot open the file (No such file or directory)\n"},
        {{"export", file, "-o", path("no-dir/out.json").string()},
         "spelltool export: " + path("no-dir/out.json").string() + ": Failed to open file!"},
    };
    for (const Case& c : cases) {
        const Result result = run(c.args);
        std::string line;
        for (const std::string& arg : c.args) {
            line += arg + " ";
        }
        EXPECT_EQ(result.status, spelltool::EXIT_BAD) << line;
        EXPECT_NE(result.err.find(c.err), std::string::npos) << line << "\n" << result.err;
        // Whatever goes wrong, standard output stays empty, so a script that reads it does not
        // take an error message for data.
        EXPECT_EQ(result.out, "") << line;
    }
}

#if !defined(_WIN32)
// The executable itself: exit statuses as a shell sees them.
int shell(const std::string& command) {
    // std::system gives a wait status, not the exit status, so it has to be unpacked. A command
    // ended by a signal has no exit status and gives -1, which matches none of the expected
    // values.
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

TEST_F(SpelltoolCommand, WhatIsNotARegularFileIsRefusedAtOnce) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no FIFOs (the refusal of devices and folders is tested with the "
                    "platform layer)";
#else
    const std::string file = file_of(three());
    // Read, the FIFO would wait for a writer for ever.
    const std::string fifo = path("pipe.std").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = path("folder.std").string();
    fs::create_directory(folder);
    const std::string out = path("out.std").string();
    struct Source {
        std::string name;
        const char* reason;
    };
    // /dev/zero can be opened at once but has no end, so a command that started reading it would
    // not come back. A folder is refused with a reason of its own.
    for (const Source& source :
         {Source{fifo, "Not a regular file"}, Source{"/dev/zero", "Not a regular file"},
          Source{folder, "Is a directory"}}) {
        const std::string& in = source.name;
        const std::string opened = in + ": Failed to open file! (" + source.reason + ")\n";
        // The five commands that read spell files share one wording. import reads text and says
        // "cannot open the file" instead, though the reason in brackets is the same.
        const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
            {{"list", in}, "spelltool list: " + opened},
            {{"show", in, "1"}, "spelltool show: " + opened},
            {{"export", in, "-o", out}, "spelltool export: " + opened},
            {{"diff", file, in}, "spelltool diff: " + opened},
            {{"check", in}, "spelltool check: " + opened},
            {{"import", in, "-o", out},
             "spelltool import: " + in + ": cannot open the file (" + source.reason + ")\n"},
        };
        for (const auto& [args, message] : cases) {
            const Result result = run(args);
            EXPECT_EQ(result.status, spelltool::EXIT_BAD) << args[0] << " " << in;
            EXPECT_EQ(result.err, message);
            EXPECT_EQ(result.out, "");
        }
    }
    // export and import were both given this output; a refused input must not leave even an empty
    // file.
    EXPECT_FALSE(fs::exists(out));
#endif
}

TEST_F(SpelltoolCommand, ExportTakesTheFormatOfItsOutputsExtension) {
    const std::string file = file_of(three());
    const std::string json = run({"export", file}).out;
    const std::string csv = run({"export", file, "--format", "csv"}).out;
    // Makes sure that the two reference texts really are JSON and CSV; if both came out in one
    // format, the table below would prove nothing.
    ASSERT_EQ(json.front(), '[');
    ASSERT_EQ(csv.rfind("record,name,", 0), 0u);
    struct Case {
        const char* out;                // written with -o
        std::vector<std::string> other; // the other options
        // Points at one of the two local strings above instead of copying the text into each row.
        const std::string* text;
    };
    // The extension counts in any case of letters, other extensions give JSON, and a file called
    // just "csv" has no extension. --format wins over the extension in both directions.
    const Case cases[] = {
        {"mod.csv", {}, &csv},
        {"MOD.CSV", {}, &csv},
        {"mod.json", {}, &json},
        {"mod.txt", {}, &json},
        {"csv", {}, &json},
        {"mod.csv", {"--format", "json"}, &json},
        {"mod.json", {"--format=csv"}, &csv},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"export", file, "-o", path(c.out).string()};
        args.insert(args.end(), c.other.begin(), c.other.end());
        const Result result = run(args);
        EXPECT_EQ(result.status, spelltool::EXIT_SAME) << c.out << result.err;
        EXPECT_EQ(read_all(path(c.out)), *c.text) << c.out;
    }
    // -o - is standard output, in JSON unless --format says otherwise.
    EXPECT_EQ(run({"export", file, "-o", "-"}).out, json);
    EXPECT_EQ(run({"export", file, "-o", "-", "--format", "csv"}).out, csv);
}

// With --check an import reads and judges the text as usual but needs no output name.
TEST_F(SpelltoolCommand, ImportCheckReadsAndWritesNothing) {
    const std::string file = file_of(three());
    write_all(path("in.csv"), run({"export", file, "--format", "csv"}).out);
    Result result = run({"import", path("in.csv").string(), "--check"});
    EXPECT_EQ(result.status, spelltool::EXIT_SAME) << result.err;
    EXPECT_EQ(result.out,
              path("in.csv").string() + ": 3 records, no errors; nothing written (--check)\n");
    EXPECT_EQ(result.err, "");
    // A fourth row with an unknown element and just three cells, added to a text that was accepted
    // a moment ago, so the new row alone causes the failure.
    write_all(path("bad.csv"), read_all(path("in.csv")) + "4,Mote,Wind\n");
    result = run({"import", path("bad.csv").string(), "--check"});
    EXPECT_EQ(result.status, spelltool::EXIT_BAD);
    EXPECT_NE(result.err.find("nothing written"), std::string::npos) << result.err;
    // The loop below would pass without testing a thing if the directory were empty.
    EXPECT_EQ(fs::directory_iterator(dir) == fs::directory_iterator(), false);
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // The three names are the files this test wrote itself. Any other name would be something
        // an import with --check left behind, such as an output or a backup.
        EXPECT_TRUE(name == "spells.std" || name == "in.csv" || name == "bad.csv") << name;
    }
}

TEST_F(SpelltoolCommand, ADeviceOrAPipeAsOutputIsRefusedWithWhatToUse) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no /dev/null or FIFOs";
#else
    const std::string file = file_of(three());
    write_all(path("in.csv"), run({"export", file, "--format", "csv"}).out);
    const std::string in = path("in.csv").string();
    const std::string fifo = path("pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& out : {std::string("/dev/null"), fifo}) {
        // The first half of the message is common to the four writing commands. The second half
        // differs, since each points to its own way of doing what a device is often used for.
        const std::string refused = out + ": a device or a pipe, not a file to write; ";
        const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
            {{"export", file, "-o", out},
             "spelltool export: " + refused + "for standard output use -o -\n"},
            {{"import", in, "-o", out},
             "spelltool import: " + refused + "to check the input without writing use --check\n"},
            {{"merge", file, file, file, "-o", out},
             "spelltool merge: " + refused + "give the spell file to write\n"},
            {{"set", file, "cost=5", "-o", out},
             "spelltool set: " + refused + "to see the changes without writing use --dry-run\n"},
        };
        // Nobody reads the FIFO, so opening it for writing in the usual way would block. Getting
        // an answer at all shows that it was recognised first.
        for (const auto& [args, message] : cases) {
            const Result result = run(args);
            EXPECT_EQ(result.status, spelltool::EXIT_BAD) << args[0] << " " << out;
            EXPECT_EQ(result.err, message);
            EXPECT_EQ(result.out, "");
        }
    }
    // Standard output as a pipe, by its device name.
    const std::string status = path("status").string();
    // The status of a pipeline is that of its last command, here cat, so the 0 says nothing about
    // spelltool. Its own status is written to a file inside the braces and read from there.
    EXPECT_EQ(shell("{ " + std::string(SPELLTOOL_EXE) + " export '" + file +
                    "' -o /dev/stdout 2>/dev/null; echo $? >'" + status + "'; } | cat >/dev/null"),
              0);
    EXPECT_EQ(read_all(status), "2\n");
#endif
}

TEST_F(SpelltoolCommand, ImportsReadAtMostTheirCap) {
#if defined(_WIN32)
    GTEST_SKIP() << "the endless input of /dev/zero through a POSIX shell has no Windows form";
#else
    const std::string out = path("out.std").string();
    const std::string exe = SPELLTOOL_EXE;
    const std::string err = path("err.txt").string();
    // Standard input without an end stops at the cap, and nothing is written.
    EXPECT_EQ(shell(exe + " import - -o '" + out + "' </dev/zero 2>'" + err + "'"), 2);
    // The message says "standard input" where a file's name would stand. That the command ends at
    // all shows that the size is checked while reading, since this input has no end.
    EXPECT_EQ(read_all(err), "spelltool import: standard input: larger than 16 MiB, more than an "
                             "import reads\n");
    EXPECT_FALSE(fs::exists(out));

    // A text of exactly the cap is read; one byte more is refused.
    const std::vector<SPELLS_STD_RECORD> records = three();
    std::string text = spelltool::export_csv(records.data(), 3);
    // Fills the text up with line breaks to exactly 16 MiB. Empty lines after the last row are not
    // records, so the import must still give the same three.
    text.resize(spelltool::import_limit, '\n');
    const std::string in = path("in.csv").string();
    write_all(in, text);
    Result result = run({"import", in, "-o", out});
    EXPECT_EQ(result.status, spelltool::EXIT_SAME) << result.err;
    EXPECT_EQ(read_all(out), encode(records));
    write_all(in, text + "\n");
    result = run({"import", in, "-o", out});
    EXPECT_EQ(result.status, spelltool::EXIT_BAD);
    EXPECT_EQ(result.err,
              "spelltool import: " + in + ": larger than 16 MiB, more than an import reads\n");
    // The refused import had the same output name; the file from the accepted one must still be
    // there.
    EXPECT_EQ(read_all(out), encode(records));
#endif
}

TEST_F(SpelltoolCommand, CheckPastTwoHundredRecordsCountsTheRestByTheSize) {
    // Record 250 has an element no game knows, but it lies past what is read.
    std::vector<SPELLS_STD_RECORD> records;
    for (int i = 0; i < 250; ++i) {
        records.push_back(spell("Mote", 4, 0, 1));
        // Gives each record an index of its own, from -128 to 121, so no duplicates are reported
        // and the expected findings stay at two.
        records.back().index = static_cast<signed char>(i - 128);
    }
    records[249].element = 9;
    const std::string file = path("many.std").string();
    write_all(file, encode(records) + "xy");
    const Result result = run({"check", file});
    EXPECT_EQ(result.status, spelltool::EXIT_FOUND);
    // Both findings come from the size: 250 * 89 + 2 = 22252 bytes are 250 whole records and 2
    // bytes. Element 9 of record 250 is not mentioned.
    EXPECT_EQ(result.out, file +
                              ": not a whole number of records: a partial record of 2 bytes after "
                              "record 250, which the game ignores\n" +
                              file + ": 250 records, more than the 200 the editor loads\n" + file +
                              ": 2 findings in 250 records\n");

    // The same from the bytes: the first 200 records are looked at, the size counts them all.
    const Bytes bytes = encode(records);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto texts = [](const std::vector<spelltool::FINDING>& findings) {
        std::vector<std::string> list;
        for (const spelltool::FINDING& finding : findings) {
            list.push_back(spelltool::finding_text(finding));
        }
        return list;
    };
    // The second argument is the number of bytes at hand, the third the size of the whole file.
    // 22250 + 5 bytes give record 250 and a rest of 5, though only 200 records and one byte were
    // handed over.
    EXPECT_EQ(texts(spelltool::check_bytes(data, 200 * 89 + 1, bytes.size() + 5)),
              (std::vector<std::string>{"not a whole number of records: a partial record of 5 "
                                        "bytes after record 250, which the game ignores",
                                        "250 records, more than the 200 the editor loads"}));
    // The size is now a whole number of records, so there is no partial record to report, and all
    // the bytes are at hand, those of record 250 included.
    EXPECT_EQ(spelltool::check_bytes(data, bytes.size(), bytes.size()).size(), 2u);
}

// A stream whose every write fails, as on a full disk.
class FullStream : public std::streambuf {
protected:
    // The stream has no buffer of its own, so each character ends up here. Returning eof makes the
    // ostream set its bad state, which is how the tool can notice.
    int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST_F(SpelltoolCommand, OutputThatCannotBeWrittenEndsWithStatus2) {
#if defined(_WIN32)
    GTEST_SKIP() << "/dev/full has no Windows form";
#else
    const std::string a = file_of(three(), "a.std");
    std::vector<SPELLS_STD_RECORD> changed = three();
    // One changed field gives diff something to print. For equal files it prints nothing, and then
    // no write could fail.
    changed[0].icon = 5;
    const std::string b = file_of(changed, "b.std");
    const std::vector<std::vector<std::string>> commands = {
        {"list", a}, {"show", a, "1"}, {"export", a}, {"diff", a, b}, {"check", a}, {"--help"}};
    for (const auto& args : commands) {
        FullStream full;
        std::ostream out(&full);
        std::ostringstream err;
        // Calls the tool directly because run() of the fixture collects the output in string
        // streams, which do not fail. EXIT_BAD has to win over a command's usual status: diff and
        // check would otherwise return EXIT_FOUND here.
        EXPECT_EQ(spelltool::run(args, out, err), spelltool::EXIT_BAD) << args[0];
        EXPECT_EQ(err.str(),
                  (args[0] == "--help" ? std::string("spelltool --help") : "spelltool " + args[0]) +
                      ": cannot write the output\n");
    }
    // The same with a real process, where output may wait in a buffer and fail only when it is
    // flushed; the executable must notice this before it chooses its exit status.
    EXPECT_EQ(shell(std::string(SPELLTOOL_EXE) + " list '" + a + "' >/dev/full 2>/dev/null"), 2);
#endif
}

TEST_F(SpelltoolCommand, HelpForTheToolAndEachCommand) {
    Result result = run({"--help"});
    EXPECT_EQ(result.status, spelltool::EXIT_SAME);
    const Result version = run({"--version"});
    EXPECT_EQ(version.status, spelltool::EXIT_SAME);
    EXPECT_EQ(version.out, "spelltool (morvane) 1.0\n");
    for (const char* command : {"list", "show", "export", "import", "diff", "check"}) {
        // The blanks around the name make sure that the command has an entry of its own in the
        // list and is not just part of another word.
        EXPECT_NE(result.out.find(std::string("  ") + command + " "), std::string::npos) << command;
        const Result own = run({command, "--help"});
        EXPECT_EQ(own.status, spelltool::EXIT_SAME) << command;
        EXPECT_EQ(own.out.rfind(std::string("Usage: spelltool ") + command + " ", 0), 0u)
            << own.out;
        // "help list" and "list --help" must print the same text.
        EXPECT_EQ(run({"help", command}).out, own.out);
    }
}

TEST_F(SpelltoolCommand, HelpOfHelp) {
    const Result all = run({"--help"});
    // Asking for help on help gives the general text. help has no page of its own, and a second
    // --help is not an error.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"help", "--help"}, {"help", "-h"}, {"--help", "--help"}}) {
        const Result result = run(args);
        EXPECT_EQ(result.status, spelltool::EXIT_SAME) << args[0] << " " << args[1];
        EXPECT_EQ(result.out, all.out);
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(SpelltoolCommand, HelpForMergeAndSet) {
    const Result all = run({"--help"});
    // The same checks as for the other commands above, without the comparison with "help COMMAND".
    for (const char* command : {"merge", "set"}) {
        EXPECT_NE(all.out.find(std::string("  ") + command + " "), std::string::npos) << command;
        const Result own = run({command, "--help"});
        EXPECT_EQ(own.status, spelltool::EXIT_SAME) << command;
        EXPECT_EQ(own.out.rfind(std::string("Usage: spelltool ") + command + " ", 0), 0u)
            << own.out;
    }
}

TEST_F(SpelltoolCommand, ExecutableExitStatuses) {
#if defined(_WIN32)
    GTEST_SKIP() << "it runs the commands through a POSIX shell; scripts/check-windows checks the "
                    "statuses of spelltool.exe";
#else
    const std::string exe = SPELLTOOL_EXE;
    const std::string a = file_of(three(), "a.std");
    std::vector<SPELLS_STD_RECORD> changed = three();
    changed[0].icon = 5;
    const std::string b = file_of(changed, "b.std");
    // Only the exit status counts here, so both streams are thrown away.
    const std::string quiet = " >/dev/null 2>&1";
    EXPECT_EQ(shell(exe + " --help" + quiet), 0);
    EXPECT_EQ(shell(exe + quiet), 2);
    EXPECT_EQ(shell(exe + " diff '" + a + "' '" + a + "'" + quiet), 0);
    EXPECT_EQ(shell(exe + " diff '" + a + "' '" + b + "'" + quiet), 1);
    // The four results that follow each other here are 0 for a clean file, 1 for findings (the
    // records of three() share index 0) and 2 for a file that is missing.
    EXPECT_EQ(shell(exe + " check '" + file_of({spell("Mote", 4, 0, 1)}, "c.std") + "'" + quiet),
              0);
    EXPECT_EQ(shell(exe + " check '" + a + "'" + quiet), 1);
    EXPECT_EQ(shell(exe + " list '" + path("missing.std").string() + "'" + quiet), 2);
    // A round trip through a pipe: export to standard output, import from standard input.
    const std::string rebuilt = path("piped.std").string();
    // The CSV comes without a name or --format on the import side, so the format has to be seen
    // from the text. The 0 is the status of import, the last command of the pipeline; the
    // comparison of the two files vouches for export.
    EXPECT_EQ(shell(exe + " export '" + b + "' --format csv | " + exe + " import - -o '" + rebuilt +
                    "'" + quiet),
              0);
    EXPECT_EQ(read_all(rebuilt), read_all(b));
#endif
}

} // namespace
