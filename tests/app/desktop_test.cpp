// The editor as a desktop user expects it, end to end through morvane-script:
// the form without spells, Save As and its names, the window's title, Find
// and the status line, long paths, the ranges of number fields, codes past
// the lists, the recovery file of unstored edits and the About box.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "morvane_version.h"

namespace editor_test {
namespace {

const std::vector<std::string> three = {"Alpha", "Beta", "Gamma"};

constexpr unsigned face = 0xAAAAAA; // the window's light grey

// Opens the file dialog with the command and types name in place of the one
// proposed (the name field at 24, 24 in the dialog at 100, 50).
std::string dialog_typed(const std::string& command, const std::string& name) {
    std::string script = command + "\nclick 196 80\nkey End\n";
    for (int i = 0; i < 16; ++i)
        script += "key Backspace\n";
    return script + "type " + name + "\nkey Enter\n";
}

std::string save_as_typed(const std::string& name) {
    return dialog_typed("choose file_menu Save As", name);
}

std::string load_typed(const std::string& name) {
    return dialog_typed("click load_button", name);
}

// Replaces the text of a form field with text.
std::string retype(const std::string& field, const std::string& text) {
    std::string script = "click " + field + "\nkey End\n";
    for (int i = 0; i < 26; ++i)
        script += "key Backspace\n";
    return script + "type " + text + "\n";
}

// Leaves without saving whatever is left.
const std::string leave = "choose file_menu Exit\nkey Tab\nkey Enter\n";

// Whether the rows above y of two screens are the same.
bool same_above(const Screen& a, const Screen& b, int y) {
    if (a.width != b.width || a.width == 0)
        return false;
    const std::size_t bytes = static_cast<std::size_t>(a.width) * 3 * static_cast<std::size_t>(y);
    return std::equal(a.rgb.begin(), a.rgb.begin() + static_cast<std::ptrdiff_t>(bytes),
                      b.rgb.begin());
}

class DesktopTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        write_spells(dir / "spells.std", three);
    }
    // Runs the script with the editor opening file at start.
    RunResult run_on(const std::string& script, const fs::path& file) {
        std::ofstream(dir / "script.txt") << script;
        return run_args({(dir / "script.txt").string(), file.string()});
    }
    // The titles the window was given, in order, from the log.
    std::vector<std::string> titles() {
        std::vector<std::string> found;
        std::istringstream log(read_file(dir / "morvane.log"));
        const std::string mark = " - Window title: ";
        for (std::string line; std::getline(log, line);)
            if (const auto at = line.find(mark); at != std::string::npos)
                found.push_back(line.substr(at + mark.size()));
        return found;
    }
};

// Loading a file without spells leaves the same blank, greyed form as starting
// on it: nothing of the spell shown before, and no field that takes a key.
TEST_F(DesktopTest, AnEmptyFileLeavesABlankFormThatTakesNoInput) {
    write_spells(dir / "empty.std", {});
    ASSERT_EQ(run("snapshot fresh.png\n").status, 0);
    ASSERT_EQ(run_on("snapshot started.png\n", dir / "empty.std").status, 0);
    const RunResult result =
        run("click next_button\n" + load_typed("empty.std") + "snapshot loaded.png\n" +
            retype("cost", "77") + "type 5\nsnapshot typed.png\nkey Ctrl+S\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    const Screen started = shot("started.png");
    const Screen loaded = shot("loaded.png");
    ASSERT_EQ(started.width, 640);
    // The buttons below y 440 show which was used last.
    EXPECT_TRUE(same_above(loaded, started, 440))
        << "the form after the load differs from the one at start";
    EXPECT_TRUE(same_above(shot("typed.png"), started, 440)) << "a key changed the blank form";
    EXPECT_TRUE(shows(loaded, "Spell   0 of   0"));
    EXPECT_FALSE(shows(loaded, "Beta"));
    // Greyed: the cost field shows the window's face where it is white with a spell.
    EXPECT_TRUE(loaded.ink(360, 45, face));
    EXPECT_TRUE(shot("fresh.png").ink(360, 45, white));
    EXPECT_EQ(read_file(dir / "empty.std"), "");
}

TEST_F(DesktopTest, SaveAsAsksBeforeReplacingAnotherFile) {
    write_spells(dir / "other.std", {"Other"});
    const std::string other = read_file(dir / "other.std");
    const std::string mine = read_file(dir / "spells.std");
    struct CASE {
        const char* what;
        std::string script;
        bool replaced;
    };
    const CASE cases[] = {
        {"Yes replaces it", save_as_typed("other.std") + "snapshot asked.png\nkey Enter\n", true},
        {"No goes back to the dialog",
         save_as_typed("other.std") + "key Tab\nkey Enter\nsnapshot back.png\nkey Esc\n", false},
        {"Esc is No", save_as_typed("other.std") + "key Esc\nkey Esc\n", false},
    };
    for (const CASE& c : cases) {
        write_spells(dir / "other.std", {"Other"});
        const RunResult result = run(c.script + leave);
        ASSERT_EQ(result.status, 0) << c.what << result.errors;
        EXPECT_EQ(read_file(dir / "other.std"), c.replaced ? mine : other) << c.what;
    }
    EXPECT_TRUE(shows(shot("asked.png"), "other.std exists. Replace it?"));
    const Screen back = shot("back.png");
    EXPECT_TRUE(shows(back, "Save Spells", white));
    EXPECT_TRUE(shows(back, "other.std"));
    EXPECT_FALSE(shows(back, "Replace it?"));

    // Onto the file it was loaded from, or a new one: no question.
    const RunResult same = run(retype("spell_name", "Mine") + save_as_typed("spells.std") +
                               "snapshot same.png\n" + save_as_typed("new.std") + leave);
    ASSERT_EQ(same.status, 0) << same.errors;
    EXPECT_FALSE(shows(shot("same.png"), "Replace it?"));
    EXPECT_EQ(read_spells(dir / "spells.std").at(0).name, std::string("Mine"));
    EXPECT_EQ(read_spells(dir / "new.std").at(0).name, std::string("Mine"));
}

TEST_F(DesktopTest, ANameWithoutADotGetsStdUnderTheSpellFilter) {
    // "All Files" is the second row of the filter list, open below it.
    const std::string all_files = "click 306 245\ndblclick 180 271\n";
    struct CASE {
        std::string script;
        const char* written;
    };
    const CASE cases[] = {
        {save_as_typed("mods"), "mods.std"},
        {save_as_typed("mods.v2"), "mods.v2"},
        {"choose file_menu Save As\n" + all_files +
             "click 196 80\nkey End\nkey Backspace\nkey Backspace\nkey Backspace\nkey "
             "Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey "
             "Backspace\nkey Backspace\ntype plain\nkey Enter\n",
         "plain"},
    };
    for (const CASE& c : cases) {
        const RunResult result = run(c.script + leave);
        ASSERT_EQ(result.status, 0) << c.written << result.errors;
        EXPECT_EQ(read_spells(dir / c.written).size(), 3u) << c.written;
    }
    EXPECT_FALSE(fs::exists(dir / "mods"));
    EXPECT_FALSE(fs::exists(dir / "plain.std"));
}

// Load takes a name without a dot as Save would write it, when only that
// file is there; a file of the name as typed comes first.
TEST_F(DesktopTest, LoadFindsTheStdFileOfANameWithoutADot) {
    write_spells(dir / "mod.std", {"Modded", "Two"});
    write_spells(dir / "both.std", {"WithStd"});
    write_spells(dir / "both", {"AsTyped"});
    struct CASE {
        const char* typed;
        const char* shown;
    };
    const CASE cases[] = {{"mod", "Modded"}, {"both", "AsTyped"}};
    for (const CASE& c : cases) {
        const RunResult result = run(load_typed(c.typed) + "snapshot loaded.png\n" + leave);
        ASSERT_EQ(result.status, 0) << c.typed << result.errors;
        const Screen loaded = shot("loaded.png");
        EXPECT_TRUE(shows(loaded, c.shown)) << c.typed;
        EXPECT_FALSE(shows(loaded, "Could not load")) << c.typed;
    }
}

// The title names the file the next Save writes, with " *" while the table
// differs from it.
TEST_F(DesktopTest, TheWindowTitleFollowsTheFileAndItsChanges) {
    write_spells(dir / "long name with spaces.std", {"One", "Two"});
    const RunResult result =
        run(retype("spell_name", "Edited") + "key PgUp\n" + save_as_typed("saved.std") +
            load_typed("long name with spaces.std") + retype("cost", "5") +
            save_as_typed("nofolder\\x.std") + "key Enter\nkey Ctrl+Z\nkey Ctrl+Z\n" + leave);
    ASSERT_EQ(result.status, 0) << result.errors;
    const std::vector<std::string> expected = {
        "Morvane - spells.std",
        "Morvane - spells.std *",
        "Morvane - saved.std",
        "Morvane - long name with spaces.std",
        "Morvane - long name with spaces.std *", // kept after the failed Save As
        "Morvane - long name with spaces.std",   // undone to the file
    };
    EXPECT_EQ(titles(), expected);
}

TEST_F(DesktopTest, FindSeesTheShownSpellsEdits) {
    const std::string renamed = retype("spell_name", "Fr\xC3\xB6st\xC3\xA9 Lance");
    const RunResult result =
        run(renamed + "key Ctrl+F\ntype lance\nsnapshot found.png\nkey Esc\n" + "key PgUp\n" +
            retype("spell_name", "Beta Lance") + "key F3\nsnapshot next.png\n" + leave);
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(shows(shot("found.png"), "  1 Fr\x94st\x82 Lance", white)); // the row chosen
    // F3 from spell 2 finds it first: its unstored name matches, then spell 1.
    EXPECT_TRUE(shows(shot("next.png"), "Spell 1 matches \"lance\" - F3 finds the next"));
}

TEST_F(DesktopTest, TheStatusLineTellsTheLastOutcomeAndListsItsWarnings) {
    const RunResult result =
        run(save_as_typed("nofolder\\x.std") + "key Enter\nsnapshot failed.png\n" +
            retype("spell_dur11", "300") + retype("spell_chance11", "999") + retype("cost", "abc") +
            "key PgUp\nsnapshot warned.png\nclick 40 304\n"
            "snapshot listed.png\nkey Enter\nsnapshot closed.png\n" +
            "click spell_name\ntype \xE2\x82\xAC\nsnapshot refused.png\ntype x\n"
            "snapshot typed.png\n" +
            leave);
    ASSERT_EQ(result.status, 0) << result.errors;
    const Screen failed = shot("failed.png");
    EXPECT_TRUE(shows(failed, "Could not save "));
    EXPECT_FALSE(shows(failed, "Loaded 3 spells"));
    const std::string first = "Duration 1 of Effect 1: 300 does not fit 0..255; stored 44";
    EXPECT_TRUE(shows(shot("warned.png"), first + " (and 2 more)"));
    const Screen listed = shot("listed.png");
    EXPECT_TRUE(shows(listed, "Warnings", white));
    EXPECT_TRUE(shows(listed, first));
    EXPECT_TRUE(shows(listed, "Chance 1 of Effect 1: 999 does not fit 0..255; stored 231"));
    EXPECT_TRUE(shows(listed, "Cost: abc is not a number; stored 0"));
    EXPECT_FALSE(shows(shot("closed.png"), "Warnings", white));
    const std::string refused = "U+20AC cannot be typed";
    EXPECT_TRUE(shows(shot("refused.png"), refused));
    EXPECT_FALSE(shows(shot("typed.png"), refused));
    const std::string log = read_file(dir / "morvane.log");
    for (const std::string& warning :
         {first, std::string("Cost: abc is not a number; stored 0"), refused})
        EXPECT_NE(log.find("Warning: " + warning), std::string::npos) << warning;
}

// A path too long for the status and file lines shows its end after "...",
// and nothing is drawn past the window's right edge.
TEST_F(DesktopTest, LongPathsShowTheirEnd) {
    fs::path deep = dir;
    for (int i = 0; i < 4; ++i)
        deep /= "a_rather_long_folder_name_" + std::to_string(i);
    fs::create_directories(deep);
    write_spells(deep / "spells.std", three);
    const RunResult result = run_on("snapshot long.png\n", deep / "spells.std");
    ASSERT_EQ(result.status, 0) << result.errors;
    const Screen screen = shot("long.png");
    EXPECT_TRUE(shows(screen, "Loaded 3 spells from ..."));
    EXPECT_TRUE(shows(screen, "a_rather_long_folder_name_3\\spells.std"));
    // The file line at y 415 and the status line at y 301: no ink between the
    // last whole character's room and the window's border at x 639.
    for (const int top : {301, 415})
        for (int y = top; y < top + 8; ++y)
            for (int x = 632; x < 639; ++x)
                EXPECT_FALSE(screen.ink(x, y, black)) << x << ", " << y;
}

// A question about a file whose name is too long for the screen still asks
// it whole, the name shown by its end.
TEST_F(DesktopTest, QuestionsNamingALongFileShowTheWholeQuestion) {
    const std::string name =
        "a_very_long_file_name_for_a_mod_of_the_spells_with_many_words_in_it_2027.std";
    write_spells(dir / name, {"Other"});
    const std::string other = read_file(dir / name);
    const RunResult result =
        run(save_as_typed(name) + "snapshot replace.png\nkey Esc\nkey Esc\n" + load_typed(name) +
            retype("cost", "5") + "choose file_menu Exit\nsnapshot save.png\nkey Esc\n" + leave);
    ASSERT_EQ(result.status, 0) << result.errors;
    const std::string end = "..." + name.substr(name.size() - 45);
    EXPECT_TRUE(shows(shot("replace.png"), end + " exists. Replace it?"));
    EXPECT_TRUE(shows(shot("save.png"), "Save changes to " + end + "?"));
    EXPECT_EQ(read_file(dir / name), other);
}

TEST_F(DesktopTest, EachNumberFieldTakesOneRange) {
    struct CASE {
        std::string field;
        std::string typed;
        std::string warning; // empty: none
        std::string shown;
    };
    const CASE cases[] = {
        {"cost", "40000", "Cost: 40000 does not fit -32768..32767; stored -25536", "-25536"},
        {"cost", "-32768", "", "-32768"},
        {"spell_type1", "255", "Type of Effect 1: 255 does not fit -128..127; stored -1", "-1"},
        {"icon", "127", "", "127"},
        {"spell_mag11", "-1", "Magnitude 1 of Effect 1: -1 does not fit 0..255; stored 255", "255"},
    };
    for (const CASE& c : cases) {
        const RunResult result =
            run(retype(c.field, c.typed) +
                "key PgUp\nsnapshot s.png\nkey PgDn\nsnapshot back.png\n" + leave);
        ASSERT_EQ(result.status, 0) << result.errors;
        const Screen screen = shot("s.png");
        if (!c.warning.empty())
            EXPECT_TRUE(shows(screen, c.warning)) << c.warning;
        else
            EXPECT_FALSE(shows(screen, "does not fit")) << c.typed;
        EXPECT_TRUE(shows(shot("back.png"), c.shown)) << c.shown;
    }
}

// An element or target code past its list shows "Unknown (N)" and is kept.
TEST_F(DesktopTest, CodesPastTheListsShowUnknownWithTheirValue) {
    SPELLS_STD_RECORD odd;
    std::memset(static_cast<void*>(&odd), 0, sizeof odd);
    odd.element = 200;
    odd.target = 7;
    std::memcpy(odd.name, "Odd", 3);
    write_records(dir / "spells.std", {odd});
    const std::string before = read_file(dir / "spells.std");
    const RunResult result = run("snapshot odd.png\n" + retype("cost", "3") + "key Ctrl+S\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    const Screen screen = shot("odd.png");
    EXPECT_TRUE(shows(screen, "Unknown (200)"));
    EXPECT_TRUE(shows(screen, "Unknown (7)"));
    const auto records = read_spells(dir / "spells.std");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].element, 200);
    EXPECT_EQ(records[0].target, 7);
    EXPECT_EQ(records[0].cost, 3);
}

// An effect list shows the effect that the type and subtype being typed name,
// as the spell stores them, not the one they named before.
TEST_F(DesktopTest, TheEffectListFollowsTheTypedTypeAndSubtype) {
    const RunResult result =
        run(retype("spell_subtype1", "1") + "snapshot stamina.png\n" + retype("spell_type1", "99") +
            "snapshot unknown.png\nclick spell_list1\nkey Esc\nkey Ctrl+S\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    const Screen stamina = shot("stamina.png");
    EXPECT_TRUE(shows(stamina, "Damage Stamina"));
    EXPECT_FALSE(shows(stamina, "Damage Health"));
    EXPECT_TRUE(shows(shot("unknown.png"), "Unknown"));
    const auto records = read_spells(dir / "spells.std");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].effects[0].type, 99);
    EXPECT_EQ(records[0].effects[0].subtype, 1);
}

// The shown spell's unstored edits reach the recovery file a second after the
// last key, not at once: a run that never ends (status 3) leaves them.
TEST_F(DesktopTest, UnstoredEditsReachTheRecoveryFileASecondAfterTheLastKey) {
    const fs::path recovery = dir / ".spells.std.morvane-recover";
    const std::string typed = retype("cost", "99");
    ASSERT_EQ(run(typed + "wait 10\nclick exit_button\n").status, 3);
    // Until then it holds only the editor's claim on the file.
    EXPECT_EQ(read_file(recovery).find("\nunsaved 1\n"), std::string::npos)
        << "written before a second had passed";
    ASSERT_EQ(run(typed + "wait 20\nclick exit_button\n").status, 3);
    ASSERT_NE(read_file(recovery).find("\nunsaved 1\n"), std::string::npos);
    // Taken back at the next start, and saved.
    const RunResult result = run("key Enter\nkey Ctrl+S\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(read_spells(dir / "spells.std").at(0).cost, 99);
    EXPECT_FALSE(fs::exists(recovery));
}

TEST_F(DesktopTest, AboutGivesTheBuildsVersionAndTheOriginalsCredit) {
    const RunResult result = run("choose help_menu About\nsnapshot about.png\nkey Enter\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    const Screen about = shot("about.png");
    EXPECT_TRUE(shows(about, std::string("Morvane ") + MORVANE_VERSION));
    EXPECT_TRUE(shows(about, "By Vornick"));
    EXPECT_TRUE(shows(about, "August 1998"));
}

} // namespace
} // namespace editor_test
