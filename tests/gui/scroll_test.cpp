// The vertical scroll bar.
#include "gui/guivga_scroll.h"
#include "gui/guivga_window.h"
#include "gui_fixture.h"

// A bar 15 x 100 at (300, 50) with values 0 .. 20: arrows and thumb 14 high,
// the thumb's top runs from y 64 to 122 over 58 pixels.
class ScrollTest : public GuiTest {
protected:
    VSCROLL_VGA bar{15, 100, 20, def_colors};
    WINDOW_VGA window{0, 0, 400, 300, nullptr, def_colors}; // unlinks bar first

    void SetUp() override {
        GuiTest::SetUp();
        // The first control opened gets id 0, which the focus tests rely on.
        window.open(300, 50, &bar);
        window.draw();
    }

    // Moves first, so the pointer rests on the target before the press, and returns only what the
    // release pass reports; the result of the press pass is dropped.
    GUI_RETURN click(int px, int py) {
        move_pass(window, px, py);
        button_pass(window, true);
        return button_pass(window, false);
    }
};

// The parts stack from the bar's top at 50: the thumb starts under the 14-pixel up arrow at 64,
// and the down arrow starts at 50 + 100 - 14 = 136.
TEST_F(ScrollTest, ConstructionPlacesChildren) {
    EXPECT_EQ(bar.type, 2);
    EXPECT_EQ(bar.step, 2);
    EXPECT_EQ(bar.up_arrow->y, 50);
    EXPECT_EQ(bar.down_arrow->y, 136);
    EXPECT_EQ(bar.button->y, 64);
    EXPECT_EQ(bar.up_arrow->bevel, 2);
    EXPECT_EQ(bar.up_arrow->width, 15);
    EXPECT_STREQ(bar.up_arrow->text, "\x18");
    EXPECT_STREQ(bar.down_arrow->text, "\x19");
    EXPECT_EQ(bar.button->text, nullptr);
}

// Both directions round down, so they are not exact inverses: value 7 gives 64 + 7 * 58 / 20 = 84,
// but y 84 gives 20 * 20 / 58 = 6. Values below the minimum give the top of the track, while 21
// gives 136, the down arrow's y, and not the thumb's lowest place at 122.
TEST_F(ScrollTest, FindYAndFindValue) {
    struct YCase {
        short v, y;
    };
    for (const YCase& c : {YCase{0, 64}, YCase{10, 93}, YCase{20, 122}, YCase{-1, 64},
                           YCase{21, 136}, YCase{7, 84}}) {
        EXPECT_EQ(bar.find_y(c.v), c.y) << c.v;
    }
    struct VCase {
        short y, v;
    };
    for (const VCase& c : {VCase{136, 20}, VCase{200, 20}, VCase{64, 0}, VCase{10, 0}, VCase{65, 0},
                           VCase{93, 10}, VCase{122, 20}, VCase{84, 6}}) {
        EXPECT_EQ(bar.find_value(c.y), c.v) << c.y;
    }
}

// The arrows take 28 of the 40 pixels, which leaves 12 for a thumb 14 high. With no room to
// travel, the thumb stays at 114 for the values tried; only y 126, where the down arrow starts,
// counts as the maximum.
TEST_F(ScrollTest, CrowdedBarKeepsThumbAtTop) {
    VSCROLL_VGA small(15, 40, 10, def_colors);
    small.move(100, 100);
    for (short v : {0, 5, 10}) {
        EXPECT_EQ(small.find_y(v), 114);
    }
    EXPECT_EQ(small.find_value(126), 10);
    EXPECT_EQ(small.find_value(125), 0);
    EXPECT_EQ(small.find_value(100), 0);
}

// With both limits at 0 there is no range to scale over, so the value stays put and the thumb
// rests under the up arrow.
TEST_F(ScrollTest, EqualLimitsIgnoreValueChanges) {
    VSCROLL_VGA flat(15, 100, 0, def_colors);
    flat.move(100, 100);
    flat.change_absvalue(5);
    EXPECT_EQ(flat.value, 0);
    EXPECT_EQ(flat.button->y, 114);
}

// The calls build on each other. Lowering the maximum to 5 pulls the value down from 15. A minimum
// of 8 is cut to the maximum of 5, and a maximum of 2 is raised to the minimum of 5, so the limits
// never cross. The relative calls then widen the range to 0 .. 10.
TEST_F(ScrollTest, LimitChangesClampValue) {
    bar.change_absvalue(15);
    EXPECT_EQ(bar.value, 15);
    EXPECT_EQ(bar.button->y, bar.find_y(15));
    bar.change_absmax(5);
    EXPECT_EQ(bar.max, 5);
    EXPECT_EQ(bar.value, 5);
    bar.change_absmin(8);
    EXPECT_EQ(bar.min, 5);
    EXPECT_EQ(bar.value, 5);
    bar.change_absmax(2);
    EXPECT_EQ(bar.max, 5);
    bar.change_relmin(-5);
    EXPECT_EQ(bar.min, 0);
    bar.change_relmax(5);
    EXPECT_EQ(bar.max, 10);
    bar.change_absvalue(99);
    EXPECT_EQ(bar.value, 10);
    bar.reset();
    EXPECT_EQ(bar.value, 0);
    EXPECT_EQ(bar.min, 0);
    EXPECT_EQ(bar.max, 0);
}

TEST_F(ScrollTest, ArrowsStepByOneTrackPagesByStep) {
    // y 140 lies in the down arrow, which covers 136 to 149.
    GUI_RETURN r = click(307, 140);
    EXPECT_EQ(r.event, GUI_CHANGE);
    EXPECT_EQ(bar.value, 1);
    // Clicking a part of the bar gives focus to the bar itself.
    EXPECT_EQ(window.focus_id, 0);
    click(307, 140);
    EXPECT_EQ(bar.value, 2);
    r = click(307, 55);
    EXPECT_EQ(r.event, GUI_CHANGE);
    EXPECT_EQ(bar.value, 1);
    // At value 1 the thumb covers 66 to 79, so 115 is track below it and adds the step of 2.
    r = click(307, 115); // track below the thumb
    EXPECT_EQ(r.event, GUI_CHANGE);
    EXPECT_EQ(bar.value, 3);
    click(307, 66); // track above the thumb, now at 72
    EXPECT_EQ(bar.value, 1);
    EXPECT_EQ(bar.button->y, bar.find_y(1));
}

TEST_F(ScrollTest, KeysWhenFocused) {
    window.change_focus(0);
    struct Step {
        const char* key;
        short value;
        short event;
    };
    // Each row starts from the value the row before left. PgUp and PgDn move by 10, not by the
    // bar's step, and a key that can't move the value any further reports GUI_NONE.
    const Step steps[] = {
        {"Down", 1, GUI_CHANGE}, {"PgDn", 11, GUI_CHANGE}, {"End", 20, GUI_CHANGE},
        {"Down", 20, GUI_NONE},  {"PgDn", 20, GUI_NONE},   {"Up", 19, GUI_CHANGE},
        {"PgUp", 9, GUI_CHANGE}, {"Home", 0, GUI_CHANGE},  {"Up", 0, GUI_NONE},
        {"Home", 0, GUI_NONE},
    };
    for (const Step& s : steps) {
        const GUI_RETURN r = key_pass(window, s.key);
        EXPECT_EQ(r.event, s.event) << s.key;
        EXPECT_EQ(bar.value, s.value) << s.key;
    }
}

TEST_F(ScrollTest, ThumbDragFollowsPointerWithinTrack) {
    // Pressed 6 pixels below the thumb's top.
    move_pass(window, 307, 70);
    button_pass(window, true);
    EXPECT_EQ(bar.button->pressed, 1);
    GUI_RETURN r = move_pass(window, 307, 93);
    EXPECT_EQ(r.event, GUI_CHANGE);
    EXPECT_EQ(bar.value, 10);
    // The thumb's top goes to the pointer itself; the 6 pixels between them at the press are not
    // kept.
    EXPECT_EQ(bar.button->y, 93);
    // Far past either end, the drag stops at the limit.
    move_pass(window, 307, 400);
    EXPECT_EQ(bar.value, 20);
    EXPECT_EQ(bar.button->y, 122);
    move_pass(window, 307, 10);
    EXPECT_EQ(bar.value, 0);
    move_pass(window, 307, 93);
    // The release reports a change too, although the value stays 10; after it, moves have no
    // effect.
    r = button_pass(window, false);
    EXPECT_EQ(r.event, GUI_CHANGE);
    EXPECT_EQ(bar.button->pressed, 0);
    EXPECT_EQ(move_pass(window, 307, 120).event, GUI_NONE);
    EXPECT_EQ(bar.value, 10);
}

TEST_F(ScrollTest, DragReleasedOffTheThumbEnds) {
    // Pressed straight on the thumb (the pointer never rested on it), then
    // released beside the bar.
    machine().post_mouse_move(307, 70);
    machine().post_mouse_button(0, true);
    // Two passes for the queued move and press, after which the thumb is pressed but not marked as
    // hovered, the state this test needs.
    pass(window);
    pass(window);
    ASSERT_EQ(bar.button->pressed, 1);
    ASSERT_EQ(bar.button->hover, 0);
    // x 380 is well to the right of the bar, which ends at 314.
    move_pass(window, 380, 93);
    button_pass(window, false);
    pass(window);
    EXPECT_EQ(bar.button->pressed, 0);
    const short value = bar.value;
    // Other events may come from the move, but the value must not follow the pointer any more.
    EXPECT_NE(move_pass(window, 380, 120).event, GUI_CHANGE);
    EXPECT_EQ(bar.value, value);
}

TEST_F(ScrollTest, DrawnLook) {
    struct Probe {
        int px, py, colour;
    };
    // Taken at value 0, with the thumb at 64 to 77, so y 100 shows bare track.
    const Probe probes[] = {
        {300, 100, 0}, {314, 100, 0}, {307, 100, 7}, // track: outline and fill
        {300, 50, 0},  {301, 55, 8},  {313, 55, 15}, // up arrow: outline, rings
        {307, 64, 0},  {301, 70, 8},                 // thumb
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(pixel(p.px, p.py), p.colour) << p.px << "," << p.py;
    }
    // The arrow glyphs sit centred in their 15 x 14 buttons.
    EXPECT_TRUE(glyph_at(303, 53, 24, 0));
    // Codes 24 and 25 are the \x18 and \x19 of the arrow texts. An 8 x 8 glyph in a 15 x 14 button
    // starts 3 pixels in from the left and top, so 136 + 3 = 139.
    EXPECT_TRUE(glyph_at(303, 139, 25, 0));
    // Moving the thumb leaves the track clean behind it.
    bar.change_absvalue(20);
    // The thumb now starts at 122, so the rows it passed over must all show the fill colour.
    for (int py = 64; py < 122; ++py) {
        EXPECT_EQ(pixel(307, py), 7) << py;
    }
    if (HasFailure()) {
        snapshot("scroll-bar");
    }
}
