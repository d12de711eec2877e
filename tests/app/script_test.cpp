// Parsing of morvane-script scripts.
#include "app/script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = SCRIPT_STEP::Kind;

// One script holds the commands with their variants, and the checks below go through the resulting
// steps by index. The second click ends in CRLF and the last line has no line break, so both
// endings are covered.
TEST(ScriptParse, ReadsEveryCommand) {
    std::vector<SCRIPT_STEP> steps;
    std::string error;
    ASSERT_TRUE(parse_script("# a comment\n"
                             "\n"
                             "click next_button  # the next record\n"
                             "click 10 20\r\n"
                             "dblclick spell_list1\n"
                             "move 5 6\n"
                             "press right\n"
                             "release\n"
                             "wheel -2\n"
                             "key Shift+Tab\n"
                             "type  two  blanks # kept\n"
                             "type Fr\xC3\xB6st\xE2\x82\xAC\n"
                             "choose file_menu Save As\n"
                             "wait 18\n"
                             "snapshot out.png\n"
                             "close",
                             "/base", steps, error))
        << error;
    // Sixteen lines give 14 steps, since the comment line and the blank line produce none.
    ASSERT_EQ(steps.size(), 14u);
    EXPECT_EQ(steps[0].kind, Kind::click);
    EXPECT_EQ(steps[0].name, "next_button");
    EXPECT_EQ(steps[0].line, 3);
    EXPECT_EQ(steps[1].x, 10);
    EXPECT_EQ(steps[1].y, 20);
    // A click has either a control name or a position; an empty name tells the second form.
    EXPECT_TRUE(steps[1].name.empty());
    EXPECT_EQ(steps[2].kind, Kind::dblclick);
    EXPECT_EQ(steps[4].kind, Kind::press);
    EXPECT_EQ(steps[4].button, 1);
    EXPECT_EQ(steps[5].button, 0);
    // Without a button name the step gets 0, the default; right gave 1 above.
    EXPECT_EQ(steps[6].kind, Kind::wheel);
    EXPECT_EQ(steps[6].notches, -2);
    EXPECT_EQ(steps[7].name, "Shift+Tab");
    EXPECT_EQ(steps[8].text, " two  blanks # kept"); // the rest of the line after one blank
    EXPECT_EQ(steps[9].text, "Fr\xC3\xB6st\xE2\x82\xAC") << "any UTF-8; the editor refuses";
    EXPECT_EQ(steps[10].name, "file_menu");
    // The first word after choose is the menu and the rest is the item, blanks included.
    EXPECT_EQ(steps[10].text, "Save As");
    EXPECT_EQ(steps[11].count, 18u);
    // A relative file name is joined to the base folder given to parse_script.
    EXPECT_EQ(steps[12].name, "/base/out.png");
    EXPECT_EQ(steps[13].kind, Kind::close);
    EXPECT_EQ(steps[13].line, 16);
}

TEST(ScriptParse, RefusesBadLinesWithTheirNumber) {
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"jump\n", "line 1: unknown command 'jump'"},
        {"\n\nclick\n", "line 3: 'click' takes a control name or X Y"},
        {"click 1 x\n", "line 1: bad position '1 x'"},
        {"click -1 5\n", "line 1: bad position '-1 5'"},
        {"move 3\n", "line 1: 'move' takes X Y"},
        {"press thumb\n", "line 1: unknown button 'thumb'"},
        {"key Hyper\n", "line 1: unknown key 'Hyper'"},
        {"type caf\xe9\n", "line 1: 'type' takes UTF-8 text"},
        {"type a\x01b\n", "line 1: 'type' takes printable characters only"},
        {"wheel\n", "line 1: 'wheel' takes a number of notches, -100 to 100, not 0"},
        {"wheel 0\n", "line 1: 'wheel' takes a number of notches, -100 to 100, not 0"},
        {"wheel 101\n", "line 1: 'wheel' takes a number of notches, -100 to 100, not 0"},
        {"wheel 1 2\n", "line 1: 'wheel' takes a number of notches, -100 to 100, not 0"},
        {"choose file_menu\n", "line 1: 'choose' takes a menu and an item"},
        {"wait soon\n", "line 1: 'wait' takes a number of ticks"},
        {"snapshot\n", "line 1: 'snapshot' takes a file name"},
        {"close now\n", "line 1: 'close' takes nothing"},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so no steps or message from the case before can affect the result.
        std::vector<SCRIPT_STEP> steps;
        std::string error;
        EXPECT_FALSE(parse_script(c.script, "", steps, error)) << c.script;
        EXPECT_EQ(error, c.error);
    }
}

} // namespace
