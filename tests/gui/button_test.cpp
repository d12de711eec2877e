// Buttons, labels, frames and check boxes.
#include <vector>

#include "gui/guivga_button.h"
#include "gui/guivga_check.h"
#include "gui/guivga_frame.h"
#include "gui/guivga_label.h"
#include "gui/guivga_window.h"
#include "gui_fixture.h"

namespace {

// Global because the callback gets just a BASE_GUI pointer. Tests that count set it to 0 first.
int clicks = 0;
void count_click(BASE_GUI*) {
    ++clicks;
}

} // namespace

using ButtonTest = GuiTest;

// BUTTON_VGA 64 x 20 at (100, 100): outline at inset 0, rings at 1 and 2,
// face from inset 3.
TEST_F(ButtonTest, RingsAndFaceInset) {
    // The dark colour is expected on the left and bottom rings, the bright one on the top and
    // right. Pressing swaps the two, and hovering changes the outline alone.
    struct Look {
        const char* name;
        bool pressed, hover;
        int outline, dark, bright;
    };
    const Look looks[] = {
        {"raised", false, false, 0, 8, 15},
        {"pressed", true, false, 0, 15, 8},
        {"hover", false, true, 15, 8, 15},
    };
    for (const Look& look : looks) {
        // Colour 2 is not used by the button, so the probes at 99 and 164 show that nothing was
        // drawn outside it.
        fill_screen(2);
        BUTTON_VGA button(64, 20, nullptr, nullptr, def_colors);
        button.move(100, 100);
        button.pressed = look.pressed ? 1 : 0;
        button.hover = look.hover ? 1 : 0;
        button.draw();
        // The last column and row belong to the button: 100 + 64 - 1 = 163 and 100 + 20 - 1 = 119.
        const int x2 = 163;
        const int y2 = 119;
        struct Probe {
            int px, py, colour;
        };
        const Probe probes[] = {
            {100, 110, look.outline},
            {x2, 110, look.outline},
            {130, 100, look.outline},
            {130, y2, look.outline},
            {101, 110, look.dark},
            {102, 110, look.dark},
            {130, y2 - 1, look.dark},
            {130, y2 - 2, look.dark},
            {x2 - 1, 110, look.bright},
            {x2 - 2, 110, look.bright},
            {130, 101, look.bright},
            {130, 102, look.bright},
            {103, 110, 7},
            {130, 103, 7},
            {x2 - 3, y2 - 3, 7}, // inset 3
            {104, 110, 7},
            {130, 104, 7},
            {x2 - 4, y2 - 4, 7},
            {99, 110, 2},
            {x2 + 1, 110, 2},
        };
        for (const Probe& p : probes) {
            EXPECT_EQ(pixel(p.px, p.py), p.colour) << look.name << " " << p.px << "," << p.py;
        }
    }
    // The picture is saved just for a failed run, after all three looks have been probed.
    if (HasFailure()) {
        snapshot("button-rings");
    }
}

TEST_F(ButtonTest, CaptionCentredAndShiftedWhenPressed) {
    for (const bool pressed : {false, true}) {
        // Clears the caption of the first pass, which would otherwise show one pixel beside the
        // shifted one.
        platform::cleardevice();
        BUTTON_VGA button(64, 20, "Ok", nullptr, def_colors);
        button.move(100, 100);
        button.pressed = pressed ? 1 : 0;
        button.draw();
        // 16 x 8 pixels centred in 64 x 20: from (124, 106).
        const int shift = pressed ? 1 : 0;
        EXPECT_TRUE(glyph_at(124 + shift, 106 + shift, 'O', 0)) << pressed;
        EXPECT_TRUE(glyph_at(132 + shift, 106 + shift, 'k', 0)) << pressed;
    }
    BUTTON_VGA focused(64, 20, "Ok", nullptr, def_colors);
    focused.move(100, 100);
    // Focus changes the colour of the caption from 0 to 15 and leaves its place alone.
    focused.has_focus = 1;
    focused.draw();
    EXPECT_TRUE(glyph_at(124, 106, 'O', 15));
}

TEST_F(ButtonTest, LowButtonNeverDrawsOutline) {
    fill_screen(2);
    // A height of 2 leaves no room for outline and rings. Drawing then switches border off in the
    // button itself.
    BUTTON_VGA button(30, 2, nullptr, nullptr, def_colors);
    button.move(50, 50);
    button.draw();
    EXPECT_EQ(button.border, 0);
    fill_screen(2);
    // The height is ample now, but border stays 0. The ring at inset 1 is drawn in colour 8, while
    // column 50 and row 50, where the outline would be, keep the fill.
    button.resize(-1, 20);
    button.draw();
    EXPECT_EQ(pixel(51, 60), 8);
    EXPECT_EQ(pixel(50, 60), 2);
    EXPECT_EQ(pixel(60, 50), 2);
}

// The button "Go" 60 x 20 at (50, 50) in a drawn window, counting its clicks.
class ButtonClickTest : public GuiTest {
protected:
    // Declared before the window because members are destroyed in reverse order: the window goes
    // while the button still exists.
    BUTTON_VGA button{60, 20, "Go", count_click, def_colors};
    WINDOW_VGA window{0, 0, 300, 200, nullptr, def_colors}; // unlinks button first

    void SetUp() override {
        GuiTest::SetUp();
        // The window stands at (0, 0), so these offsets are also screen positions: the button
        // covers 50 to 109 across and 50 to 69 down.
        window.open(50, 50, &button);
        window.draw();
        clicks = 0;
    }
};

// The click is counted on release, not on the press. The press that brings the focus reports
// GUI_FOCUS in place of a mouse down.
TEST_F(ButtonClickTest, PressGivesFocusReleaseClicks) {
    GUI_RETURN r = move_pass(window, 70, 60);
    EXPECT_EQ(r.event, GUI_MOUSE_MOVE);
    EXPECT_EQ(button.hover, 1);
    EXPECT_EQ(pixel(50, 60), 15); // the outline lights up
    r = button_pass(window, true);
    EXPECT_EQ(r.event, GUI_FOCUS);
    EXPECT_EQ(r.focus, 0);
    EXPECT_EQ(button.pressed, 1);
    EXPECT_EQ(clicks, 0);
    r = button_pass(window, false);
    EXPECT_EQ(r.id, 0);
    EXPECT_EQ(r.focus, 0);
    EXPECT_EQ(r.type, 1);
    EXPECT_EQ(r.event, GUI_CLICK);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button.pressed, 0);
    // Focused now: the next press reports a plain mouse down.
    EXPECT_EQ(button_pass(window, true).event, GUI_MOUSE_DOWN);
    EXPECT_EQ(button_pass(window, false).event, GUI_CLICK);
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonClickTest, DragOffReleasesWithoutClick) {
    move_pass(window, 70, 60);
    button_pass(window, true);
    // Leaving with the mouse button held lets the button up at once, so the release at (200, 150)
    // finds nothing pressed and counts no click.
    const GUI_RETURN r = move_pass(window, 200, 150);
    EXPECT_EQ(r.event, GUI_MOUSE_LEAVE);
    EXPECT_EQ(button.pressed, 0);
    EXPECT_EQ(pixel(51, 60), 8); // raised again
    EXPECT_EQ(button_pass(window, false).event, GUI_NONE);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonClickTest, SlidingOnWithButtonHeldPressesAndReleaseClicks) {
    move_pass(window, 200, 150);
    button_pass(window, true);
    // Entering with the mouse button already down is treated like a press: it takes the focus, and
    // the release then clicks.
    EXPECT_EQ(move_pass(window, 70, 60).event, GUI_FOCUS);
    EXPECT_EQ(button.pressed, 1);
    EXPECT_EQ(button_pass(window, false).event, GUI_CLICK);
    EXPECT_EQ(clicks, 1);
}

// The small arrow buttons of drop-down lists and scroll bars: 14 x 14, bevel 2,
// the arrow glyph filling the face. A press and its release on a focused one
// (nothing else changes) must leave the whole screen as it was.
TEST_F(ButtonTest, PressAndReleaseOfAnArrowButtonLeaveNoTrace) {
    for (const unsigned char arrow : {24, 25}) {
        platform::cleardevice();
        const char caption[2] = {static_cast<char>(arrow), '\0'};
        BUTTON_VGA button(14, 14, caption, nullptr, def_colors);
        // The outline and two rings take 3 pixels a side, leaving 14 - 6 = 8 for the glyph. It
        // starts at 53, and at 54 while pressed.
        button.bevel = 2;
        WINDOW_VGA window(0, 0, 300, 200, nullptr, def_colors);
        window.open(50, 50, &button);
        window.draw();
        // Focus is given before the picture is taken. Otherwise the press would bring it, and the
        // caption's new colour would count as a trace.
        window.change_focus(button.id);
        move_pass(window, 57, 57);
        // Taken after the mouse has moved onto the button, so the lit outline is in both pictures.
        const morvane_test::Area before = morvane_test::read_screen();
        EXPECT_EQ(button_pass(window, true).event, GUI_MOUSE_DOWN);
        EXPECT_TRUE(glyph_at(54, 54, arrow, 15)) << "pressed: one pixel down and right";
        EXPECT_EQ(button_pass(window, false).event, GUI_CLICK);
        EXPECT_TRUE(morvane_test::screen_matches(before, "arrow-released")) << int{arrow};
    }
}

TEST_F(ButtonTest, DisabledOrHiddenReportsNothing) {
    // Hidden and disabled are tried one at a time, each with the other flag left alone, so either
    // must be enough to silence the button.
    for (const bool hide : {false, true}) {
        BUTTON_VGA button(60, 20, "Go", count_click, def_colors);
        WINDOW_VGA window(0, 0, 300, 200, nullptr, def_colors);
        window.open(50, 50, &button);
        (hide ? button.visible : button.enabled) = 0;
        clicks = 0;
        EXPECT_EQ(move_pass(window, 70, 60).event, 0);
        EXPECT_EQ(button_pass(window, true).event, 0);
        EXPECT_EQ(button_pass(window, false).event, 0);
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(button.hover, 0);
    }
}

TEST_F(ButtonTest, EnterClicksAtOnceAndTogglesWithoutRedraw) {
    BUTTON_VGA button(60, 20, "Off", count_click, def_colors);
    WINDOW_VGA window(0, 0, 300, 200, nullptr, def_colors);
    window.open(50, 50, &button);
    button.change_togtext("%s", "On");
    window.draw();
    // The button is the first and only one in the window, with id 0. Enter goes to whichever
    // element has the focus.
    window.change_focus(0);
    clicks = 0;
    const morvane_test::Area before = morvane_test::read_screen();
    // The test machine's own clock: Enter must click without letting any time pass, as a pause for
    // showing the button pressed would.
    const auto start = machine().now_us();
    const GUI_RETURN r = key_pass(window, "Enter");
    EXPECT_EQ(r.event, GUI_CLICK);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(machine().now_us() - start, 0U);
    EXPECT_EQ(button.toggled, 1);
    // The button is toggled, yet the screen still shows "Off". The second caption appears at the
    // next draw, not on Enter.
    EXPECT_TRUE(morvane_test::screen_matches(before, "after-enter"));
    // A mouse click flips it back and shows the first caption again.
    move_pass(window, 70, 60);
    button_pass(window, true);
    button_pass(window, false);
    EXPECT_EQ(button.toggled, 0);
}

TEST_F(ButtonTest, CaptionsAreCopiedAndLiteral) {
    char caption[] = "50%s";
    BUTTON_VGA button(60, 20, caption, nullptr, def_colors);
    // Changes the caller's array after construction. The button still shows '5', so it holds its
    // own copy.
    caption[0] = 'X';
    EXPECT_STREQ(button.text, "50%s");
    button.move(10, 10);
    button.draw();
    // Four characters are 32 pixels wide, so the text starts at (60 - 32) / 2 = 14, and '%' as the
    // third follows at 14 + 16 = 30. A caption read as a format would lose its "%s".
    EXPECT_TRUE(glyph_at(10 + 14, 16, '5', 0));
    EXPECT_TRUE(glyph_at(10 + 30, 16, '%', 0));
    button.change_togtext("%s", "On");
    button.toggled = 1;
    button.draw();
    EXPECT_TRUE(glyph_at(10 + 22, 16, 'O', 0)); // the second caption, 16 pixels wide
    // Removes the second caption while toggled is still 1. Drawing must then fall back to the
    // first and not use a null pointer.
    button.change_togtext(nullptr);
    EXPECT_EQ(button.togtext, nullptr);
    button.draw();
    EXPECT_TRUE(glyph_at(10 + 14, 16, '5', 0)); // no second caption: the first again
    // Unlike the constructor, this reads its text as a format, so a caption from outside has to go
    // through "%s".
    button.change_text("%d items", 3);
    EXPECT_STREQ(button.text, "3 items");
    button.change_text(nullptr);
    EXPECT_EQ(button.text, nullptr);
    button.destroy();
    EXPECT_EQ(button.togtext, nullptr);
}

using LabelTest = GuiTest;

TEST_F(LabelTest, SizesToText) {
    LABEL_VGA label(nullptr, def_colors);
    // A label without text holds an empty string, where a button's text becomes null, so a label's
    // text can be read without a test.
    EXPECT_STREQ(label.text, "");
    EXPECT_EQ(label.width, 0);
    EXPECT_EQ(label.enabled, 0);
    label.change_text("%s", "spells.std");
    EXPECT_STREQ(label.text, "spells.std");
    // 10 characters of 8 pixels make 80.
    EXPECT_EQ(label.width, 80);
    EXPECT_EQ(label.height, 8);
    label.change_text("%s\n%s", "one", "three");
    // Two lines of 8 pixels with 2 between them make 18.
    EXPECT_EQ(label.height, 18);
    label.change_text(nullptr);
    EXPECT_STREQ(label.text, "");
    EXPECT_EQ(label.width, 0);
    LABEL_VGA literal("100%d", def_colors);
    EXPECT_STREQ(literal.text, "100%d");
    std::string long_text(1500, 'a');
    literal.change_text("%s", long_text.c_str());
    // 1500 characters go in and 1001 are kept: text that is too long is cut, not refused.
    EXPECT_EQ(std::string(literal.text).size(), 1001U);
    EXPECT_EQ(literal.check(), GUI_NONE);
}

TEST_F(LabelTest, DrawsTextWithBackgroundOneLarger) {
    fill_screen(2);
    LABEL_VGA label("Hi", def_colors);
    label.move(100, 100);
    label.bg_print = 1;
    label.draw();
    // The text covers 100 to 115 across and 100 to 107 down. The background reaches one pixel
    // further on each side, 99 to 116 and 99 to 108, and the next pixels keep the fill.
    EXPECT_EQ(pixel(99, 99), 7);
    EXPECT_EQ(pixel(116, 108), 7);
    EXPECT_EQ(pixel(98, 99), 2);
    EXPECT_EQ(pixel(117, 108), 2);
    EXPECT_TRUE(glyph_at(100, 100, 'H', 0));
}

using FrameTest = GuiTest;

TEST_F(FrameTest, TitleSitsOnTopLine) {
    fill_screen(7);
    FRAME_VGA frame;
    frame.init(200, 100, "Group", def_colors);
    frame.move(100, 50);
    ASSERT_NE(frame.label, nullptr);
    // The title stands 16 pixels in from the left and 4 above the line, so its 8 rows are centred
    // on row 50.
    EXPECT_EQ(frame.label->x, 116);
    EXPECT_EQ(frame.label->y, 46);
    EXPECT_EQ(frame.label->bg_print, 1);
    frame.draw();
    EXPECT_EQ(pixel(100, 50), 0);
    EXPECT_EQ(pixel(300, 150), 0); // the outline spans width + 1 by height + 1
    EXPECT_EQ(pixel(108, 50), 0);
    EXPECT_TRUE(glyph_at(116, 46, 'G', 0));
    // Five letters cover 116 to 155 and the background adds one pixel each way. The line is thus
    // broken from 115 to 156 and goes on at 157.
    EXPECT_EQ(pixel(115, 50), 7); // the title's background covers the line
    EXPECT_EQ(pixel(156, 50), 7);
    EXPECT_EQ(pixel(157, 50), 0);
    EXPECT_EQ(frame.check(), GUI_NONE);
    frame.change_title("50%");
    EXPECT_STREQ(frame.label->text, "50%");
}

TEST_F(FrameTest, WindowMoveCarriesTitle) {
    FRAME_VGA frame;
    WINDOW_VGA window(10, 10, 300, 200, nullptr, def_colors);
    frame.init(100, 50, "G", def_colors);
    // 10 + 90 and 10 + 40 put the frame at (100, 50) on screen, and its title at 100 + 16 = 116.
    window.open(90, 40, &frame);
    EXPECT_EQ(frame.label->x, 116);
    window.moverel(10, 20);
    EXPECT_EQ(frame.label->x, 126);
    // The title started at 50 - 4 = 46 and moves down by 20. The frame has to pass the move on,
    // since its label was not added to the window here.
    EXPECT_EQ(frame.label->y, 66);
}

// Tab and Shift+Tab pass over frames and labels.
TEST_F(FrameTest, FramesAndLabelsTakeNoFocus) {
    WINDOW_VGA window(10, 10, 300, 200, nullptr, def_colors);
    BUTTON_VGA first(40, 16, "A", nullptr, def_colors);
    FRAME_VGA frame;
    frame.init(100, 50, "Effect", def_colors);
    LABEL_VGA label("Spell", def_colors);
    BUTTON_VGA second(40, 16, "B", nullptr, def_colors);
    window.open(10, 10, &first);
    window.open(10, 40, &frame);
    window.open(10, 100, &label);
    window.open(10, 130, &second);
    window.draw();
    window.change_focus(first.id);
    struct Step {
        const char* key;
        short focus;
    };
    // With two buttons each direction also has to wrap: the second Tab goes from the last back to
    // the first, and the first Shift+Tab from the first to the last.
    for (const Step s : {Step{"Tab", second.id}, Step{"Tab", first.id},
                         Step{"Shift+Tab", second.id}, Step{"Shift+Tab", first.id}}) {
        key_pass(window, s.key);
        EXPECT_EQ(window.focus_id, s.focus) << s.key;
    }
    // The window was declared before its elements and would outlive them. Destroying it here lets
    // go of them while they still exist.
    window.destroy();
}

using CheckTest = GuiTest;

TEST_F(CheckTest, SizeFromTitle) {
    CHECK_VGA box(0, "Flag", def_colors);
    EXPECT_EQ(box.box_width, 12);
    EXPECT_EQ(box.box_height, 12);
    EXPECT_EQ(box.height, 12);
    // Four letters of 8 pixels, the box of 12 and one pixel more: 32 + 12 + 1 = 45.
    EXPECT_EQ(box.width, 45);
}

TEST_F(CheckTest, BoxMarkAndTitlePixels) {
    fill_screen(7);
    CHECK_VGA box(1, "Flag", def_colors);
    box.move(200, 100);
    box.draw();
    struct Probe {
        int px, py, colour;
    };
    // The 12 pixel box covers 200 to 211 across and 100 to 111 down. The lines at 199, 212, 99 and
    // 112 lie outside it and make it look sunken.
    const Probe probes[] = {
        {200, 105, 0},  {211, 105, 0},  {205, 100, 0}, {205, 111, 0}, // outline
        {201, 101, 15}, {210, 110, 15},                               // field
        {205, 99, 8},   {212, 105, 8},                                // top and right
        {199, 105, 15}, {205, 112, 15},                               // left and bottom
        {213, 105, 7},  {166, 105, 7},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(pixel(p.px, p.py), p.colour) << p.px << "," << p.py;
    }
    EXPECT_TRUE(glyph_at(202, 102, 251, 0));
    // "Flag" ends at x - 1, vertically centred: rows 102 to 109.
    EXPECT_TRUE(glyph_at(168, 102, 'F', 0));
    // The title starts at 200 - 32 = 168, left of the box's own x, so the fourth letter begins at
    // 168 + 24 = 192.
    EXPECT_TRUE(glyph_at(192, 102, 'g', 0));
    box.value = 0;
    // Redraws the value without the rest of the box. It has to clear the old mark, so all 64
    // pixels of its cell must show the field colour.
    box.draw_value();
    for (int py = 102; py < 110; ++py) {
        for (int px = 202; px < 210; ++px) {
            EXPECT_EQ(pixel(px, py), 15);
        }
    }
    if (HasFailure()) {
        snapshot("check-box");
    }
}

TEST_F(CheckTest, PressTakesFocusReleaseToggles) {
    CHECK_VGA box(0, "Flag", def_colors);
    WINDOW_VGA window(0, 0, 300, 200, nullptr, def_colors);
    window.open(100, 50, &box);
    window.draw();
    move_pass(window, 105, 55);
    EXPECT_EQ(button_pass(window, true).event, GUI_FOCUS);
    EXPECT_EQ(window.focus_id, 0);
    // The press takes the focus and leaves the value alone; the change comes with the release.
    EXPECT_EQ(box.value, 0);
    EXPECT_EQ(button_pass(window, false).event, GUI_CLICK);
    EXPECT_EQ(box.value, 1);
    EXPECT_TRUE(glyph_at(102, 52, 251, 0));
    // Without the focus a release does not toggle: press elsewhere, slide on, release.
    window.change_focus(-1);
    move_pass(window, 200, 150);
    button_pass(window, true);
    move_pass(window, 105, 55);
    // Sliding on with the mouse button held does not take the focus here, unlike with a
    // BUTTON_VGA, so the release is a plain mouse up.
    EXPECT_EQ(button_pass(window, false).event, GUI_MOUSE_UP);
    EXPECT_EQ(box.value, 1);
    EXPECT_EQ(window.focus_id, -1);
    // Outside the box (on the title area to the right) nothing reacts.
    move_pass(window, 130, 55);
    // The box ends at column 111, so a press at 130 misses it.
    EXPECT_EQ(button_pass(window, true).event, GUI_NONE);
    button_pass(window, false);
}
