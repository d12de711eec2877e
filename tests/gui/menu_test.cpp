// The menu: sizing, highlight by keys and pointer, choosing and the panel's screen.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gui/guivga_button.h"
#include "gui/guivga_menu.h"
#include "gui/guivga_message.h"
#include "gui/guivga_text.h"
#include "gui/guivga_window.h"
#include "parked_pointer_fixture.h"
#include "platform/font8x8.h"
#include "platform/mousedrv.h"

namespace {

// Drives a menu inside a window by posting keys, pointer moves and button changes, one pass at a
// time, and checks the returned events, the menu's fields and the pixels on the screen. SetUp
// draws the closed menu and keeps that screen; the item handlers compare against it when they run,
// and the tests compare against it again once the menu has closed. What the handlers see is
// collected in file-level variables, because a handler is a plain function that receives only the
// control. SetUp therefore has to reset them for each test.
struct Chosen {
    std::vector<std::string> names;
    // Starts true and is and-ed on each call, so one handler run with the menu still open leaves
    // it false. It also stays true when no handler ran, so the names have to be checked beside it.
    bool closed_first = true;
    bool screen_clean = true;
};
Chosen chosen;
// Points at the fixture's saved screen while a test runs; null turns off the pixel comparison in
// pick.
std::vector<std::uint8_t>* clean_screen = nullptr;

// The item number is a template argument, so each item gets its own plain function without any
// captured state. The cast requires that the handler is hung on a menu and on nothing else.
template <int N>
void pick(BASE_GUI* control) {
    auto* menu = static_cast<MENU_TYPE*>(control);
    chosen.names.push_back(menu->items[N].text);
    chosen.closed_first = chosen.closed_first && menu->open == 0;
    if (clean_screen != nullptr) {
        // The panel's area is back as it was before the menu opened.
        for (int py = menu->panel_y; py < menu->panel_y + menu->panel_height; ++py) {
            for (int px = menu->panel_x; px < menu->panel_x + menu->panel_width; ++px) {
                // The saved screen is a flat array of rows 640 pixels wide: (60, 56) is element 56
                // * 640 + 60 = 35900.
                if (platform::getpixel(px, py) != (*clean_screen)[py * 640 + px]) {
                    chosen.screen_clean = false;
                }
            }
        }
    }
}

// Counts calls of the menu's user_event, which is separate from the handlers of its items.
int menu_events = 0;
void count_event(BASE_GUI*) {
    ++menu_events;
}

// Glyph code at (gx, gy) in colour on background back.
bool glyph_on(int gx, int gy, unsigned char code, int colour, int back) {
    const auto& rows = platform::font8x8[code];
    for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8; ++col) {
            // The highest bit is the leftmost pixel: column 0 tests 0x80 and column 7 tests 0x01.
            // Unlit pixels are compared too, so a wrong background fails as well as a wrong
            // letter.
            const bool lit = (rows[row] & (0x80 >> col)) != 0;
            if (platform::getpixel(gx + col, gy + row) != (lit ? colour : back)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

// "File" at (20, 30) with "Load", a separator and "Save as": panel (20, 38),
// 88 by 36, rows at y 41, 51 and 61.
class MenuTest : public ParkedPointerTest {
protected:
    // The saved screen is taken after the draw, so it holds the window with its menus closed,
    // which is what closing a panel has to bring back. The separator gets a handler of its own so
    // that a test can see whether it is called.
    void SetUp() override {
        ParkedPointerTest::SetUp();
        chosen = Chosen{};
        menu_events = 0;
        pattern_screen();
        menu.change_title("File");
        window.open(20, 30, &menu);
        window.open(300, 200, &other);
        menu.add_menu("Load", pick<0>, def_colors);
        menu.add_menu("-", pick<1>, def_colors);
        menu.add_menu("Save as", pick<2>, def_colors);
        menu.user_event = count_event;
        window.draw();
        before = screen();
        clean_screen = &before;
    }
    void TearDown() override {
        // The saved screen dies with the fixture, so the file-level pointer to it must not outlive
        // the test.
        clean_screen = nullptr;
        ParkedPointerTest::TearDown();
    }
    // Leaves the button held down with the pointer on the title; callers release it themselves. A
    // failed ASSERT here returns only from this helper, and the calling test runs on.
    void open_by_press() {
        move_pass(window, 30, 33);
        ASSERT_EQ(button_pass(window, true).event, GUI_FOCUS);
        ASSERT_EQ(menu.open, 1);
    }

    // Members are destroyed in reverse order of declaration, so the controls have to stay declared
    // above the window that links them.
    MENU_VGA menu;
    MENU_VGA other;
    BUTTON_VGA under{48, 18, "Under", nullptr, def_colors}; // pushed by the tests that want it
    TEXT_FIELD_VGA field{10, nullptr, def_colors};          // likewise
    WINDOW_VGA window{0, 0, 400, 300, "Menu", def_colors};  // unlinks the controls first
    std::vector<std::uint8_t> before;
};

// The title is 4 letters of 8 pixels, 32 wide. The panel takes its widest item, "Save as", 7 * 8 =
// 56 plus 32, and three rows of 10 plus 6. It hangs directly below the title, so moving to y 50
// gives 58, and a height of 12 gives 62. A width of -1 in resize keeps the old width.
TEST_F(MenuTest, SizesTitleAndPanel) {
    EXPECT_EQ(menu.width, 32);
    EXPECT_EQ(menu.height, 8);
    EXPECT_EQ(menu.panel_x, 20);
    EXPECT_EQ(menu.panel_y, 38);
    EXPECT_EQ(menu.item_height, 10);
    EXPECT_EQ(menu.panel_width, 88);
    EXPECT_EQ(menu.panel_height, 36);
    menu.move(40, 50);
    EXPECT_EQ(menu.panel_x, 40);
    EXPECT_EQ(menu.panel_y, 58);
    menu.resize(-1, 12);
    EXPECT_EQ(menu.height, 12);
    EXPECT_EQ(menu.panel_y, 62);
    EXPECT_EQ(menu.width, 32);
}

TEST_F(MenuTest, TwentyFourItemsAtMost) {
    MENU_VGA full;
    int added = 0;
    for (int i = 0; i < 30; ++i) {
        // The results of thirty calls add up to 24, so the calls past the limit add nothing to the
        // sum or to the count.
        added += full.add_menu("x", nullptr, def_colors);
    }
    EXPECT_EQ(added, 24);
    EXPECT_EQ(full.count, 24);
}

TEST_F(MenuTest, FindSelectSkipsSeparatorsAndWraps) {
    struct Case {
        short start, dir, found;
    };
    // The start itself is tried first: 0 going down gives 0, while 1 is the separator and moves on
    // to 2. A start beyond either end wraps, so 3 gives 0 and -1 gives 2.
    const Case cases[] = {
        {1, 1, 2}, {3, 1, 0}, {0, 1, 0}, {-1, -1, 2}, {1, -1, 0}, {-2, -1, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(menu.find_select(c.start, c.dir), c.found) << c.start << " " << c.dir;
    }
    // With nothing but separators the search has to end with -1 instead of circling on.
    MENU_VGA lines;
    lines.add_menu("-", nullptr, def_colors);
    lines.add_menu("-", nullptr, def_colors);
    EXPECT_EQ(lines.find_select(0, 1), -1);
    EXPECT_EQ(lines.find_select(1, -1), -1);
}

TEST_F(MenuTest, KeysMoveTheHighlightAroundSeparators) {
    window.change_focus(menu.id);
    ASSERT_EQ(menu.open, 1);
    struct Step {
        const char* key;
        short event, selected;
    };
    // Each step starts from the highlight the step before left. Down from 0 passes the separator
    // at 1 and lands on 2, and the next Down wraps to 0. The second Home changes nothing and so
    // reports no event.
    const Step steps[] = {
        {"enter", GUI_NONE, -1}, // nothing highlighted
        {"down", GUI_CHANGE, 0}, {"down", GUI_CHANGE, 2}, {"down", GUI_CHANGE, 0},
        {"up", GUI_CHANGE, 2},   {"home", GUI_CHANGE, 0}, {"home", GUI_NONE, 0},
        {"end", GUI_CHANGE, 2},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(key_pass(window, s.key).event, s.event) << s.key;
        EXPECT_EQ(menu.selected, s.selected) << s.key;
    }
    // After End the third row is highlighted. It starts at y 61 and its text one pixel lower, at
    // 62; the text starts 10 pixels inside the panel, at x 30.
    EXPECT_EQ(pixel(23, 62), 1) << "highlighted row";
    EXPECT_TRUE(glyph_at(30, 62, 'S', 15));
    EXPECT_EQ(pixel(23, 42), 7) << "plain row";
    EXPECT_TRUE(glyph_at(30, 42, 'L', 0));

    const GUI_RETURN r = key_pass(window, "enter");
    EXPECT_EQ(r.event, GUI_EVENT);
    EXPECT_EQ(chosen.names, std::vector<std::string>{"Save as"});
    EXPECT_TRUE(chosen.closed_first);
    EXPECT_TRUE(chosen.screen_clean);
    // One call for the whole test: the highlight changes above did not call user_event, only the
    // choice did.
    EXPECT_EQ(menu_events, 1);
    EXPECT_EQ(menu.open, 0);
    EXPECT_EQ(menu.selected, 2) << "kept for the next opening";
}

// Choosing by Enter must give the focus up as well as close the panel. The following press on the
// title then has to report GUI_FOCUS and open the menu again.
TEST_F(MenuTest, ReopensByTheTitleAfterAChoiceByEnter) {
    window.change_focus(menu.id);
    key_pass(window, "down");
    EXPECT_EQ(key_pass(window, "enter").event, GUI_EVENT);
    ASSERT_EQ(menu.open, 0);
    EXPECT_EQ(window.focus_id, -1) << "the focus is back where it was before the menu";
    move_pass(window, 30, 33);
    EXPECT_EQ(button_pass(window, true).event, GUI_FOCUS);
    EXPECT_EQ(menu.open, 1);
    button_pass(window, false);
    EXPECT_EQ(key_pass(window, "esc").event, GUI_RELEASE_FOCUS);
    EXPECT_TRUE(screen_is(before, "menu-reopened"));
}

// The highlight starts at -1, and Up from there wraps to the last item, 2. Escape then closes the
// menu without a choice.
TEST_F(MenuTest, UpWithNothingHighlightedTakesTheLast) {
    window.change_focus(menu.id);
    EXPECT_EQ(key_pass(window, "up").event, GUI_CHANGE);
    EXPECT_EQ(menu.selected, 2);
    EXPECT_EQ(key_pass(window, "esc").event, GUI_RELEASE_FOCUS);
    EXPECT_EQ(menu.open, 0);
    EXPECT_EQ(window.focus_id, -1);
    EXPECT_TRUE(screen_is(before, "menu-esc"));
}

TEST_F(MenuTest, PanelLook) {
    window.change_focus(menu.id);
    struct Probe {
        int px, py, colour;
    };
    // The panel covers x 20 to 107 and y 38 to 73, so the outline probes sit on its last column
    // and row and the side probes one pixel further in. The separator's row runs from y 51 to 60,
    // with its two lines at 56 and 57.
    const Probe probes[] = {
        {20, 38, 0},  {107, 50, 0},  {60, 73, 0}, // outline
        {21, 50, 8},  {60, 72, 8},                // left and bottom sides
        {60, 39, 15}, {106, 50, 15},              // top and right sides
        {60, 56, 8},  {60, 57, 15},               // the separator
        {60, 55, 7},  {60, 58, 7},                // panel face around it
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(pixel(p.px, p.py), p.colour) << p.px << ", " << p.py;
    }
    EXPECT_TRUE(glyph_on(20, 30, 'F', 15, 1)) << "focused title";
    // The fourth letter of the title starts at 20 + 3 * 8 = 44.
    EXPECT_TRUE(glyph_on(44, 30, 'e', 15, 1));
    window.change_focus(-1);
    EXPECT_TRUE(glyph_on(20, 30, 'F', 0, 15)) << "title without the focus";
    // This point was on the separator's line; with the focus gone the panel is closed and the
    // earlier pixel must be back.
    EXPECT_EQ(pixel(60, 56), before[56 * 640 + 60]);
}

TEST_F(MenuTest, PointerHighlightsWhileHeldAndReleaseChooses) {
    open_by_press();
    struct Step {
        int py;
        short event, selected;
    };
    // The button stays down throughout. The rows cover y 41 to 50, 51 to 60 and 61 to 70, so 45,
    // 55 and 65 each lie in a different one. A pass that stays in the same row reports a move and
    // not a change.
    const Step steps[] = {
        {45, GUI_CHANGE, 0},     // into "Load"
        {47, GUI_MOUSE_MOVE, 0}, // same row
        {47, GUI_MOUSE_MOVE, 0}, // no movement
        {55, GUI_CHANGE, 1},     // the separator can be highlighted this way
        {65, GUI_CHANGE, 2},
    };
    for (const Step& s : steps) {
        const GUI_RETURN r = move_pass(window, 40, s.py);
        EXPECT_EQ(r.event, s.event) << s.py;
        EXPECT_EQ(menu.selected, s.selected) << s.py;
    }
    const GUI_RETURN r = button_pass(window, false);
    EXPECT_EQ(r.event, GUI_RELEASE_FOCUS);
    EXPECT_EQ(window.focus_id, -1);
    EXPECT_EQ(chosen.names, std::vector<std::string>{"Save as"});
    EXPECT_TRUE(chosen.closed_first);
    EXPECT_TRUE(chosen.screen_clean);
}

// The keys skip separators but a held pointer can highlight one, and the release then runs its
// handler like that of any other item.
TEST_F(MenuTest, ReleaseOverASeparatorCallsItsHandler) {
    open_by_press();
    move_pass(window, 40, 55);
    button_pass(window, false);
    EXPECT_EQ(chosen.names, std::vector<std::string>{"-"});
}

TEST_F(MenuTest, PressOnTheTitleKeepsItOpenAndPressElsewhereCloses) {
    open_by_press();
    button_pass(window, false); // a click on the title: still open
    EXPECT_EQ(menu.open, 1);
    machine().advance_ms(2000);
    EXPECT_EQ(button_pass(window, true).event, GUI_NONE);
    EXPECT_EQ(menu.open, 1);
    button_pass(window, false);
    machine().advance_ms(2000);
    // This point is outside both the title and the panel. The press alone already gives up the
    // focus, before the button is released.
    move_pass(window, 250, 150);
    EXPECT_EQ(button_pass(window, true).event, GUI_RELEASE_FOCUS);
    button_pass(window, false);
    EXPECT_EQ(menu.open, 0);
    EXPECT_TRUE(chosen.names.empty());
    EXPECT_TRUE(screen_is(before, "menu-outside"));
}

// Opening and closing once first makes the menu save the screen under a panel 36 high. Five items
// need 5 * 10 + 6 = 56, and closing the grown panel restores everything only if the saved area has
// grown with it.
TEST_F(MenuTest, ItemsAddedLaterGetALargerSavedPanel) {
    window.change_focus(menu.id);
    window.change_focus(-1);
    for (const char* text : {"Export spells", "Quit"}) {
        menu.add_menu(text, nullptr, def_colors);
    }
    EXPECT_EQ(menu.panel_height, 56);
    window.change_focus(menu.id);
    // The bottom outline of the grown panel: 38 + 56 - 1 = 93.
    EXPECT_EQ(pixel(30, 93), 0) << "the grown panel is drawn";
    window.change_focus(-1);
    EXPECT_EQ(menu.open, 0);
    EXPECT_TRUE(screen_is(before, "menu-grown"));
}

// A tap (a touchpad, xdotool click) hands the driver the press and the release
// before one poll: the item under the pointer is chosen, not the one that was
// highlighted.
TEST_F(MenuTest, ATapChoosesTheItemUnderThePointer) {
    struct Case {
        short highlighted;
        int py;
        const char* chosen;
    };
    // The highlighted item differs from the one under the pointer in each case, so choosing by the
    // old highlight would give the wrong name or none.
    const Case cases[] = {
        {0, 65, "Save as"},
        {2, 45, "Load"},
        {-1, 62, "Save as"},
    };
    for (const Case& c : cases) {
        chosen = Chosen{};
        // Set before the menu opens, because an opening keeps the highlight it finds.
        menu.selected = c.highlighted;
        machine().advance_ms(2000);
        open_by_press();
        button_pass(window, false);
        move_pass(window, 40, c.py);
        ASSERT_EQ(menu.selected, c.highlighted) << "no button held: the highlight stays";
        // Both changes are queued before any pass runs. The first pass reports the press and the
        // second the release, which is the one that chooses.
        platform::mouse_feed_button(0, true);
        platform::mouse_feed_button(0, false);
        pass(window); // the press, the button already up again
        EXPECT_EQ(pass(window).event, GUI_RELEASE_FOCUS) << c.py;
        EXPECT_EQ(chosen.names, std::vector<std::string>{c.chosen}) << c.py;
        EXPECT_TRUE(chosen.closed_first);
        EXPECT_TRUE(chosen.screen_clean);
        EXPECT_TRUE(screen_is(before, "menu-tap")) << c.py;
    }
}

// A window's input comes in at whichever query of a poll the host hands it
// over: the release of a held button, or a whole quick click on Save as (the
// title's release still waiting before it, or taken already), lands at the
// n-th pump from the start of a pass. However it falls, Save as is chosen.
TEST_F(MenuTest, AClickIsChosenWhereverInThePollItsInputArrives) {
    struct Case {
        const char* name;
        bool title_release_read; // the release of the press that opened the menu
        bool held_on_item;       // the button is down on Save as; only its release comes
    };
    const Case cases[] = {
        {"release of a held button", true, true},
        {"quick click", true, false},
        {"quick click behind the title's release", false, false},
    };
    for (const Case& c : cases) {
        for (int at = 1; at <= 12; ++at) {
            chosen = Chosen{};
            // Highlights "Load", so a click that went by the old highlight would show up as the
            // wrong name.
            menu.selected = 0;
            machine().advance_ms(2000);
            open_by_press();
            if (c.title_release_read) {
                button_pass(window, false);
            }
            if (c.held_on_item) {
                move_pass(window, 40, 65);
                ASSERT_EQ(menu.selected, 0) << "no button held: the highlight stays";
                button_pass(window, true);
                ASSERT_EQ(menu.selected, 2) << "held: the highlight follows the pointer";
            }
            int pumps = 0;
            // Runs at each pump but feeds the input only at the chosen one. It refers to this
            // round's local variables, so it has to be taken off before they go out of scope.
            machine().set_pump_hook([&] {
                if (++pumps != at) {
                    return;
                }
                if (!c.held_on_item) {
                    // The release of the opening press has to come before the new press, or the
                    // button would go down twice in a row.
                    if (!c.title_release_read) {
                        platform::mouse_feed_button(0, false);
                    }
                    platform::mouse_feed_motion(40, 65);
                    platform::mouse_feed_button(0, true);
                }
                platform::mouse_feed_button(0, false);
            });
            // Until the input has come and three passes have gone by since.
            for (int after = 0, passes = 0; after < 3 && passes < 20; ++passes) {
                pass(window);
                // Counts the pass in which the input arrived and the ones after it, up to three.
                // The limit of 20 passes ends the loop even if the wanted pump is not reached.
                after += pumps >= at ? 1 : 0;
            }
            machine().set_pump_hook(nullptr);
            EXPECT_EQ(chosen.names, std::vector<std::string>{"Save as"})
                << c.name << ", at pump " << at;
            EXPECT_EQ(menu.open, 0) << c.name << ", at pump " << at;
            // The checks above do not stop the test, so a menu left open by a failed round is
            // closed here before the next one starts.
            window.change_focus(-1);
            pass(window);
        }
    }
}

namespace {
// Takes the place of an item's handler and returns only when the box has been answered.
void about(BASE_GUI*) {
    msgbox.open(-1, -1, "About", "Version %s", "0.1a");
}
} // namespace

// The field had the focus before the menu opened; however the menu closes, the
// focus goes back to it, its cursor blinking where it was.
TEST_F(MenuTest, TheFocusGoesBackWhenTheMenuCloses) {
    // The field drawn at (60, 50) changes the area under the panel, so the screen saved in SetUp
    // no longer fits it.
    clean_screen = nullptr;
    window.open(60, 50, &field); // under the panel
    window.draw();
    struct Case {
        const char* name;
        std::function<void()> close;
        std::vector<std::string> chosen;
    };
    // Each case starts with the button still held on the title. The first drags onto an item and
    // releases there; the others release on the title first, which leaves the menu open.
    const Case cases[] = {
        {"release on an item",
         [this] {
             move_pass(window, 40, 45);
             button_pass(window, false);
         },
         {"Load"}},
        {"enter",
         [this] {
             button_pass(window, false);
             key_pass(window, "down");
             key_pass(window, "enter");
         },
         {"Load"}},
        {"esc",
         [this] {
             button_pass(window, false);
             key_pass(window, "esc");
         },
         {}},
        {"press outside",
         [this] {
             button_pass(window, false);
             machine().advance_ms(2000);
             move_pass(window, 250, 150);
             button_pass(window, true);
             button_pass(window, false);
         },
         {}},
    };
    click_pass(window, 100, 55);
    ASSERT_EQ(window.focus_id, field.id);
    // Reference screens of the focused field and its cursor, compared after each way of closing.
    const auto focused = blink_screens();
    for (const Case& c : cases) {
        chosen = Chosen{};
        // The highlight is kept between openings. After "Load" was chosen it would be 0, and Down
        // in the Enter case would go to "Save as" instead.
        menu.selected = -1;
        machine().advance_ms(2000);
        open_by_press();
        c.close();
        EXPECT_EQ(menu.open, 0) << c.name;
        EXPECT_EQ(chosen.names, c.chosen) << c.name;
        EXPECT_EQ(window.focus_id, field.id) << c.name;
        EXPECT_TRUE(blinks_like(focused, std::string("menu-focus-back-") + c.name)) << c.name;
    }
}

// Help, About, Enter: the keys typed next go on into the field that had the
// focus, and Tab moves on from there.
TEST_F(MenuTest, TypingGoesOnInTheFieldAfterTheBoxOfAMenuItem) {
    start_guivga_boxes();
    clean_screen = nullptr;
    menu.items[0].handler = about;
    window.open(60, 50, &field);
    window.open(200, 100, &under);
    window.draw();
    click_pass(window, 100, 55);
    ASSERT_EQ(window.focus_id, field.id);
    const auto focused = blink_screens();
    machine().advance_ms(2000);
    open_by_press();
    move_pass(window, 40, 45);
    // Queued before the release, because the release opens the box and button_pass does not return
    // until the box has been answered.
    script({[] { machine().post_key("enter"); }});
    button_pass(window, false);
    machine().set_idle_hook(nullptr);
    EXPECT_EQ(window.focus_id, field.id);
    EXPECT_TRUE(blinks_like(focused, "menu-after-about"));
    // The field was empty, so exactly "Z" shows that the Enter that answered the box left nothing
    // in it.
    machine().post_text("Z");
    pass(window);
    EXPECT_STREQ(field.text, "Z");
    key_pass(window, "tab");
    EXPECT_EQ(window.focus_id, under.id) << "Tab goes on from the field";
    EXPECT_EQ(menu.open, 0);
}
