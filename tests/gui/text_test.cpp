// The text field.
#include <algorithm>
#include <string>
#include <vector>

#include "gui/guivga_text.h"
#include "gui/guivga_window.h"
#include "gui_fixture.h"
#include "platform/conkbd.h"
#include "platform/font8x8.h"

namespace {

// Checks a one-line text field by keys, mouse and clipboard, reading both its state and the pixels
// it leaves. Most tests send one key or button change per pass of the window and then look at the
// text, the edit position and the event returned. Drawing is checked against a reference: the
// screen is read, the expected picture is drawn or painted in its place, and the two are compared.
// Since the cursor bar is part of the screen, the tests hide it, drop the focus or fix its blink
// phase before they read. The callbacks are plain functions, so what they record is kept in
// variables at file level.
int events = 0;
void count_event(BASE_GUI*) {
    ++events;
}
// Stands in for user_got_focus, where a result of 0 turns the focus down.
short refuse_focus(BASE_GUI*) {
    return 0;
}

// A field for 39 characters in a box 64 pixels wide, as the form narrows
// some: seven characters and the cursor bar fit. Focused, text set.
struct NarrowField {
    TEXT_FIELD_VGA field{40, nullptr, def_colors};
    WINDOW_VGA window{0, 0, 400, 200, nullptr, def_colors}; // unlinks field first

    // The order matters: the width is set before the field is drawn, and the edit position after
    // the text, since change_text can pull the position back. Text starts 2 pixels in, so seven
    // characters of 8 pixels end at 58 of the 64.
    NarrowField(const char* text, unsigned short pos) {
        field.width = 64;
        window.open(100, 50, &field);
        field.change_text("%s", text);
        field.cursor_pos = pos;
        window.draw();
        window.change_focus(0);
    }
    // Drops the focus while window and field both still exist; the members are destroyed after
    // this body.
    ~NarrowField() { window.change_focus(-1); }
    // The window was given the address of this object's field, so a copy could end up tied to the
    // original's field.
    NarrowField(const NarrowField&) = delete;
    NarrowField& operator=(const NarrowField&) = delete;
};

// Puts a screen read before back, to compare it with a reference drawn since.
void put_screen(const morvane_test::Area& area) {
    for (int py = 0; py < area.h; ++py) {
        for (int px = 0; px < area.w; ++px) {
            // at() takes screen coordinates, not offsets within the area.
            platform::putpixel(area.x + px, area.y + py, area.at(area.x + px, area.y + py));
        }
    }
}

} // namespace

// A limit of 8 leaves room for seven characters, as the limit counts the terminating zero too. The
// field lies at (100, 50) and, being opened first, has id 0, which is what change_focus(0) refers
// to.
class TextFieldTest : public GuiTest {
protected:
    TEXT_FIELD_VGA field{8, nullptr, def_colors};
    WINDOW_VGA window{0, 0, 400, 200, nullptr, def_colors}; // unlinks field first

    void SetUp() override {
        GuiTest::SetUp();
        window.open(100, 50, &field);
        window.draw();
    }
    // The cursor is shared by the tests and outlives this fixture, so it must not stay on the
    // screen for the next one.
    void TearDown() override { cursor->hide(); }

    GUI_RETURN type(const char* key) { return key_pass(window, key); }
};

TEST_F(TextFieldTest, SizeFromLimit) {
    TEXT_FIELD_VGA wide(12, "Name:", def_colors);
    // The width is 8 pixels for each of the 12 places plus 16: 96 + 16 = 112.
    EXPECT_EQ(wide.width, 112);
    EXPECT_EQ(wide.height, 12);
    EXPECT_EQ(wide.max_length, 12);
    EXPECT_STREQ(wide.text, "");
    EXPECT_STREQ(wide.title, "Name:");
}

TEST_F(TextFieldTest, SunkenFrameOutsideRectangle) {
    fill_screen(2);
    TEXT_FIELD_VGA box(12, "Name:", def_colors);
    box.move(100, 200);
    box.change_text("%s", "abc");
    box.draw();
    // x2 and y2 are the first column and row past the field, so its last pixel is at x2 - 1, y2 -
    // 1 and the frame starts at x2, y2.
    const int x2 = 100 + 112;
    const int y2 = 200 + 12;
    struct Probe {
        int px, py, colour;
    };
    const Probe probes[] = {
        {99, 205, 0},   {x2, 205, 0},         {150, 199, 0}, {150, y2, 0}, // black box
        {98, 205, 15},  {150, y2 + 1, 15},                                 // light: left, bottom
        {150, 198, 8},  {x2 + 1, 205, 8},                                  // shadow: top, right
        {97, 205, 2},   {x2 + 2, 205, 2},     {150, 197, 2}, {150, y2 + 2, 2},
        {100, 200, 15}, {x2 - 1, y2 - 1, 15}, // field
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(pixel(p.px, p.py), p.colour) << p.px << "," << p.py;
    }
    // Text from (102, 202); title ends at x - 3, centred: "Name:" from 57 to 96.
    EXPECT_TRUE(text_at(102, 202, "abc", 0));
    EXPECT_TRUE(text_at(57, 202, "Name:", 0));
    // The start values lie outside the scanned area: if no black pixel is found, title_left stays
    // 640 and fails the last check.
    int title_left = 640;
    int title_right = -1;
    for (int py = 200; py < 212; ++py) {
        for (int px = 40; px < 97; ++px) {
            if (pixel(px, py) == 0) {
                title_left = std::min(title_left, px);
                title_right = std::max(title_right, px);
            }
        }
    }
    EXPECT_GE(title_left, 57);
    EXPECT_LE(title_right, 96);
    // The title's cell starts at 57, but its first glyph may leave a few columns blank, so the
    // first black pixel may come as late as 60.
    EXPECT_LE(title_left, 60);
    if (HasFailure()) {
        snapshot("text-frame");
    }
}

TEST_F(TextFieldTest, LengthLimitAndChangeText) {
    window.change_focus(0);
    // Eight keys for seven places: the h is dropped and the position stays at 7.
    for (const char* key : {"a", "b", "c", "d", "e", "f", "g", "h"}) {
        type(key);
    }
    EXPECT_STREQ(field.text, "abcdefg");
    EXPECT_EQ(field.cursor_pos, 7);
    field.cursor_pos = 7;
    field.change_text("%s", "0123456789");
    EXPECT_STREQ(field.text, "0123456");
    EXPECT_EQ(field.cursor_pos, 7);
    field.cursor_pos = 2;
    // The text is a printf format, so %d%% with 5 gives two characters. The position, 2, is then
    // just at the end and is kept.
    field.change_text("%d%%", 5);
    EXPECT_STREQ(field.text, "5%");
    EXPECT_EQ(field.cursor_pos, 2);
    // A null format empties the field and takes the position back to 0.
    field.change_text(nullptr);
    EXPECT_STREQ(field.text, "");
    EXPECT_EQ(field.cursor_pos, 0);
    field.change_text("%s", "abcdef");
    field.cursor_pos = 6;
    // Narrowing the limit to 4 cuts the text to three characters, pulls the position from 6 back
    // to 3 and sets the width to 4 * 8 + 16 = 48.
    field.change_width(4);
    EXPECT_STREQ(field.text, "abc");
    EXPECT_EQ(field.cursor_pos, 3);
    EXPECT_EQ(field.width, 48);
}

TEST_F(TextFieldTest, EditingKeys) {
    window.change_focus(0);
    field.change_text("%s", "abcd");
    field.cursor_pos = 2;
    struct Step {
        const char* key;
        const char* text;
        unsigned short pos;
    };
    // The steps build on each other, so a row depends on the state left by the one before. Left
    // and Backspace at position 0, and Right and Del at the end, must change nothing.
    const Step steps[] = {
        {"x", "abxcd", 3},    {"Backspace", "abcd", 2}, {"Del", "abd", 2},   {"Home", "abd", 0},
        {"Left", "abd", 0},   {"Backspace", "abd", 0},  {"Right", "abd", 1}, {"End", "abd", 3},
        {"Right", "abd", 3},  {"Del", "abd", 3},        {"Home", "abd", 0},  {"Home", "abd", 0},
        {"Space", " abd", 1},
    };
    for (const Step& s : steps) {
        const GUI_RETURN r = type(s.key);
        EXPECT_EQ(r.event, GUI_NONE) << s.key;
        EXPECT_STREQ(field.text, s.text) << s.key;
        EXPECT_EQ(field.cursor_pos, s.pos) << s.key;
    }
}

TEST_F(TextFieldTest, EditingKeysTakeNoTimeAndKeepTheTypedOrder) {
    field.user_event = count_event;
    window.change_focus(0);
    // Reset after the focus change, so that the count covers the keys alone.
    events = 0;
    // Each key waits in the queue behind the ones before it, as typed ahead.
    const char* keys[] = {"a",   "b",     "c",    "Backspace", "Home",  "x", "End", "Left",
                          "Del", "Right", "Left", "y",         "Enter", "z", "Esc"};
    for (const char* key : keys) {
        EXPECT_TRUE(machine().post_key(key)) << key;
    }
    // The simulated clock must not move during the passes. The text goes abc, ab, xab, then xa
    // once Del takes the b, xya, and xyza after Enter: Enter commits once but leaves the field in
    // editing, and Esc ends it.
    const auto start = machine().now_us();
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        pass(window);
    }
    EXPECT_EQ(machine().now_us() - start, 0U);
    EXPECT_STREQ(field.text, "xyza");
    EXPECT_EQ(events, 1);
    EXPECT_EQ(window.focus_id, -1);
    EXPECT_EQ(platform::keys_waiting(), 0);
}

// Letters beyond ASCII are kept as their code page 437 bytes and shown with
// the font's glyphs for them; keys with Ctrl or Alt type nothing.
TEST_F(TextFieldTest, TypedAccentedLettersAreStoredAsCodePageBytes) {
    TEXT_FIELD_VGA name(20, "Name:", def_colors);
    WINDOW_VGA form(0, 0, 400, 200, nullptr, def_colors);
    form.open(100, 50, &name);
    form.draw();
    form.change_focus(0);
    machine().post_text("Fr\xC3\xB6st\xC3\xA9");
    // The eight UTF-8 bytes posted are six characters, taken one per pass.
    for (int i = 0; i < 6; ++i) {
        pass(form);
    }
    for (const char* key : {"Ctrl+a", "Alt+a", "Alt+1", "Ctrl+Backspace", "Ctrl+["}) {
        key_pass(form, key);
    }
    EXPECT_STREQ(name.text, "Fr\x94st\x82");
    EXPECT_EQ(name.cursor_pos, 6);
    // Without the focus neither the cursor nor a selection is drawn, so the screen can be compared
    // with a field that never had it.
    form.change_focus(-1);
    EXPECT_TRUE(text_at(102, 52, "Fr\x94st\x82", 0));
    const morvane_test::Area shown = morvane_test::read_screen();

    platform::cleardevice();
    TEXT_FIELD_VGA same(20, "Name:", def_colors);
    WINDOW_VGA fresh(0, 0, 400, 200, nullptr, def_colors);
    fresh.open(100, 50, &same);
    // The reference gets the code page bytes directly, so the comparison shows that typing led to
    // the same bytes and glyphs.
    same.change_text("%s", "Fr\x94st\x82");
    fresh.draw();
    EXPECT_TRUE(morvane_test::screen_matches(shown, "accented"));
}

TEST_F(TextFieldTest, EnterCommitsEscReleasesFocus) {
    field.user_event = count_event;
    window.change_focus(0);
    events = 0;
    GUI_RETURN r = type("Enter");
    EXPECT_EQ(r.event, GUI_EVENT);
    EXPECT_EQ(r.id, 0);
    EXPECT_EQ(r.type, 3);
    EXPECT_EQ(events, 1);
    // Enter kept the focus; Esc gives it up, which also hides the cursor.
    r = type("Esc");
    EXPECT_EQ(r.event, GUI_RELEASE_FOCUS);
    EXPECT_EQ(window.focus_id, -1);
    EXPECT_EQ(r.focus, -1);
    EXPECT_EQ(cursor->shown, 0);
    // A field whose text was freed no longer commits.
    window.change_focus(0);
    field.destroy();
    EXPECT_EQ(type("Enter").event, GUI_NONE);
    EXPECT_EQ(type("a").event, GUI_NONE);
    EXPECT_EQ(events, 1);
}

TEST_F(TextFieldTest, CursorFollowsEditPosition) {
    field.change_text("%s", "abc");
    window.change_focus(0);
    EXPECT_EQ(cursor->shown, 1);
    // The cursor stands at the field's x, plus 8 for each character before it, plus 2. Setting the
    // text did not move the position, so it starts at 0 and not behind the c.
    EXPECT_EQ(cursor->x, 100 + 0 + 2);
    EXPECT_EQ(cursor->y, 51);
    type("End");
    EXPECT_EQ(cursor->x, 100 + 24 + 2);
    type("Left");
    EXPECT_EQ(cursor->x, 100 + 16 + 2);
}

TEST_F(TextFieldTest, PressPlacesEditPosition) {
    field.change_text("%s", "abcd");
    struct Case {
        int px, py;
        short event;
        // The cases share one field. The first press brings the focus, so the later ones return no
        // event; the last two miss the field and must leave position 4 as it was. At 179 the press
        // is far behind the text and lands at its end.
        unsigned short pos;
    };
    // Characters end at x + 8, x + 16, ...; a press up to there lands before them.
    const Case cases[] = {
        {98, 55, GUI_FOCUS, 0}, {108, 55, GUI_NONE, 0}, {109, 55, GUI_NONE, 1},
        {124, 61, GUI_NONE, 2}, {179, 50, GUI_NONE, 4}, {97, 55, GUI_NONE, 4},
        {110, 62, GUI_NONE, 4},
    };
    for (const Case& c : cases) {
        // The pointer is moved in a pass of its own, and the button released at the end of the
        // round, so that the next case starts with a new press.
        move_pass(window, c.px, c.py);
        const GUI_RETURN r = button_pass(window, true);
        EXPECT_EQ(r.event, c.event) << c.px << "," << c.py;
        EXPECT_EQ(field.cursor_pos, c.pos) << c.px << "," << c.py;
        button_pass(window, false);
    }
    // The two presses outside the field did not take its focus away.
    EXPECT_EQ(window.focus_id, 0);
}

TEST_F(TextFieldTest, RefusedFocusShowsNoCursor) {
    field.user_got_focus = refuse_focus;
    window.change_focus(0);
    EXPECT_EQ(window.focus_id, -1);
    EXPECT_EQ(field.has_focus, 0);
    EXPECT_EQ(cursor->shown, 0);
    // The callback is removed first, so that the second refusal can come from the disabled field
    // alone.
    field.user_got_focus = nullptr;
    field.enabled = 0;
    window.change_focus(0);
    EXPECT_EQ(window.focus_id, -1);
}

TEST_F(TextFieldTest, CursorLeavesNoTraceAfterEditing) {
    window.change_focus(0);
    // The keys type ab, step back between the letters and delete the a, leaving b; the reference
    // below is given that text directly.
    for (const char* key : {"a", "b", "Left", "Backspace"}) {
        type(key);
        machine().advance_ms(300); // let the cursor blink
    }
    window.change_focus(-1);
    const morvane_test::Area shown = morvane_test::read_screen();
    platform::cleardevice();
    TEXT_FIELD_VGA same(8, nullptr, def_colors);
    WINDOW_VGA fresh(0, 0, 400, 200, nullptr, def_colors);
    fresh.open(100, 50, &same);
    same.change_text("%s", "b");
    fresh.draw();
    EXPECT_TRUE(morvane_test::screen_matches(shown, "edited"));
}

class NarrowFieldTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // These tests compare pictures with the cursor bar in them, so it must be lit when the
        // first is taken. The clock is not advanced afterwards, which keeps both pictures in the
        // same phase.
        if (cursor->blink_on == 0) {
            machine().advance_ticks(5); // the cursor in its lit phase
            poll();
        }
    }
    void TearDown() override { cursor->hide(); }

    // The screen of a fresh field showing shown, its edit position at pos.
    static morvane_test::Area reference(const char* shown, unsigned short pos) {
        platform::cleardevice();
        const NarrowField same(shown, pos);
        // The screen is read before same is destroyed; its destructor drops the focus and would
        // take the cursor out of the picture.
        return morvane_test::read_screen();
    }
};

TEST_F(NarrowFieldTest, ALongTextScrollsToKeepTheCursorAndItsNeighboursInside) {
    const std::string alphabet = "abcdefghijklmnopqrst";
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        std::string text;   // the whole text kept
        const char* shown;  // what the field shows
        unsigned short pos; // the cursor among the shown characters
    };
    std::vector<std::string> typed;
    for (const char c : alphabet) {
        typed.emplace_back(1, c);
    }
    // Returns the twenty letters followed by more, so that a case starts from the fully typed text
    // with the position at 20.
    auto then = [&typed](std::vector<std::string> more) {
        std::vector<std::string> keys = typed;
        keys.insert(keys.end(), more.begin(), more.end());
        return keys;
    };
    // With 20 characters and 7 in view, typing leaves 13 hidden, so n comes first and the cursor
    // is at 20 - 13 = 7. Seven steps right from Home reach position 7, and the view has moved by 1
    // to keep h visible: 7 - 1 = 6. Seven steps left from the end reach 13, with the view starting
    // at 12 so that m stays visible: 13 - 12 = 1.
    const Case cases[] = {
        {"typed", typed, alphabet, "nopqrst", 7},
        {"home", then({"Home"}), alphabet, "abcdefg", 0},
        // The character after the cursor comes into view one step early.
        {"right", then({"Home", "Right", "Right", "Right", "Right", "Right", "Right", "Right"}),
         alphabet, "bcdefgh", 6},
        // So does the one before it, to the left.
        {"left", then({"Left", "Left", "Left", "Left", "Left", "Left", "Left"}), alphabet,
         "mnopqrs", 1},
        // Deleting at the end pulls the hidden start back in.
        {"backspace", then({"Backspace", "Backspace", "Backspace"}), "abcdefghijklmnopq", "klmnopq",
         7},
        {"del", then({"Home", "Del", "Del", "Del"}), "defghijklmnopqrst", "defghij", 0},
        {"end", then({"Home", "End"}), alphabet, "nopqrst", 7},
    };
    for (const Case& c : cases) {
        platform::cleardevice();
        morvane_test::Area actual;
        {
            NarrowField edited("", 0);
            for (const std::string& key : c.keys) {
                key_pass(edited.window, key.c_str());
            }
            EXPECT_EQ(std::string(edited.field.text), c.text) << c.name;
            // Read inside the block, while the edited field still has the focus and its cursor;
            // the block then ends it before the reference is drawn.
            actual = morvane_test::read_screen();
        }
        const morvane_test::Area expected = reference(c.shown, c.pos);
        // reference() has cleared the screen and drawn its own field, so the edited picture is put
        // back for screen_matches, which compares the current screen with the area it is given.
        put_screen(actual);
        EXPECT_TRUE(morvane_test::screen_matches(expected, c.name)) << c.name;
    }
}

TEST_F(NarrowFieldTest, APressOnAScrolledTextPlacesTheCursorUnderIt) {
    platform::cleardevice();
    morvane_test::Area actual;
    {
        NarrowField edited("abcdefghijklmnopqrst", 20);
        // "nopqrst" shows from x + 2; the third character, p, spans 118 to 125.
        move_pass(edited.window, 121, 55);
        button_pass(edited.window, true);
        button_pass(edited.window, false);
        // At 121 the press is past x + 16 = 116 but not past x + 24 = 124, so it lands before the
        // third character shown. With 13 hidden that is 13 + 2 = 15.
        EXPECT_EQ(edited.field.cursor_pos, 15);
        actual = morvane_test::read_screen();
    }
    // Position 2 among the same seven characters: the press must not scroll the text.
    const morvane_test::Area expected = reference("nopqrst", 2);
    put_screen(actual);
    EXPECT_TRUE(morvane_test::screen_matches(expected, "pressed"));
}

// ------------------------------------------------------------ selection

namespace {

std::vector<std::string> notes;
void take_note(const char* note) {
    // Keeps a copy of the text, so that a note can be checked whatever becomes of the buffer
    // passed in.
    notes.emplace_back(note);
}

} // namespace

// A field of 12 (11 characters) titled "Name" at (100, 50), focused, holding
// "Frost bolt" with the edit position at 2; notes collected.
class SelectionTest : public GuiTest {
protected:
    TEXT_FIELD_VGA field{12, "Name", def_colors};
    WINDOW_VGA window{0, 0, 400, 200, nullptr, def_colors}; // unlinks field first

    void SetUp() override {
        GuiTest::SetUp();
        // The notes and the clipboard outlive a test, so both are reset before the field is used.
        notes.clear();
        gui_note = take_note;
        machine().set_clipboard("");
        window.open(100, 50, &field);
        field.change_text("%s", "Frost bolt");
        field.cursor_pos = 2;
        window.draw();
        window.change_focus(0);
    }
    void TearDown() override {
        window.change_focus(-1);
        // Unhooks the collector, as the pointer is shared beyond this fixture.
        gui_note = nullptr;
        cursor->hide();
    }
    GUI_RETURN type(const char* key) { return key_pass(window, key); }
    // The selection runs between sel_start, where it began, and the edit position, which may lie
    // on either side. From 2 with the position at 0 it is characters 0 and 1, Fr.
    std::string selected() const {
        if (!field.has_selection()) {
            return {};
        }
        const auto a = std::min(field.sel_start, field.cursor_pos);
        const auto b = std::max(field.sel_start, field.cursor_pos);
        return std::string(field.text + a, field.text + b);
    }
};

// Shift with the moving keys stretches the selection from where it began; a
// moving key alone ends it at its edge; typing and deleting take it away.
TEST_F(SelectionTest, KeysSelectAndReplace) {
    struct Step {
        const char* key;
        const char* text;
        unsigned short pos;
        const char* selected;
    };
    // The steps build on each other from position 2. That start stays fixed while Shift is held,
    // so Shift+Home turns the selection round to Fr and Shift+End turns it back. A plain Left then
    // goes to the edge at 2, not one step from 9 to 8. Typing x over lt leaves Frost bo plus x.
    const Step steps[] = {
        {"Shift+Right", "Frost bolt", 3, "o"},
        {"Shift+Right", "Frost bolt", 4, "os"},
        {"Shift+Home", "Frost bolt", 0, "Fr"},
        {"Shift+End", "Frost bolt", 10, "ost bolt"},
        {"Shift+Left", "Frost bolt", 9, "ost bol"},
        {"Left", "Frost bolt", 2, ""}, // to the selection's start
        {"Shift+End", "Frost bolt", 10, "ost bolt"},
        {"Right", "Frost bolt", 10, ""}, // to its end
        {"Shift+Left", "Frost bolt", 9, "t"},
        {"Shift+Left", "Frost bolt", 8, "lt"},
        {"x", "Frost box", 9, ""}, // a letter replaces it
        {"Shift+Home", "Frost box", 0, "Frost box"},
        {"Backspace", "", 0, ""},
        {"a", "a", 1, ""},
        {"Shift+Left", "a", 0, "a"},
        {"Del", "", 0, ""},
        {"Shift+Left", "", 0, ""}, // nothing to select
    };
    for (const Step& s : steps) {
        EXPECT_EQ(type(s.key).event, GUI_NONE) << s.key;
        EXPECT_STREQ(field.text, s.text) << s.key;
        EXPECT_EQ(field.cursor_pos, s.pos) << s.key;
        EXPECT_EQ(selected(), s.selected) << s.key;
    }
}

TEST_F(SelectionTest, CtrlASelectsAllAndTheSelectionGoesWithTheFocus) {
    type("Ctrl+A");
    EXPECT_EQ(selected(), "Frost bolt");
    EXPECT_EQ(field.cursor_pos, 10);
    window.change_focus(-1);
    EXPECT_FALSE(field.has_selection());
    // An edit position set from outside ends a selection.
    window.change_focus(0);
    type("Ctrl+A");
    // A plain assignment is enough to end the selection, so code that sets the position does not
    // have to clear anything itself.
    field.cursor_pos = 3;
    EXPECT_FALSE(field.has_selection());
}

TEST_F(SelectionTest, CopyCutAndPasteGoThroughTheClipboardAsUtf8) {
    field.change_text("%s", "Fr\x94st bolt"); // o with diaeresis in code page 437
    field.cursor_pos = 0;
    type("Shift+Right");
    type("Shift+Right");
    type("Shift+Right");
    type("Ctrl+C");
    // Three characters become four bytes, since the accented letter takes two in UTF-8 but one in
    // the field.
    EXPECT_EQ(machine().clipboard(), "Fr\xC3\xB6");
    EXPECT_STREQ(field.text, "Fr\x94st bolt") << "a copy changes nothing";
    type("End");
    type("Shift+Left");
    type("Shift+Left");
    type("Shift+Left");
    type("Shift+Left");
    type("Ctrl+X");
    EXPECT_EQ(machine().clipboard(), "bolt");
    EXPECT_STREQ(field.text, "Fr\x94st ");
    type("Home");
    type("Ctrl+V");
    EXPECT_STREQ(field.text, "boltFr\x94st ");
    EXPECT_EQ(field.cursor_pos, 4);
    // A paste replaces the selection.
    machine().set_clipboard("\xC3\x89t\xC3\xA9");
    // The paste left the position at 4, behind bolt, so this selects the remaining six characters,
    // which the next paste replaces.
    type("Shift+End");
    type("Ctrl+V");
    EXPECT_STREQ(field.text, "bolt\x90t\x82");
    EXPECT_TRUE(notes.empty());
    // Nothing selected: Ctrl+C and Ctrl+X leave the clipboard alone.
    type("Ctrl+C");
    type("Ctrl+X");
    EXPECT_EQ(machine().clipboard(), "\xC3\x89t\xC3\xA9");
}

TEST_F(SelectionTest, PastesAreCutToTheFieldAndItsLine) {
    struct Case {
        const char* clipboard;
        const char* text;
        const char* note; // empty: none
    };
    // The field holds 11 characters and starts with eight, so three are free. A paste stops at a
    // line break without a note, and a tab becomes a space. The strings are split before the 5
    // because it is a hex digit and would otherwise be read as part of the escape in front of it.
    const Case cases[] = {
        {"0123456789", "012xxxxxxxx", "Name holds at most 11 characters: the paste was cut to 3"},
        {"ab\ncd", "abxxxxxxxx", ""},
        {"a\tb", "a bxxxxxxxx", ""},
        {"\xE2\x82\xAC"
         "5\xE2\x98\xBA",
         "5xxxxxxxx", "2 pasted characters are not in the game's code page 437 and were left out"},
        {"\xE2\x82\xAC"
         "5",
         "5xxxxxxxx", "1 pasted character is not in the game's code page 437 and was left out"},
    };
    for (const Case& c : cases) {
        notes.clear();
        field.change_text("%s", "xxxxxxxx");
        field.cursor_pos = 0;
        machine().set_clipboard(c.clipboard);
        type("Ctrl+V");
        EXPECT_STREQ(field.text, c.text) << c.clipboard;
        // The whole list is compared, so an unexpected or repeated note fails the case as well.
        EXPECT_EQ(notes, (c.note[0] != '\0' ? std::vector<std::string>{c.note}
                                            : std::vector<std::string>{}))
            << c.clipboard;
    }
}

// A clipboard with nothing the field can take pastes nothing: the selection
// stays, as it is.
TEST_F(SelectionTest, APasteOfNothingKeepsTheSelection) {
    for (const char* clipboard : {"", "\xE2\x98\xBA\xE2\x98\xBA"}) {
        field.change_text("%s", "Frost bolt");
        field.cursor_pos = 0;
        machine().set_clipboard(clipboard);
        // The whole text is selected, so a paste that replaced it with nothing would empty the
        // field.
        type("Shift+End");
        type("Ctrl+V");
        EXPECT_STREQ(field.text, "Frost bolt") << clipboard;
        EXPECT_EQ(selected(), "Frost bolt") << clipboard;
    }
}

TEST_F(SelectionTest, AFullFieldRefusesACharacterWithANote) {
    field.change_text("%s", "Frost bolt!");
    field.cursor_pos = 11;
    type("x");
    EXPECT_STREQ(field.text, "Frost bolt!");
    // The field is full at 11 characters, so the x is dropped and one note is given.
    EXPECT_EQ(notes, std::vector<std::string>{"Name holds at most 11 characters"});
    // With a selection the character replaces it.
    type("Shift+Left");
    type("x");
    EXPECT_STREQ(field.text, "Frost boltx");
    // Replacing the selected sign keeps the length at 11, so no second note may appear.
    EXPECT_EQ(notes.size(), 1U);
}

// The second release of a double click selects the word under the pointer, or
// the run of spaces or signs there.
TEST_F(SelectionTest, ADoubleClickSelectsAWord) {
    field.change_text("%s", "Ice: bolt");
    struct Case {
        int column;
        const char* word;
    };
    for (const Case c : {Case{1, "Ice"}, Case{3, ":"}, Case{4, " "}, Case{7, "bolt"}}) {
        // The pause keeps the clicks of one case from pairing with those of the case before.
        machine().advance_ms(2000);
        // Text starts at 102 with 8 pixels a character, so this is 3 pixels into the column:
        // column 7 gives 161, inside the l of bolt.
        move_pass(window, 102 + 8 * c.column + 3, 55);
        for (int i = 0; i < 2; ++i) {
            button_pass(window, true);
            button_pass(window, false);
        }
        EXPECT_EQ(selected(), c.word) << c.column;
    }
    machine().advance_ms(2000);
    button_pass(window, true);
    EXPECT_FALSE(field.has_selection()) << "a press ends it";
    button_pass(window, false);
    // Lets the last click grow old, so that a later one cannot form a double click with it.
    machine().advance_ms(2000);
}

// The selected characters show in the selection's colours (white on the
// title bar's blue), a bar one pixel above and below the text; the rest of the
// field, and the field once the selection ends, look as always.
TEST_F(SelectionTest, TheSelectionIsDrawnInTheToolkitsColours) {
    // The cursor bar would differ between the pictures, so it is hidden before each one is read.
    cursor->hide();
    const morvane_test::Area plain = morvane_test::read_screen();
    type("Shift+Right");
    type("Shift+Right");
    type("Shift+Right"); // "ost", characters 2 to 4
    cursor->hide();
    const morvane_test::Area selected_screen = morvane_test::read_screen();
    put_screen(plain);
    // Paints the expected selection over the plain picture: three characters from column 2, x 118
    // to 141. Rows 52 to 59 hold the glyphs, and 51 and 60 are the bar's extra rows. Whatever lies
    // outside must match the plain field.
    for (int px = 102 + 16; px < 102 + 40; ++px) {
        for (int py = 51; py <= 60; ++py) {
            // The cast keeps character codes above 127 from becoming negative indexes into the
            // font.
            const auto code = static_cast<unsigned char>(field.text[(px - 102) / 8]);
            const int row = py - 52;
            // The row is tested first, so the font is not read for the two extra rows; the highest
            // bit of a font row is its leftmost pixel.
            const bool lit = row >= 0 && row < 8 &&
                             (platform::font8x8[code][row] & (0x80 >> ((px - 102) % 8))) != 0;
            platform::putpixel(px, py, lit ? 15 : 1);
        }
    }
    const morvane_test::Area expected = morvane_test::read_screen();
    put_screen(selected_screen);
    EXPECT_TRUE(morvane_test::screen_matches(expected, "selection"));

    // Left ends the selection at its start, 2, where the edit position was for the plain picture,
    // so the two screens can be compared directly.
    type("Left");
    cursor->hide();
    EXPECT_EQ(field.cursor_pos, 2);
    EXPECT_TRUE(morvane_test::screen_matches(plain, "selection-ended"));
}
