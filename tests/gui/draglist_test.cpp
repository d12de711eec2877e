// The drop-down list: opening, closing, choosing, events and the saved screen.
#include <string>
#include <vector>

#include "gui/guivga_button.h"
#include "gui/guivga_draglist.h"
#include "gui/guivga_window.h"
#include "parked_pointer_fixture.h"
#include "platform/font8x8.h"

namespace {

// The handlers write here what they saw, and the tests read it once the input has run. dropped
// starts at 1, so an expected 0 shows both that on_event ran and that the list had closed by then.
struct Seen {
    int events = 0;
    int changes = 0;
    long value = 0;
    std::string name, text;
    boolean dropped = 1;
};
// A global because the handlers are plain functions that receive nothing but the control. It
// outlives a single test, so SetUp has to reset it.
Seen seen;

// The cast holds because the tests attach this handler to drop-downs alone; on another kind of
// control it would be undefined behaviour.
void on_event(BASE_GUI* control) {
    auto* drop = static_cast<DRAGLIST_TYPE*>(control);
    ++seen.events;
    seen.value = drop->get_value();
    seen.name = drop->get_name() != nullptr ? drop->get_name() : "(null)";
    seen.text = drop->get_text();
    seen.dropped = drop->dropped;
}
void on_change(BASE_GUI*) {
    ++seen.changes;
}

// The initials matter to the typing tests: Shock, Sixth and Seventh share an S at rows 3, 5 and 6,
// Fire alone has an F, and no entry begins with A.
const char* const elements[] = {"Fire",  "Cold",    "Poison", "Shock", "Magic",
                                "Sixth", "Seventh", "Eighth", "Ninth", "Tenth"};

} // namespace

// A window with one drop-down (field at (30, 50), button at (142, 49), list at
// (32, 66), 126 by 64) and an "Ok" button below it.
class DraglistTest : public ParkedPointerTest {
public:
    void SetUp() override {
        ParkedPointerTest::SetUp();
        seen = Seen{};
        pattern_screen();
        window.open(20, 40, &drop);
        window.open(200, 150, &ok);
        for (long i = 0; i < 10; ++i) {
            drop.add_dual_tail(elements[i], i * 256 + 1);
        }
        drop.user_event = on_event;
        drop.user_change = on_change;
        window.draw();
    }
    // The screen below the field, where the open list lies.
    static std::vector<std::uint8_t> below_field() {
        std::vector<std::uint8_t> out;
        for (int py = 64; py < 150; ++py) {
            for (int px = 0; px < 200; ++px) {
                out.push_back(static_cast<std::uint8_t>(platform::getpixel(px, py)));
            }
        }
        return out;
    }
    ::testing::AssertionResult screen_is_below(const std::vector<std::uint8_t>& before) {
        const auto now = below_field();
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (now[i] != before[i]) {
                snapshot("draglist-below");
                return ::testing::AssertionFailure()
                       << "first difference at (" << i % 200 << ", " << 64 + i / 200 << ")";
            }
        }
        return ::testing::AssertionSuccess();
    }
    GUI_RETURN click_arrow() { return click_pass(window, 148, 55); }

    DRAGLIST_VGA drop{12, 64, nullptr, 1, def_colors};
    BUTTON_VGA ok{48, 18, "Ok", nullptr, def_colors};
    WINDOW_VGA window{10, 10, 300, 200, "Drop", def_colors}; // unlinks the controls first
};

// The window stands at (10, 10) and the control was opened at (20, 40), which puts the field at
// (30, 50). The button starts where the field ends, 30 + 112 = 142, and the list is as wide as the
// two together, 112 + 14 = 126.
TEST_F(DraglistTest, GeometryOfTheChildren) {
    EXPECT_EQ(drop.text_field->x, 30);
    EXPECT_EQ(drop.text_field->width, 112);
    EXPECT_EQ(drop.text_field->height, 12);
    EXPECT_EQ(drop.button->x, 142);
    EXPECT_EQ(drop.button->y, 49);
    EXPECT_EQ(drop.button->width, 14);
    EXPECT_EQ(drop.button->height, 14);
    EXPECT_EQ(drop.list->x, 32);
    EXPECT_EQ(drop.list->y, 66);
    EXPECT_EQ(drop.list->width, 126);
    EXPECT_EQ(drop.list->height, 64);
    EXPECT_EQ(drop.list->bar->x, 32 + 126 - 14);
    // The lines around the button, in the field's shadow and light colours.
    EXPECT_EQ(pixel(150, 48), 8);
    EXPECT_EQ(pixel(156, 55), 8);
    EXPECT_EQ(pixel(150, 63), 15);
    EXPECT_TRUE(glyph_at(145, 52, 25, 0)) << "down arrow while closed";
}

// The press moves the focus to the drop-down and the release leaves the list open. The second
// click closes it with a change, never an event, because nothing was chosen.
TEST_F(DraglistTest, ArrowButtonOpensAndClosesWithoutAChoice) {
    const auto before = below_field();
    move_pass(window, 148, 55);
    GUI_RETURN r = button_pass(window, true);
    EXPECT_EQ(r.event, GUI_FOCUS);
    EXPECT_EQ(window.focus_id, drop.id);
    r = button_pass(window, false);
    EXPECT_EQ(r.event, GUI_FOCUS);
    EXPECT_EQ(drop.dropped, 1);
    EXPECT_EQ(drop.button->toggled, 1);
    EXPECT_TRUE(glyph_at(145, 52, 24, 0)) << "up arrow while open";
    EXPECT_EQ(pixel(33, 67), 15) << "the list is drawn";
    EXPECT_EQ(pixel(32, 66), 0);

    // Two clicks in quick succession count as a double click, so time has to pass for this one to
    // be a separate press.
    machine().advance_ms(2000);
    button_pass(window, true);
    r = button_pass(window, false);
    EXPECT_EQ(r.event, GUI_CHANGE);
    EXPECT_EQ(drop.dropped, 0);
    EXPECT_EQ(drop.button->toggled, 0);
    EXPECT_EQ(seen.events, 0);
    EXPECT_EQ(seen.changes, 1);
    EXPECT_TRUE(screen_is_below(before)) << "the screen under the list is back";
}

// Every way of closing the list without a choice leaves the drop-down as it
// was when the list opened: the shown text, the selection and the screen.
TEST_F(DraglistTest, ClosingWithoutAChoiceKeepsTheSelection) {
    struct Case {
        const char* name;
        void (*close)(DraglistTest& t);
    };
    const Case cases[] = {
        {"Down, Down, Esc",
         [](DraglistTest& t) {
             key_pass(t.window, "down");
             key_pass(t.window, "down");
             EXPECT_EQ(key_pass(t.window, "esc").event, GUI_CHANGE);
         }},
        {"Up, arrow button",
         [](DraglistTest& t) {
             key_pass(t.window, "up");
             t.machine().advance_ms(2000);
             t.click_arrow();
         }},
        {"press on a row, release below the list",
         [](DraglistTest& t) {
             move_pass(t.window, 60, 81); // row 1, "Cold"
             EXPECT_EQ(button_pass(t.window, true).event, GUI_CHANGE);
             move_pass(t.window, 60, 150);
             button_pass(t.window, false);
         }},
        {"thumb dragged down, released beside the list",
         [](DraglistTest& t) {
             BUTTON_TYPE* thumb = t.drop.list->bar->button;
             move_pass(t.window, thumb->x + 5, thumb->y + 3);
             button_pass(t.window, true);
             move_pass(t.window, thumb->x + 5, thumb->y + 30);
             EXPECT_NE(t.drop.list->selected, 3) << "the thumb moved the selection";
             move_pass(t.window, 250, thumb->y + 30);
             button_pass(t.window, false);
         }},
        {"Down, focus taken away",
         [](DraglistTest& t) {
             key_pass(t.window, "down");
             t.window.change_focus(t.ok.id);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.change_focus(-1);
        drop.change_selected(3);
        drop.change_start(0);
        drop.change_text(drop.get_name());
        window.draw();
        const auto before = below_field();
        machine().advance_ms(2000);
        window.change_focus(drop.id);
        key_pass(window, "enter");
        ASSERT_EQ(drop.dropped, 1);
        c.close(*this);
        EXPECT_EQ(drop.dropped, 0);
        EXPECT_STREQ(drop.get_text(), "Shock");
        EXPECT_EQ(drop.get_value(), 3 * 256 + 1);
        EXPECT_EQ(drop.list->selected, 3);
        EXPECT_EQ(drop.list->bar->value, 3);
        EXPECT_EQ(drop.list->top_row, 0);
        EXPECT_EQ(seen.events, 0);
        EXPECT_TRUE(screen_is_below(before));
    }
}

// A click on a row chooses it on the release; so does a double click, once.
TEST_F(DraglistTest, AClickOnARowChoosesIt) {
    const auto before = below_field();
    click_arrow();
    ASSERT_EQ(drop.dropped, 1);
    // Row 2 ("Poison") of the open list.
    move_pass(window, 60, 91);
    EXPECT_EQ(button_pass(window, true).event, GUI_CHANGE);
    EXPECT_EQ(seen.events, 0) << "the press alone chooses nothing";
    const GUI_RETURN r = button_pass(window, false);
    EXPECT_EQ(r.event, GUI_EVENT);
    EXPECT_EQ(r.id, drop.id);
    EXPECT_EQ(seen.events, 1);
    EXPECT_EQ(seen.value, 2 * 256 + 1);
    EXPECT_EQ(seen.name, "Poison");
    EXPECT_EQ(seen.text, "Poison");
    EXPECT_EQ(seen.dropped, 0) << "the handler runs after the list has closed";
    EXPECT_TRUE(screen_is_below(before));
    EXPECT_EQ(drop.text_field->has_focus, 1);

    // A press dragged from one row to another chooses where it is released.
    machine().advance_ms(2000);
    click_arrow();
    ASSERT_EQ(drop.dropped, 1);
    machine().advance_ms(2000);
    move_pass(window, 60, 71);
    button_pass(window, true);
    move_pass(window, 60, 101);
    EXPECT_EQ(button_pass(window, false).event, GUI_EVENT);
    EXPECT_EQ(seen.name, "Shock");
    EXPECT_EQ(seen.events, 2);
}

// A release on the bar after a press on a row, or a click on the bar's
// arrows, leaves the list open with no choice made.
TEST_F(DraglistTest, AReleaseOnTheBarChoosesNothing) {
    click_arrow();
    ASSERT_EQ(drop.dropped, 1);
    machine().advance_ms(2000);
    move_pass(window, 60, 71);
    button_pass(window, true);
    move_pass(window, drop.list->bar->x + 5, 100);
    button_pass(window, false);
    EXPECT_EQ(drop.dropped, 1);
    machine().advance_ms(2000);
    click_pass(window, drop.list->bar->x + 5, drop.list->y + drop.list->height - 5);
    EXPECT_EQ(drop.dropped, 1);
    EXPECT_EQ(seen.events, 0);
}

TEST_F(DraglistTest, EnterInTheOpenListChooses) {
    window.change_focus(drop.id);
    key_pass(window, "enter");
    // Nothing is selected at first (row -1), so one step down lands on row 0, Fire.
    key_pass(window, "down");
    const GUI_RETURN r = key_pass(window, "enter");
    EXPECT_EQ(r.event, GUI_EVENT);
    EXPECT_EQ(seen.events, 1);
    EXPECT_EQ(seen.name, "Fire");
    EXPECT_EQ(drop.dropped, 0);
}

TEST_F(DraglistTest, PressesOutsideTheListClose) {
    struct Case {
        int px, py;
        bool closes;
    };
    // The open list covers x 32 to 157 and y 66 to 129. The first two points miss it and the
    // control altogether; the third misses the list but hits the field, which belongs to the same
    // control.
    const Case cases[] = {
        {60, 140, true}, // below the list
        {200, 90, true}, // beside it
        {60, 55, false}, // on the text field above it
    };
    for (const Case& c : cases) {
        machine().advance_ms(2000);
        // A list that is still open is not clicked again, since the arrow would close it and the
        // case would test nothing.
        if (drop.dropped == 0) {
            click_arrow();
        }
        ASSERT_EQ(drop.dropped, 1);
        // The pause separates the press under test from the click on the arrow, so that the two
        // are not taken for a double click.
        machine().advance_ms(2000);
        move_pass(window, c.px, c.py);
        button_pass(window, true);
        button_pass(window, false);
        EXPECT_EQ(drop.dropped, c.closes ? 0 : 1) << c.px << ", " << c.py;
    }
}

// Unlike closing by the arrow, which reports a change, closing through a focus change calls
// neither handler. The screen below still has to come back.
TEST_F(DraglistTest, LosingTheFocusClosesSilently) {
    const auto before = below_field();
    click_arrow();
    ASSERT_EQ(drop.dropped, 1);
    window.change_focus(ok.id);
    EXPECT_EQ(drop.dropped, 0);
    EXPECT_EQ(seen.events, 0);
    EXPECT_EQ(seen.changes, 0);
    EXPECT_TRUE(screen_is_below(before));
}

// An open list holds the pixels it covers. A move has to put those back at the old place and take
// new ones at the new place, or closing would paint the old background there.
TEST_F(DraglistTest, MovingAnOpenListRestoresAndSavesAgain) {
    const auto before = screen();
    click_arrow();
    ASSERT_EQ(drop.dropped, 1);
    // The list keeps its offset of 16 below the field: 250 + 16 = 266.
    drop.move(30, 250); // the list moves to (32, 266)
    EXPECT_EQ(drop.list->y, 266);
    // The old place is back; the field and button stay until the window redraws.
    auto now = screen();
    for (int py = 64; py < 140; ++py) {
        for (int px = 0; px < 200; ++px) {
            // screen() is indexed row by row with 640 pixels to a row.
            ASSERT_EQ(now[py * 640 + px], before[py * 640 + px]) << px << ", " << py;
        }
    }
    // Taken after the move but before the list is drawn at its new place, so it holds the
    // background that closing must bring back.
    const auto moved = screen();
    drop.list->draw();
    key_pass(window, "esc");
    EXPECT_EQ(drop.dropped, 0);
    now = screen();
    // The moved list covers (32, 266) to (157, 329). The loops go at least one pixel further on
    // each side, to catch a frame left behind.
    for (int py = 265; py <= 330; ++py) {
        for (int px = 31; px <= 159; ++px) {
            ASSERT_EQ(now[py * 640 + px], moved[py * 640 + px]) << px << ", " << py;
        }
    }
}

// A row past the end is stored as given, in the list and in its scroll bar. Reading it is still
// defined: with ten entries, row 50 yields value 0 and a null name.
TEST_F(DraglistTest, DirectSelectionIsNotChecked) {
    drop.change_selected(50);
    EXPECT_EQ(drop.list->selected, 50);
    EXPECT_EQ(drop.list->bar->value, 50);
    EXPECT_EQ(drop.get_value(), 0);
    EXPECT_EQ(drop.get_name(), nullptr);
    drop.change_start(4);
    EXPECT_EQ(drop.list->top_row, 4);
}

// The three controls use one set of entries, but each keeps its own selection and text. Choosing
// in second must leave drop at 1 and third at 4.
TEST_F(DraglistTest, SharedEntriesKeepIndependentSelections) {
    DRAGLIST_VGA second(12, 64, nullptr, 1, def_colors);
    DRAGLIST_VGA third(12, 64, nullptr, 1, def_colors);
    window.open(20, 120, &second);
    window.open(160, 40, &third);
    second.copy_list(&drop);
    third.copy_list(&drop);
    second.user_event = on_event;
    EXPECT_EQ(second.count(), 10);
    drop.change_selected(1);
    drop.change_text(drop.get_name());
    third.change_selected(4);
    third.change_text(third.get_name());

    window.change_focus(second.id);
    key_pass(window, "enter");
    // From no selection, the first step reaches row 0 and the second row 1, Cold.
    key_pass(window, "down");
    key_pass(window, "down");
    EXPECT_EQ(key_pass(window, "enter").event, GUI_EVENT);
    EXPECT_EQ(seen.name, "Cold");
    EXPECT_EQ(drop.get_value(), 1 * 256 + 1);
    EXPECT_STREQ(drop.get_text(), "Cold");
    EXPECT_EQ(third.get_value(), 4 * 256 + 1);
    EXPECT_STREQ(third.get_text(), "Magic");
    EXPECT_EQ(second.get_value(), 1 * 256 + 1);
    // second and third die when this body ends, ahead of the fixture's window, so the window has
    // to give up its controls while they still exist.
    window.destroy();
}

// The fourth constructor argument, 0 here, makes a field that cannot be typed into: the control
// takes the focus and the keys, but its text field does not, even after a choice.
TEST_F(DraglistTest, FieldWithoutTypingOnlyShows) {
    DRAGLIST_VGA fixed(8, 40, "Pick", 0, def_colors);
    window.open(20, 120, &fixed);
    // The entry holds a printf conversion on purpose; used as a format string, it would not come
    // out as written.
    fixed.add_tail("a%sb");
    window.change_focus(fixed.id);
    EXPECT_EQ(fixed.text_field->has_focus, 0);
    key_pass(window, "enter");
    ASSERT_EQ(fixed.dropped, 1);
    key_pass(window, "down");
    key_pass(window, "enter");
    EXPECT_STREQ(fixed.get_text(), "a%sb") << "the entry is copied literally";
    EXPECT_EQ(fixed.text_field->has_focus, 0);
    window.destroy();
}

// Opening and closing a list with the mouse gives back the screen as it was,
// arrow button included.
TEST_F(DraglistTest, OpeningAndClosingWithTheMouseLeavesNoTrace) {
    DRAGLIST_VGA fixed(8, 40, nullptr, 0, def_colors);
    window.open(20, 120, &fixed);
    fixed.add_tail("one");
    fixed.add_tail("two");
    window.draw();
    window.change_focus(fixed.id);
    // The button is 14 by 14, so 7 is its middle.
    const int px = fixed.button->x + 7;
    const int py = fixed.button->y + 7;
    // The pointer and the focus are put in place before the screen is taken, so neither can
    // account for a difference between the two screens.
    move_pass(window, px, py);
    const auto before = screen();
    button_pass(window, true);
    button_pass(window, false);
    ASSERT_EQ(fixed.dropped, 1);
    machine().advance_ms(2000);
    button_pass(window, true);
    button_pass(window, false);
    ASSERT_EQ(fixed.dropped, 0);
    EXPECT_TRUE(screen_is(before, "draglist-open-close"));
    window.destroy();
}

// While the list is open every key is its own: one it has no use for still
// counts as used, so the caller does not act on it (PgUp and PgDn step the
// record in the editor).
TEST_F(DraglistTest, KeysOfAnOpenListStayWithIt) {
    window.change_focus(drop.id);
    key_pass(window, "enter");
    ASSERT_EQ(drop.dropped, 1);
    // Several of these have nowhere to go, such as up straight after home and down straight after
    // end, and no entry begins with an a. The last end leaves row 9 selected.
    for (const char* name : {"home", "pgup", "up", "home", "end", "pgdn", "down", "end", "a"}) {
        EXPECT_NE(key_pass(window, name).event, GUI_NONE) << name;
        EXPECT_EQ(drop.dropped, 1) << name;
    }
    EXPECT_EQ(drop.list->selected, 9);
    EXPECT_EQ(seen.events, 0);
    EXPECT_EQ(key_pass(window, "esc").event, GUI_CHANGE);
    EXPECT_EQ(key_pass(window, "pgup").event, GUI_NONE) << "closed, the key is not its own";
}

// The open list shows its selected row in the focused colours at once.
TEST_F(DraglistTest, OpensWithTheSelectionInTheFocusedColours) {
    for (const bool by_key : {true, false}) {
        drop.change_selected(3);
        window.change_focus(drop.id);
        if (by_key) {
            key_pass(window, "enter");
        } else {
            click_arrow();
        }
        ASSERT_EQ(drop.dropped, 1);
        // If the list had opened with row 3 in the unfocused colours, the redraw by the two keys
        // below would change it and the screens would differ.
        const auto opened = screen();
        // A step down and back redraws the row with the focus.
        key_pass(window, "down");
        key_pass(window, "up");
        ASSERT_EQ(drop.list->selected, 3);
        EXPECT_TRUE(screen_is(opened, "draglist-opened")) << by_key;
        key_pass(window, "esc");
        // The focus goes elsewhere so that the second round, by mouse, also starts from a control
        // without it.
        window.change_focus(ok.id);
    }
}

// The open list (six rows of ten) scrolls three rows a notch under the pointer
// and takes the wheel wherever the pointer is, as it takes every key; closed,
// the drop-down leaves the wheel to the caller.
TEST_F(DraglistTest, TheOpenListTakesTheWheel) {
    auto wheel = [this](int notches) {
        machine().post_mouse_wheel(notches);
        return pass(window);
    };
    click_arrow();
    ASSERT_EQ(drop.dropped, 1);
    machine().advance_ms(2000);
    move_pass(window, 60, 55); // a press on the field gives it the focus, the list stays open
    button_pass(window, true);
    button_pass(window, false);
    ASSERT_EQ(drop.text_field->has_focus, 1);
    ASSERT_EQ(drop.dropped, 1);
    struct Step {
        int px, py, notches;
        short top;
    };
    // Three rows a notch, held between 0 and 10 - 6 = 4. One notch gives 3; two more would give 9
    // and stop at 4. The next two points are outside the list, so the wheel is used up without
    // scrolling; the last gives 4 - 6 and stops at 0.
    for (const Step s : {Step{60, 90, 1, 3}, Step{150, 120, 2, 4}, Step{250, 100, -1, 4},
                         Step{60, 55, -1, 4}, Step{60, 100, -2, 0}}) {
        move_pass(window, s.px, s.py);
        const GUI_RETURN r = wheel(s.notches);
        EXPECT_EQ(r.id, drop.id) << s.px << ", " << s.py;
        EXPECT_EQ(mouse->wheel, 0) << s.px << ", " << s.py;
        EXPECT_EQ(drop.list->top_row, s.top) << s.px << ", " << s.py;
        EXPECT_EQ(drop.dropped, 1);
    }
    EXPECT_EQ(drop.list->selected, -1) << "no selection is made";
    EXPECT_EQ(drop.text_field->has_focus, 1) << "the field keeps the focus";
    EXPECT_EQ(seen.changes + seen.events, 0);

    key_pass(window, "esc");
    ASSERT_EQ(drop.dropped, 0);
    move_pass(window, 60, 55);
    EXPECT_EQ(wheel(1).event, GUI_NONE);
    EXPECT_EQ(mouse->wheel, 1) << "left for the caller";
    EXPECT_EQ(drop.list->top_row, 0);
}

// Letters typed into the open list select; with the field focused they go into it.
TEST_F(DraglistTest, TypingInTheOpenListSelectsAndTheFieldKeepsItsLetters) {
    window.change_focus(drop.id);
    key_pass(window, "enter");
    ASSERT_EQ(drop.dropped, 1);
    // Each letter looks on from the current row and ignores case: from no selection s finds Shock
    // at 3, then Sixth at 5, and S finds Seventh at 6.
    for (const auto& [typed, selected] : {std::pair{"s", 3}, {"s", 5}, {"S", 6}}) {
        EXPECT_EQ(key_pass(window, typed).event, GUI_CHANGE) << typed;
        EXPECT_EQ(drop.list->selected, selected) << typed;
    }
    EXPECT_EQ(seen.changes, 3);
    EXPECT_STREQ(drop.get_text(), "") << "the field shows the last choice until Enter";
    EXPECT_EQ(key_pass(window, "enter").event, GUI_EVENT);
    EXPECT_EQ(seen.name, "Seventh");
    ASSERT_EQ(drop.text_field->has_focus, 1);
    EXPECT_EQ(key_pass(window, "x").event, GUI_NONE);
    EXPECT_STREQ(drop.get_text(), "xSeventh") << "closed, letters go into the field";

    click_arrow();
    ASSERT_EQ(drop.dropped, 1);
    machine().advance_ms(2000);
    move_pass(window, 60, 55); // before the third character
    button_pass(window, true);
    button_pass(window, false);
    ASSERT_EQ(drop.text_field->has_focus, 1);
    machine().advance_ms(2000);
    key_pass(window, "f");
    // The click put the cursor behind xSe, so the f goes in at index 3. Had the list taken it,
    // Fire at row 0 would be selected instead of row 6.
    EXPECT_STREQ(drop.get_text(), "xSefventh") << "open, the focused field takes them";
    EXPECT_EQ(drop.list->selected, 6);
    key_pass(window, "esc");
}
