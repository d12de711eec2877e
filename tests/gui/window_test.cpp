// The control base, the window, focus and the event loop.
#include <vector>

#include "gui/guivga_button.h"
#include "gui/guivga_label.h"
#include "gui/guivga_window.h"
#include "gui_fixture.h"

namespace {

// The click callback is a plain function that gets only the control, so the record has to live
// outside the tests. It outlasts each of them: clear it before counting.
std::vector<BASE_GUI*> clicked;
void record_click(BASE_GUI* control) {
    clicked.push_back(control);
}

// A geometry hook that answers 0 stops the change, and the control keeps its values.
short refuse(BASE_GUI*, short*, short*) {
    return 0;
}
// The hook gets pointers to the wanted values and may replace them; the answer 1 lets the change
// go ahead with what it wrote.
short to_origin(BASE_GUI*, short* a, short* b) {
    *a = 7;
    *b = 9;
    return 1;
}

} // namespace

using BaseGuiTest = GuiTest;

TEST_F(BaseGuiTest, MoveAndResizeKeepValues) {
    struct Case {
        short ax, ay, want_x, want_y;
    };
    // For move() a negative value keeps that coordinate, each axis on its own: (-1, 50) from (10,
    // 20) gives (10, 50). Zero is a real position. Each case starts with a new control at (10,
    // 20).
    for (const Case& c : {Case{-1, 50, 10, 50}, Case{-5, -5, 10, 20}, Case{0, 0, 0, 0}}) {
        BASE_GUI control;
        control.x = 10;
        control.y = 20;
        EXPECT_EQ(control.move(c.ax, c.ay), 1);
        EXPECT_EQ(control.x, c.want_x);
        EXPECT_EQ(control.y, c.want_y);
    }
    BASE_GUI control;
    control.width = 30;
    control.resize(-1, 20);
    EXPECT_EQ(control.width, 30);
    EXPECT_EQ(control.height, 20);
    // resize() differs from move(): only -1 keeps a size, while -2 is stored as it is.
    control.resize(-2, -1);
    EXPECT_EQ(control.width, -2);
    EXPECT_EQ(control.height, 20);
}

TEST_F(BaseGuiTest, GeometryHooksVetoOrRewrite) {
    BASE_GUI control;
    control.user_move = refuse;
    EXPECT_EQ(control.move(5, 5), 0);
    EXPECT_EQ(control.x, 0);
    // The caller asks for (100, 100), but the hook's (7, 9) is what gets stored.
    control.user_move = to_origin;
    EXPECT_EQ(control.move(100, 100), 1);
    EXPECT_EQ(control.x, 7);
    EXPECT_EQ(control.y, 9);
    control.user_resize = refuse;
    EXPECT_EQ(control.resize(50, 50), 0);
    EXPECT_EQ(control.width, 0);
}

TEST_F(BaseGuiTest, FreshControlDefaults) {
    BASE_GUI control;
    EXPECT_EQ(control.id, -1);
    EXPECT_EQ(control.enabled, 1);
    EXPECT_EQ(control.visible, 1);
    EXPECT_EQ(control.draw(), 0);
    EXPECT_EQ(control.process_keys(), GUI_NONE);
    // The sum is compared with 0 to test all six style queries at once on a control without style
    // bits.
    EXPECT_EQ(control.is_container() + control.is_closeable() + control.is_shadow() +
                  control.is_outline_move() + control.is_strechable() + control.is_swappable(),
              0);
    control.style = GUI_STYLE_CONTAINER | GUI_STYLE_CLOSEABLE;
    EXPECT_EQ(control.is_container(), 1);
    EXPECT_EQ(control.is_closeable(), 1);
    EXPECT_EQ(control.is_swappable(), 0);
}

TEST_F(BaseGuiTest, PlainMouseTestUsesHalfOpenRectangle) {
    BASE_GUI control;
    control.x = 100;
    control.y = 100;
    control.width = 20;
    control.height = 10;
    struct Case {
        int px, py;
        short want;
    };
    // From 100 with width 20 and height 10, the last points inside are x 119 and y 109; 120 and
    // 110 are already outside.
    for (const Case& c : {Case{100, 100, GUI_MOUSE_MOVE}, Case{119, 109, GUI_MOUSE_MOVE},
                          Case{120, 105, GUI_NONE}, Case{110, 110, GUI_NONE}}) {
        // The approach from three pixels to the left makes sure that the pointer has just moved
        // when check() runs.
        move_to(c.px - 3, c.py);
        move_to(c.px, c.py);
        EXPECT_EQ(control.check(), c.want) << c.px << "," << c.py;
    }
    // A press and its release at the same place: down, then click.
    machine().post_mouse_button(0, true);
    poll();
    EXPECT_EQ(control.check(), GUI_NONE); // the pointer rests at (110, 110), outside
    machine().post_mouse_button(0, false);
    poll();
    // The pointer enters with no button held, so the next press begins inside the control.
    move_to(105, 105);
    machine().post_mouse_button(0, true);
    poll();
    EXPECT_EQ(control.check(), GUI_MOUSE_DOWN);
    machine().post_mouse_button(0, false);
    poll();
    EXPECT_EQ(control.check(), GUI_CLICK);
    // The pointer still rests at (105, 105); a control without width contains no point, so it gets
    // nothing.
    control.width = 0;
    EXPECT_EQ(control.check(), GUI_NONE);
}

using WindowTest = GuiTest;

TEST_F(WindowTest, PushAssignsIdsAndChain) {
    // Controls are declared before their window. Locals are destroyed in reverse order, so the
    // controls are still alive when the window goes.
    BUTTON_VGA a(40, 16, "A", nullptr, def_colors);
    BUTTON_VGA b(40, 16, "B", nullptr, def_colors);
    BUTTON_VGA c(40, 16, "C", nullptr, def_colors);
    WINDOW_VGA window(10, 10, 200, 100, nullptr, def_colors);
    // Ids count up from 0 in the order of adding, but each new control goes to the head. The chain
    // therefore runs from the newest to the oldest: c, b, a.
    EXPECT_EQ(window.push(&a), 0);
    EXPECT_EQ(window.open(20, 30, &b), 1);
    EXPECT_EQ(window.push(&c), 2);
    // open() takes a place relative to the window: 10 + 20 and 10 + 30.
    EXPECT_EQ(b.x, 30);
    EXPECT_EQ(b.y, 40);
    EXPECT_EQ(window.head, &c);
    EXPECT_EQ(window.tail, &a);
    EXPECT_EQ(c.next, &b);
    EXPECT_EQ(a.prev, &b);
    EXPECT_EQ(c.prev, nullptr);
    EXPECT_EQ(a.next, nullptr);
    EXPECT_EQ(b.parent, &window);
    // destroy() takes the controls out of the chain but must not delete them, as they are locals
    // here. b can be added again and gets id 0, so the numbering starts afresh.
    window.destroy();
    EXPECT_EQ(b.next, nullptr);
    EXPECT_EQ(b.prev, nullptr);
    EXPECT_EQ(window.head, nullptr);
    EXPECT_EQ(window.push(&b), 0);
}

TEST_F(WindowTest, FrameAndTitleBarPixels) {
    fill_screen(2);
    WINDOW_VGA window(50, 40, 200, 100, "Test", def_colors);
    window.draw();
    // The last column and row belong to the window, hence 199 and 99: it ends at (249, 139).
    const int x2 = 50 + 199;
    const int y2 = 40 + 99;
    struct Probe {
        int px, py, colour;
    };
    const Probe probes[] = {
        {50, 90, 0},      {x2, 90, 0},      {150, 40, 0},     {150, y2, 0},     // outline
        {51, 90, 8},      {52, 90, 8},      {150, y2 - 1, 8}, {150, y2 - 2, 8}, // dark sides
        {x2 - 1, 90, 15}, {x2 - 2, 90, 15}, {150, 41, 15},    {150, 42, 15},    // light sides
        {53, 90, 7},      {150, 120, 7},    {49, 90, 2},      {x2 + 1, 90, 2},  // face, outside
        {56, 46, 1},      {x2 - 6, 57, 1},  {60, 57, 1}, // the bar (56, 46)-(243, 57)
        {55, 50, 15},     {150, 58, 15},    {150, 45, 8},     {x2 - 5, 50, 8}, // sunken frame
        {53, 50, 7},      {150, 59, 7},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(pixel(p.px, p.py), p.colour) << p.px << "," << p.py;
    }
    // "Test" is 32 pixels centred in the bar: from x 134, rows 48 to 55, and nothing else.
    EXPECT_TRUE(text_at(134, 48, "Test", 15));
    // The bar is 188 pixels wide, so the text starts (188 - 32) / 2 = 78 pixels in, at 134. The
    // loop counts pixels of the text colour elsewhere in the bar, which the check of the text
    // alone would not notice.
    int outside = 0;
    for (int py = 46; py <= 57; ++py) {
        for (int px = 56; px <= x2 - 6; ++px) {
            const bool in_text = px >= 134 && px < 166 && py >= 48 && py < 56;
            outside += !in_text && pixel(px, py) == 15 ? 1 : 0;
        }
    }
    EXPECT_EQ(outside, 0);
    if (HasFailure()) {
        snapshot("window-frame");
    }
}

TEST_F(WindowTest, TitleIsLiteralText) {
    // An untitled window of the same size gets the text drawn by hand. Four characters of 8 pixels
    // centred in 200 start at 84. A title used as a format string would not give this picture.
    WINDOW_VGA plain(10, 10, 200, 40, nullptr, def_colors);
    plain.draw();
    platform::setcolor(15);
    platform::outtextxy(10 + 84, 10 + 8, "%s%d");
    const morvane_test::Area expected = morvane_test::read_area(10, 10, 200, 40);
    // Takes the hand-made picture off the screen, so that the comparison cannot succeed on what it
    // left behind.
    plain.put_back();
    WINDOW_VGA percent(10, 10, 200, 40, "%s%d", def_colors);
    percent.draw();
    EXPECT_TRUE(morvane_test::screen_matches(expected, "title"));
}

TEST_F(WindowTest, MoveClampsToScreenAndRestoresBackground) {
    fill_screen(3);
    platform::setcolor(14);
    // The diagonal line makes a background restored at the wrong place visible; a plain colour
    // would hide the shift.
    platform::line(0, 0, 639, 479);
    const morvane_test::Area before = morvane_test::read_screen();
    WINDOW_VGA window(100, 100, 200, 100, "Move", def_colors);
    window.draw();
    const auto generation = platform::framebuffer_generation();
    // A move to the present place answers 0 and must not touch the screen, which the unchanged
    // generation count proves.
    EXPECT_EQ(window.move(100, 100), 0);
    EXPECT_EQ(platform::framebuffer_generation(), generation);
    // A window 200 wide can start at 640 - 200 = 440 at most.
    EXPECT_EQ(window.move(600, 50), 1);
    EXPECT_EQ(window.x, 440);
    EXPECT_EQ(window.y, 50);
    EXPECT_EQ(pixel(440, 50), 0);
    EXPECT_EQ(pixel(639, 149), 0);
    // Here a negative value does not mean "keep", as in the control base: x goes from 440 to 0. y
    // stops at 480 - 100 = 380.
    EXPECT_EQ(window.move(-20, 900), 1);
    EXPECT_EQ(window.x, 0);
    EXPECT_EQ(window.y, 380);
    window.put_back();
    EXPECT_TRUE(morvane_test::screen_matches(before, "background"));
}

TEST_F(WindowTest, MovingCarriesControlsAlong) {
    BUTTON_VGA button(40, 16, "Ok", nullptr, def_colors);
    WINDOW_VGA window(100, 100, 200, 100, nullptr, def_colors);
    window.open(10, 20, &button);
    window.draw();
    window.moverel(30, -40);
    // open() had put the button at (110, 120); the window's offset of (30, -40) is added to it.
    EXPECT_EQ(button.x, 140);
    EXPECT_EQ(button.y, 80);
    // The button's face moved with the picture.
    EXPECT_EQ(pixel(140, 80), 0);
    EXPECT_EQ(pixel(145, 88), 7);
}

TEST_F(WindowTest, WithoutSavedBackgroundMoveRedrawsAtNewPlace) {
    fill_screen(2);
    WINDOW_VGA window(100, 100, 100, 60, nullptr, def_colors);
    // Saving is switched off before the first draw, so back stays null and move() has no picture
    // to put back.
    window.save_back = 0;
    window.draw();
    EXPECT_EQ(window.back, nullptr);
    window.move(300, 200);
    EXPECT_EQ(pixel(300, 200), 0);
    EXPECT_EQ(pixel(350, 230), 7);
    EXPECT_EQ(pixel(150, 130), 7); // the old place is not repaired
}

TEST_F(WindowTest, TooLargeBackgroundIsNotSaved) {
    WINDOW_VGA full(0, 0, 640, 480, nullptr, def_colors);
    full.draw();
    EXPECT_EQ(full.back, nullptr);
    full.put_back(); // nothing to restore; must not fail
    // 400 x 300 pixels are still saved, while the 600 x 240 of the next test are not; the two hold
    // the limit between them.
    WINDOW_VGA fits(0, 0, 400, 300, nullptr, def_colors);
    fits.draw();
    EXPECT_NE(fits.back, nullptr);
}

TEST_F(WindowTest, WindowTooLargeToSaveIsRedrawnWhereItMoved) {
    BUTTON_VGA button(40, 16, "Ok", nullptr, def_colors);
    // The reference is drawn where the large window will end up. Only the window's own area is
    // compared, since nothing can repair the ground around it.
    WINDOW_VGA reference(0, 50, 600, 240, "Big", def_colors);
    reference.save_back = 0;
    reference.open(10, 40, &button);
    reference.draw();
    const morvane_test::Area expected = morvane_test::read_area(0, 50, 600, 240);
    // Frees the button from the first window, so that the second one can take it into its own
    // chain.
    reference.destroy();

    // Wipes out the reference picture, so that the match can only come from the redraw after the
    // move.
    fill_screen(2);
    WINDOW_VGA big(20, 100, 600, 240, "Big", def_colors);
    big.open(10, 40, &button);
    big.draw();
    EXPECT_EQ(big.back, nullptr);
    EXPECT_EQ(big.move(0, 50), 1);
    EXPECT_EQ(button.x, 10);
    EXPECT_EQ(button.y, 90);
    EXPECT_TRUE(morvane_test::screen_matches(expected, "big-moved"));
}

TEST_F(WindowTest, TitleBarDragFollowsMouseUntilSameButtonReleased) {
    fill_screen(5);
    const morvane_test::Area before = morvane_test::read_screen();
    BUTTON_VGA button(40, 16, "Ok", nullptr, def_colors);
    WINDOW_VGA window(100, 100, 200, 100, "Drag", def_colors);
    window.open(20, 40, &button);
    window.draw();
    // The button gets the focus first, so that the -1 expected at the end shows that the press on
    // the bar took it away.
    window.change_focus(0);
    move_to(150, 110);
    // The whole drag is posted ahead, because a single pass follows it through to the release.
    // Between press and release the pointer goes from (150, 110) to (200, 150), so window and
    // button both shift by (50, 40).
    machine().post_mouse_button(0, true);
    machine().post_mouse_move(170, 130);
    machine().post_mouse_button(1, true);
    machine().post_mouse_button(1, false); // another button: the drag goes on
    machine().post_mouse_move(200, 150);
    machine().post_mouse_button(0, false);
    machine().post_mouse_move(260, 200); // after the drag: not followed
    const GUI_RETURN r = pass(window);
    EXPECT_EQ(r.id, -1);
    EXPECT_EQ(r.focus, -1);
    EXPECT_EQ(r.type, 4);
    EXPECT_EQ(r.event, 1);
    EXPECT_EQ(window.x, 150);
    EXPECT_EQ(window.y, 140);
    EXPECT_EQ(button.x, 170);
    EXPECT_EQ(button.y, 180);
    EXPECT_EQ(window.focus_id, -1);
    window.put_back();
    EXPECT_TRUE(morvane_test::screen_matches(before, "after-drag"));
    // The last mouse move may still be waiting in the queue and must not reach a later test.
    machine().clear_input();
}

TEST_F(WindowTest, PressOutsideTitleBarDoesNotDrag) {
    WINDOW_VGA window(100, 100, 200, 100, "Drag", def_colors);
    window.draw();
    // This point is inside the window but 50 rows below its top edge, far under the title bar.
    move_to(150, 150);
    const GUI_RETURN r = button_pass(window, true);
    EXPECT_EQ(r.event, 0);
    EXPECT_EQ(window.x, 100);
    button_pass(window, false);
}

namespace {

// Either answer can be set to 0 to refuse a change of focus. gains counts every call of
// got_focus(), refused ones included.
struct FocusProbe : BASE_GUI {
    short accept_gain = 1;
    short accept_loss = 1;
    int gains = 0;
    short got_focus() override {
        ++gains;
        return accept_gain;
    }
    short lost_focus() override { return accept_loss; }
};

} // namespace

TEST_F(WindowTest, FocusChangesAndVetoes) {
    FocusProbe a;
    FocusProbe b;
    WINDOW_VGA window(0, 0, 100, 100, nullptr, def_colors);
    window.push(&a);
    window.push(&b);
    window.change_focus(0);
    EXPECT_EQ(window.focus_id, 0);
    EXPECT_EQ(a.has_focus, 1);
    // The control that has the focus is asked first. If it refuses to let go, nothing changes for
    // either.
    a.accept_loss = 0;
    window.change_focus(1);
    EXPECT_EQ(window.focus_id, 0);
    EXPECT_EQ(a.has_focus, 1);
    EXPECT_EQ(b.has_focus, 0);
    a.accept_loss = 1;
    // The old control has already let go when the new one refuses. The focus does not go back, so
    // no control has it and focus_id is -1.
    b.accept_gain = 0;
    window.change_focus(1);
    EXPECT_EQ(window.focus_id, -1);
    EXPECT_EQ(a.has_focus, 0);
    EXPECT_EQ(b.has_focus, 0);
    window.change_focus(7); // no such control: taken all the same
    EXPECT_EQ(window.focus_id, 7);
    window.change_focus(0);
    // Earlier changes have already raised the count, so only the difference matters.
    // update_focus() calls got_focus() again, although the control already has the focus.
    const int gains = a.gains;
    EXPECT_EQ(window.update_focus(), 1);
    EXPECT_EQ(a.gains, gains + 1);
}

TEST_F(WindowTest, TabOrderSkipsDisabledAndWraps) {
    BUTTON_VGA a(40, 16, "A", nullptr, def_colors);
    LABEL_VGA label("label", def_colors);
    BUTTON_VGA b(40, 16, "B", nullptr, def_colors);
    BUTTON_VGA c(40, 16, "C", nullptr, def_colors);
    WINDOW_VGA window(0, 0, 300, 100, nullptr, def_colors);
    window.open(10, 30, &a);     // 0
    window.open(60, 30, &label); // 1, disabled
    window.open(110, 30, &b);    // 2
    window.open(160, 30, &c);    // 3
    window.draw();
    struct Step {
        const char* key;
        short start, want;
    };
    // The enabled controls are 0, 2 and 3. Tab goes up and wraps from 3 to 0, Shift+Tab goes the
    // other way, and both pass over the label. Without focus, both directions land on 3, the
    // newest control.
    const Step steps[] = {
        {"Tab", 0, 2},       {"Tab", 2, 3},       {"Tab", 3, 0},  {"Shift+Tab", 0, 3},
        {"Shift+Tab", 3, 2}, {"Shift+Tab", 2, 0}, {"Tab", -1, 3}, {"Shift+Tab", -1, 3},
    };
    for (const Step& s : steps) {
        // Each step sets its own start, so the steps do not depend on each other.
        window.change_focus(s.start);
        const GUI_RETURN r = key_pass(window, s.key);
        EXPECT_EQ(window.focus_id, s.want) << s.key << " from " << s.start;
        EXPECT_EQ(r.focus, s.want);
        EXPECT_EQ(r.event, 0);
    }
}

TEST_F(WindowTest, SingleControlTabRemovesThenGivesFocus) {
    BUTTON_VGA only(40, 16, "A", nullptr, def_colors);
    WINDOW_VGA window(0, 0, 300, 100, nullptr, def_colors);
    window.open(10, 30, &only);
    // With a single control there is nowhere else to go: the first Tab drops the focus, the next
    // one gives it back, and Shift+Tab drops it again.
    window.change_focus(0);
    key_pass(window, "Tab");
    EXPECT_EQ(window.focus_id, -1);
    key_pass(window, "Tab");
    EXPECT_EQ(window.focus_id, 0);
    key_pass(window, "Shift+Tab");
    EXPECT_EQ(window.focus_id, -1);
    WINDOW_VGA empty(0, 0, 300, 100, nullptr, def_colors);
    EXPECT_EQ(key_pass(empty, "Tab").event, 0);
    EXPECT_EQ(empty.focus_id, -1);
}

TEST_F(WindowTest, NewerOverlappingControlTakesTheMouse) {
    BUTTON_VGA older(60, 20, "Old", record_click, def_colors);
    BUTTON_VGA newer(60, 20, "New", record_click, def_colors);
    WINDOW_VGA window(0, 0, 300, 200, nullptr, def_colors);
    window.open(50, 50, &older);
    window.open(70, 55, &newer);
    window.draw();
    clicked.clear();
    // The older button covers x 50 to 109 and y 50 to 69, the newer one x 70 to 129 and y 55 to
    // 74, so (100, 60) lies in both.
    move_pass(window, 100, 60);
    EXPECT_EQ(button_pass(window, true).id, 1);
    const GUI_RETURN r = button_pass(window, false);
    EXPECT_EQ(r.id, 1);
    EXPECT_EQ(r.event, GUI_CLICK);
    // Exactly one entry means that the covered button's callback did not run as well. The ASSERT
    // also guards the access to the first entry.
    ASSERT_EQ(clicked.size(), 1U);
    EXPECT_EQ(clicked[0], &newer);
}

TEST_F(WindowTest, KeyPassSeesTheKeyThatMovedFocus) {
    struct KeySpy : BASE_GUI {
        // -1 would remain if process_keys() were never called.
        short seen = -1;
        short process_keys() override {
            seen = keyboard.key_code;
            return GUI_NONE;
        }
    };
    KeySpy spy;
    WINDOW_VGA window(0, 0, 300, 200, nullptr, def_colors);
    window.push(&spy);
    // No control has the focus yet, so Tab gives it to the spy. The keys are handed on after that
    // in the same pass, so the spy sees the very Tab that brought it the focus, with key code 15.
    // A control that acts on Tab has to expect this.
    key_pass(window, "Tab");
    EXPECT_EQ(window.focus_id, 0);
    EXPECT_EQ(spy.seen, 15);
}
