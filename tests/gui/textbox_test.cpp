// The text box's text model: conversion, cursor moves, editing and the wrap
// of a full line. Keys go through the headless keyboard.
#include <cstring>
#include <string>
#include <vector>

#include "gui/gen_gui_textbox.h"
#include "parked_pointer_fixture.h"

namespace {

// Narrows the int literals of the tests to short, so the result has the same type as at() and the
// two compare directly.
std::pair<short, short> pos(int line, int col) {
    return {static_cast<short>(line), static_cast<short>(col)};
}

// Walks the box with get_head() and then next() until null, copying each line, so the result
// outlives later edits. Tests look at box.current after this walk and so rely on the walk leaving
// it alone.
std::vector<std::string> lines_of(TEXTBOX_TYPE& box) {
    std::vector<std::string> out;
    for (const char* line = box.get_head(); line != nullptr; line = box.next()) {
        out.emplace_back(line);
    }
    return out;
}

std::string text_of(TEXTBOX_TYPE& box) {
    // The caller owns the array that get_text() returns and must free it with delete[]. A null
    // answer becomes "<null>", because a std::string cannot be built from a null pointer; delete[]
    // on null does nothing.
    char* text = box.get_text();
    std::string out = text != nullptr ? text : "<null>";
    delete[] text;
    return out;
}

// A box holding the given lines, the cursor at (line, col).
void fill(TEXTBOX_TYPE& box, const std::string& text, short line = 0, short col = 0) {
    // parse_text() takes a writable, null-terminated buffer, hence the copy. ASSERT_EQ returns
    // from fill() alone, so after a failed parse the calling test still runs on.
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    ASSERT_EQ(box.parse_text(copy.data()), 1);
    box.cur_line = line;
    box.cur_col = col;
    // A parse leaves box.current at the head. Tests that start on a later line, such as the one
    // for Alt+Y, need the cursor and box.current to be there together.
    box.move_cursor(line, col);
}

} // namespace

class TextBoxTest : public ParkedPointerTest {
protected:
    // Posts a key and lets the box handle it; the box's answer.
    short key(const char* name) {
        // The order matters: the key is posted to the machine, the keyboard takes it in, and then
        // the box handles it. A refused post is reported with the key's name but does not stop the
        // test.
        EXPECT_TRUE(machine().post_key(name)) << name;
        keyboard.check();
        return box.process_keys();
    }
    std::pair<short, short> at() const { return {box.cur_line, box.cur_col}; }

    TEXTBOX_TYPE box;
};

TEST_F(TextBoxTest, NewAndDestroyedBoxHoldOneEmptyLine) {
    EXPECT_EQ(box.type, GUI_TYPE_TEXTBOX);
    EXPECT_EQ(lines_of(box), std::vector<std::string>{""});
    EXPECT_EQ(text_of(box), "\n");
    EXPECT_EQ(box.get_size(), 1);
    EXPECT_EQ(box.current, box.get_head());

    // Three lines, a cursor at (2, 3) and a scrolled view give destroy() something to reset in
    // every value checked below.
    fill(box, "one\ntwo\nthree", 2, 3);
    box.top_line = 1;
    box.destroy();
    EXPECT_EQ(lines_of(box), std::vector<std::string>{""});
    EXPECT_EQ(box.get_size(), 1);
    EXPECT_EQ(at(), pos(0, 0));
    EXPECT_EQ(box.top_line, 0);
}

TEST_F(TextBoxTest, ParseTextSplitsAtBreaksAndPunctuation) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // columns 20: a parsed line holds at most 19 characters.
    const Case cases[] = {
        {"a\nb", {"a", "b"}},
        {"", {" "}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"the quick brown fox jumps over", {"the quick brown", " fox jumps over"}},
        {"abcdefghijklmnopqrstuvwxyz", {"abcdefghijklmnopqr", "stuvwxyz"}},
        {"abcdefghijklmnopqrs\nx", {"abcdefghijklmnopqrs", "x"}},
    };
    // One box takes all the texts in turn, so each parse must replace the one before. The 26
    // letters have no place to break and are cut at 18, leaving 8, yet 19 letters followed by a
    // break stay whole. A final break adds no empty line, and an empty text gives one line with a
    // blank.
    for (const Case& c : cases) {
        std::string text = c.text;
        ASSERT_EQ(box.parse_text(text.data()), 1) << c.text;
        EXPECT_EQ(lines_of(box), c.lines) << c.text;
        EXPECT_EQ(box.current, box.get_head()) << c.text;
    }
    // A null text is refused and the lines of the last case stay.
    EXPECT_EQ(box.parse_text(nullptr), 0);
    EXPECT_EQ(lines_of(box), (std::vector<std::string>{"abcdefghijklmnopqrs", "x"}));
}

TEST_F(TextBoxTest, GetTextEndsEveryLineAndRefusesMoreThan64000Bytes) {
    fill(box, "a\nbc");
    EXPECT_EQ(text_of(box), "a\nbc\n");
    // Each line counts its characters and one break: (1 + 1) + (2 + 1) = 5.
    EXPECT_EQ(box.get_size(), 5);

    box.columns = 81; // 80-character lines
    std::string big;
    // 800 lines of 79 characters and a break make 800 * 80 = 64000 bytes, which get_text() still
    // returns.
    for (int i = 0; i < 800; ++i) {
        big += std::string(79, 'x') + "\n";
    }
    fill(box, big);
    EXPECT_EQ(box.get_size(), 64000);
    EXPECT_EQ(text_of(box), big);
    // The extra line adds its character and its break, giving 64002. get_size() still counts it
    // all, while get_text() returns null and not a shortened text.
    fill(box, big + "y");
    EXPECT_EQ(box.get_size(), 64002);
    EXPECT_EQ(box.get_text(), nullptr);
}

TEST_F(TextBoxTest, CursorKeysWrapBetweenLinesAndStopAtTheEnds) {
    fill(box, "abc\nde");
    struct Step {
        const char* key;
        short line, col;
    };
    // The steps run on one box, each from where the last one ended, so their order cannot be
    // changed freely. Down from (0, 3) reaches "de" and is held to column 2, which the next Up
    // then keeps. Ctrl+End goes to column 0 of the last line, not to its end.
    const Step steps[] = {
        {"Left", 0, 0},                      // first line, column 0: stays
        {"End", 0, 3},      {"Right", 1, 0}, // end of a line: start of the next
        {"Left", 0, 3},                      // column 0: end of the previous line
        {"Down", 1, 2},                      // column kept within the shorter line
        {"Right", 1, 2},                     // end of the last line: stays
        {"Up", 0, 2},       {"Up", 0, 0},    // above the first line: (0, 0)
        {"Ctrl+End", 1, 0}, {"Home", 1, 0},  {"Ctrl+Home", 0, 0},
    };
    for (const Step& s : steps) {
        // A cursor key answers GUI_CHANGE even when the cursor stays, as with the first Left.
        EXPECT_EQ(key(s.key), GUI_CHANGE) << s.key;
        EXPECT_EQ(at(), pos(s.line, s.col)) << s.key;
        EXPECT_EQ(std::string(box.current), lines_of(box)[static_cast<std::size_t>(s.line)]);
    }
    EXPECT_STREQ(box.current, "abc");
    EXPECT_EQ(key("F5"), GUI_NONE);
    // A disabled box ignores even a key it knows, and the cursor stays.
    box.enabled = 0;
    EXPECT_EQ(key("Down"), GUI_NONE);
    EXPECT_EQ(at(), pos(0, 0));
}

TEST_F(TextBoxTest, ScrollFollowsTheCursor) {
    box.rows = 3;
    fill(box, "0\n1\n2\n3\n4\n5\n6");
    EXPECT_EQ(key("PgDn"), GUI_CHANGE);
    EXPECT_EQ(box.cur_line, 2);
    EXPECT_EQ(box.top_line, 0);
    key("Down");
    EXPECT_EQ(box.cur_line, 3);
    EXPECT_EQ(box.top_line, 3);
    key("Ctrl+Home");
    EXPECT_EQ(box.top_line, 0);
}

TEST_F(TextBoxTest, TypingEnterAndDeletingEditTheLines) {
    fill(box, "abcdef", 0, 2);
    key("X");
    EXPECT_EQ(lines_of(box), std::vector<std::string>{"abXcdef"});
    EXPECT_EQ(at(), pos(0, 3));
    key("Enter");
    EXPECT_EQ(lines_of(box), (std::vector<std::string>{"abX", "cdef"}));
    EXPECT_EQ(at(), pos(1, 0));
    EXPECT_STREQ(box.current, "cdef");
    // The two Backspaces undo the Enter and then the X, so the text is "abcdef" again with the
    // cursor at (0, 2), where Del takes the 'c'.
    key("Backspace"); // column 0: joins to the previous line
    EXPECT_EQ(lines_of(box), std::vector<std::string>{"abXcdef"});
    EXPECT_EQ(at(), pos(0, 3));
    key("Backspace");
    EXPECT_EQ(lines_of(box), std::vector<std::string>{"abcdef"});
    EXPECT_EQ(at(), pos(0, 2));
    key("Del");
    EXPECT_EQ(lines_of(box), std::vector<std::string>{"abdef"});

    fill(box, "abc\ndef", 0, 3);
    key("Del"); // end of a line: the next one joins
    EXPECT_EQ(lines_of(box), std::vector<std::string>{"abcdef"});
    EXPECT_EQ(at(), pos(0, 3));
}

TEST_F(TextBoxTest, DeleteLineKeepsTheOnlyLine) {
    fill(box, "one\ntwo\nthree", 1, 2);
    key("Alt+Y");
    EXPECT_EQ(lines_of(box), (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(at(), pos(1, 0));
    EXPECT_STREQ(box.current, "three");
    key("Alt+Y");
    EXPECT_EQ(lines_of(box), std::vector<std::string>{"one"});
    EXPECT_EQ(box.cur_line, 0);
    // The only line is emptied and not removed, so the box still has a head for box.current.
    EXPECT_EQ(box.del_line(), 1);
    EXPECT_EQ(lines_of(box), std::vector<std::string>{""});
    EXPECT_EQ(box.current, box.get_head());
}

TEST_F(TextBoxTest, AJoinThatDoesNotFitMovesUpToPunctuationAndLosesNothing) {
    // columns 20: a typed line holds at most 18 characters.
    fill(box, "aaaa bbbb cccc\ndd ee ff gg", 0, 14);
    // The first line's 14 characters leave room for 4, "dd e". The last break among them is the
    // blank after "dd", so "dd " moves up, making 17, and the rest stays below.
    box.del_char(1);
    EXPECT_EQ(lines_of(box), (std::vector<std::string>{"aaaa bbbb ccccdd ", "ee ff gg"}));
    fill(box, "aaaa bbbb cccc\nddddeeeeffff", 1, 0);
    box.del_char(0); // no punctuation within the room: nothing moves
    EXPECT_EQ(lines_of(box), (std::vector<std::string>{"aaaa bbbb cccc", "ddddeeeeffff"}));
    // The cursor still goes to the end of the previous line, though no text moved.
    EXPECT_EQ(at(), pos(0, 14));
}

TEST_F(TextBoxTest, TypingIntoAFullLineWrapsAtItsLastPunctuation) {
    struct Case {
        const char* text;
        short line, col;
        char ch;
        std::vector<std::string> lines;
        short end_line, end_col;
    };
    // A parsed line may hold 19 characters, one more than a typed one, so these lines are over the
    // limit before the key arrives. In the first case the blank at index 14 is the break: it is
    // dropped, "dddd" moves down and the 'e' follows it, which puts the cursor at column 5.
    const Case cases[] = {
        // at the end: the last word moves to a new last line
        {"aaaa bbbb cccc dddd", 0, 19, 'e', {"aaaa bbbb cccc", "dddde"}, 1, 5},
        // the rest joins the following line, separated by a blank
        {"aaaa bbbb cccc dddd\nxx", 0, 19, 'e', {"aaaa bbbb cccc", "dddde xx"}, 1, 5},
        // in the middle: the cursor stays on the line
        {"aaaa bbbb cccc dddd", 0, 2, 'Z', {"aaZaa bbbb cccc", "dddd"}, 0, 3},
        // no punctuation: broken at the limit
        {"aaaaaaaaaaaaaaaaaaa", 0, 19, 'b', {"aaaaaaaaaaaaaaaaaa", "ab"}, 1, 2},
    };
    for (const Case& c : cases) {
        fill(box, c.text, c.line, 0);
        box.cur_col = c.col;
        // The answer is 0 when the line wrapped and 1 when the character fitted, as with "short!"
        // below.
        EXPECT_EQ(box.add_char(c.ch), 0) << c.text;
        EXPECT_EQ(lines_of(box), c.lines) << c.text;
        EXPECT_EQ(at(), pos(c.end_line, c.end_col)) << c.text;
        EXPECT_STREQ(box.current, c.lines[static_cast<std::size_t>(c.end_line)].c_str());
        for (const std::string& line : lines_of(box)) {
            EXPECT_LE(line.size(), 18u) << line;
        }
    }
    fill(box, "short", 0, 5);
    EXPECT_EQ(box.add_char('!'), 1);
    EXPECT_EQ(lines_of(box), std::vector<std::string>{"short!"});
}

TEST_F(TextBoxTest, DrawsNothing) {
    fill(box, "visible text");
    fill_screen(3);
    const auto before = screen();
    box.draw();
    box.draw_border();
    box.draw_current_line();
    box.display_cursor();
    // Typing changes the text, and that must leave the screen alone too.
    key("a");
    EXPECT_TRUE(screen_is(before, "textbox-draw"));
    EXPECT_EQ(box.move_mouse(), 0);
}

TEST_F(TextBoxTest, APressInsideAsksForTheFocusAndAHeldButtonChanges) {
    box.x = 100;
    box.y = 100;
    move_to(110, 102);
    machine().post_mouse_button(0, true);
    poll();
    EXPECT_EQ(box.check(), GUI_FOCUS);
    // The button is still down from the first press; with the focus set, the same state now
    // answers GUI_CHANGE.
    box.has_focus = 1;
    EXPECT_EQ(box.check(), GUI_CHANGE);
    move_to(111, 103); // still held
    EXPECT_EQ(box.check(), GUI_CHANGE);
    machine().post_mouse_button(0, false);
    poll();
    EXPECT_EQ(box.check(), GUI_NONE);
    // With 20 columns the box ends at x = 120. The focus is still set, so the position alone makes
    // the box ignore this press.
    move_to(130, 102); // beyond x + columns
    machine().post_mouse_button(0, true);
    poll();
    EXPECT_EQ(box.check(), GUI_NONE);
    machine().post_mouse_button(0, false);
    poll();
}
