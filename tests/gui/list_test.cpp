// The list box: entries, selection, scrolling, keys, mouse and its look.
#include <cstring>
#include <string>
#include <vector>

#include "filedlg_support.h"
#include "gui/guivga_button.h"
#include "gui/guivga_filediag.h"
#include "gui/guivga_list.h"
#include "gui/guivga_window.h"
#include "parked_pointer_fixture.h"
#include "platform/font8x8.h"

namespace {

std::vector<std::string> texts(LIST_TYPE& box) {
    std::vector<std::string> out;
    for (char* t = box.get_head(); t != nullptr; t = box.next()) {
        out.emplace_back(t);
    }
    return out;
}

void fill(LIST_TYPE& box, int n) {
    for (int i = 0; i < n; ++i) {
        box.add_dual_tail(("entry " + std::to_string(i)).c_str(), i * 10);
    }
}

int dblclicks = 0;
void count_dblclick(BASE_GUI*) {
    ++dblclicks;
}

} // namespace

using ListTest = ParkedPointerTest;

TEST_F(ListTest, FreshBoxSelectsNothingAndTracksTheBarMaximum) {
    LIST_VGA box(120, 80, def_colors);
    box.add_tail("one");
    box.add_tail("two");
    box.add_head("zero");
    EXPECT_EQ(box.selected, -1);
    EXPECT_EQ(box.bar->max, 2);
    EXPECT_EQ(box.count(), 3);
    EXPECT_EQ(box.get_name(), nullptr);
    EXPECT_EQ(texts(box), (std::vector<std::string>{"zero", "one", "two"}));
    EXPECT_EQ(box.row_height, 10);
    EXPECT_EQ(box.visible_rows, 7) << "80 pixels less the outline";
}

TEST_F(ListTest, SortedInsertionUsesStrcmpAndGoesBeforeEqualTexts) {
    LIST_VGA box(120, 80, def_colors);
    box.add_dual_sort("b", 1);
    box.add_dual_sort("a", 2);
    box.add_sort("B");
    box.add_dual_sort("a", 4);
    EXPECT_EQ(texts(box), (std::vector<std::string>{"B", "a", "a", "b"}));
    box.move_abs(1);
    EXPECT_EQ(box.get_dual_value(), 4) << "the later \"a\" comes first";
    box.move_abs(2);
    EXPECT_EQ(box.get_dual_value(), 2);
}

// Only an entry with four bytes after its text carries a value.
TEST_F(ListTest, EntriesWithoutAValueGiveZero) {
    LIST_VGA box(120, 80, def_colors);
    box.add_tail("plain");
    const char short_tail[] = "ab\0\x7f\x7f";
    box.add_long_tail(short_tail, 4);
    box.add_dual_tail("dual", 0x7f7f7f7f);
    for (const auto& [index, value] : {std::pair{0, 0L}, {1, 0L}, {2, 0x7f7f7f7fL}}) {
        box.move_abs(static_cast<short>(index));
        EXPECT_EQ(box.get_dual_value(), value) << index;
    }
}

TEST_F(ListTest, DualAndRawEntriesKeepTheirBytes) {
    LIST_VGA box(120, 80, def_colors);
    box.add_dual_tail("neg", -1);
    box.add_dual_tail("big", 0x12345678);
    box.add_tail("plain");
    const char raw[] = "Desc\0*.std";
    box.add_long_tail(raw, sizeof raw - 1);
    struct Case {
        short index;
        const char* name;
        long value;
    };
    for (const Case& c : {Case{0, "neg", -1}, Case{1, "big", 0x12345678}}) {
        box.move_abs(c.index);
        EXPECT_STREQ(box.get_name(), c.name);
        EXPECT_EQ(box.get_dual_value(), c.value) << c.name;
    }
    box.move_abs(3);
    const char* entry = box.get_name();
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry, "Desc");
    EXPECT_STREQ(entry + 5, "*.std");
    // The stored bytes of a dual entry: text, zero, value low byte first.
    box.move_abs(1);
    const auto* bytes = reinterpret_cast<const unsigned char*>(box.get_name());
    const unsigned char expected[] = {'b', 'i', 'g', 0, 0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof expected), 0);
}

TEST_F(ListTest, MoveAbsClampsAndScrolls) {
    struct Case {
        int entries;
        short start_top, start_sel, index;
        short result, selected, top;
    };
    const Case cases[] = {
        {5, 0, -1, 1000, 1, 4, 0},   // past the end: the last entry
        {5, 0, 2, -3, 1, 0, 0},      // before the start: the first
        {5, 0, 2, 2, 0, 2, 0},       // the current selection: nothing
        {30, 0, -1, 20, 1, 20, 16},  // below the rows: centred
        {30, 16, 20, 15, 1, 15, 15}, // above the rows: first row
        {30, 0, 3, 7, 1, 7, 0},      // already shown: no scrolling
        {30, 0, 0, 9, 1, 9, 5},      // one below the rows
        {0, 0, -1, 3, 0, -1, 0},     // empty list: -1, no change
    };
    for (const Case& c : cases) {
        LIST_VGA box(120, 82, def_colors); // eight rows
        fill(box, c.entries);
        box.top_row = c.start_top;
        box.selected = c.start_sel;
        box.bar->value = c.start_sel < 0 ? 0 : c.start_sel;
        EXPECT_EQ(box.move_abs(c.index), c.result) << c.entries << " " << c.index;
        EXPECT_EQ(box.selected, c.selected) << c.entries << " " << c.index;
        EXPECT_EQ(box.top_row, c.top) << c.entries << " " << c.index;
        if (c.selected >= 0) {
            EXPECT_EQ(box.bar->value, c.selected);
        }
    }
}

// The rows lie inside the outline: a box h pixels high shows (h - 2) / 10 rows.
TEST_F(ListTest, HeightSetsRowsAndBarStep) {
    struct Case {
        short height, rows;
    };
    for (const Case c : {Case{100, 9}, Case{101, 9}, Case{102, 10}, Case{96, 9}, Case{64, 6},
                         Case{123, 12}, Case{202, 20}}) {
        LIST_VGA box(120, 80, def_colors);
        box.change_height(c.height);
        EXPECT_EQ(box.visible_rows, c.rows) << c.height;
        EXPECT_EQ(box.bar->step, c.rows - 1) << c.height;
        EXPECT_EQ(box.bar->height, c.height);
    }
}

// A box 100 high (at (30, 50) to (149, 149)) with its last row selected: the
// whole screen against one built from the window, the frame, the bar and nine rows.
TEST_F(ListTest, LastRowStaysInsideTheFrame) {
    LIST_VGA box(120, 100, def_colors);
    WINDOW_VGA window(10, 10, 300, 200, "List", def_colors);
    window.open(20, 40, &box);
    fill(box, 12);

    box.visible = 0;
    window.draw();
    box.visible = 1;
    auto bar = [](int x1, int y1, int x2, int y2, int colour) {
        platform::setfillstyle(platform::SOLID_FILL, colour);
        platform::bar(x1, y1, x2, y2);
    };
    auto line = [](int x1, int y1, int x2, int y2, int colour) {
        platform::setcolor(colour);
        platform::line(x1, y1, x2, y2);
    };
    bar(30, 50, 149, 149, 15);
    platform::setcolor(0);
    platform::rectangle(30, 50, 149, 149);
    line(29, 49, 150, 49, 8);
    line(150, 49, 150, 150, 8);
    line(29, 49, 29, 150, 15);
    line(29, 150, 150, 150, 15);
    box.bar->value = 8;
    box.bar->draw();
    box.bar->value = 0;
    for (int row = 0; row < 9; ++row) {
        const int top = 51 + 10 * row;
        bar(31, top, 135, top + 9, row == 8 ? 1 : 15);
        platform::setcolor(row == 8 ? 15 : 0);
        platform::outtextxy(32, top + 1, ("entry " + std::to_string(row)).c_str());
    }
    const auto expected = screen();

    platform::cleardevice();
    window.draw();
    window.change_focus(box.id);
    EXPECT_EQ(box.move_abs(8), 1);
    EXPECT_EQ(box.top_row, 0);
    EXPECT_TRUE(screen_is(expected, "list-last-row"));
}

// A press selects the row drawn under it; below the last row, the last row.
TEST_F(ListTest, PressSelectsTheRowUnderThePointer) {
    LIST_VGA box(120, 100, def_colors);
    WINDOW_VGA window(10, 10, 300, 200, "List", def_colors);
    window.open(20, 40, &box); // rows from y 51, 10 pixels each; outline at 50 and 149
    fill(box, 12);
    window.draw();
    window.change_focus(box.id);
    struct Case {
        int py;
        short row;
    };
    for (const Case c : {Case{51, 0}, Case{60, 0}, Case{61, 1}, Case{70, 1}, Case{131, 8},
                         Case{140, 8}, Case{141, 8}, Case{148, 8}}) {
        box.move_abs(4);
        machine().advance_ms(2000);
        move_pass(window, 60, c.py);
        button_pass(window, true);
        button_pass(window, false);
        EXPECT_EQ(box.selected, c.row) << c.py;
        EXPECT_EQ(box.top_row, 0) << c.py;
    }
}

TEST_F(ListTest, ClearKeepsTheIndexesAndDestroyResetsThem) {
    LIST_VGA box(120, 80, def_colors);
    fill(box, 8);
    box.move_abs(5);
    box.clear_list();
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(box.bar->max, 0);
    box.add_tail("a");
    box.add_tail("b");
    EXPECT_EQ(box.selected, 5);
    EXPECT_EQ(box.get_name(), nullptr);

    box.destroy();
    EXPECT_EQ(box.count(), -1);
    EXPECT_EQ(box.selected, -1);
    EXPECT_EQ(box.top_row, -1);
    box.add_tail("ignored");
    EXPECT_EQ(box.count(), -1);
    DBLLIST other;
    box.copy_list(&other);
    box.add_tail("first");
    EXPECT_EQ(box.selected, 0) << "an add after destroy selects the first entry";
    EXPECT_EQ(box.top_row, 0);
    EXPECT_STREQ(box.get_name(), "first");
}

TEST_F(ListTest, SharedListsStayWithTheirOwner) {
    LIST_VGA owner(120, 80, def_colors);
    fill(owner, 4);
    {
        LIST_VGA borrower(120, 80, def_colors);
        borrower.copy_list(&owner);
        EXPECT_EQ(borrower.shared_list, 1);
        EXPECT_EQ(borrower.bar->max, 3);
        borrower.move_abs(2);
        EXPECT_STREQ(borrower.get_name(), "entry 2");
        EXPECT_EQ(owner.selected, -1) << "selections are the box's own";
    }
    EXPECT_EQ(texts(owner).size(), 4U);
    err_code = 0;
    owner.copy_list(static_cast<DBLLIST*>(nullptr));
    EXPECT_EQ(err_code, 8);
    EXPECT_EQ(owner.count(), 4);
}

TEST_F(ListTest, KeysFollowTheTable) {
    LIST_VGA box(120, 82, def_colors); // eight rows
    WINDOW_VGA window(10, 10, 300, 200, "List", def_colors);
    window.open(20, 40, &box);
    fill(box, 20);
    window.draw();
    window.change_focus(box.id);
    struct Step {
        const char* key;
        short event, selected;
    };
    const Step steps[] = {
        {"up", GUI_NONE, -1},    // nothing selected: Up falls through
        {"enter", GUI_NONE, -1}, // Enter needs a selection
        {"down", GUI_CHANGE, 0}, // Down selects the first entry
        {"up", GUI_NONE, 0},     // at the top
        {"pgdn", GUI_CHANGE, 7}, // by visible_rows - 1
        {"end", GUI_CHANGE, 19}, {"down", GUI_NONE, 19},     {"pgup", GUI_CHANGE, 12},
        {"home", GUI_CHANGE, 0}, {"enter", GUI_DBLCLICK, 0},
    };
    for (const Step& s : steps) {
        const GUI_RETURN r = key_pass(window, s.key);
        EXPECT_EQ(r.event, s.event) << s.key;
        EXPECT_EQ(box.selected, s.selected) << s.key;
        EXPECT_EQ(box.bar->value, box.selected < 0 ? 0 : box.selected) << s.key;
    }
}

TEST_F(ListTest, MouseFocusesThenSelectsAndDoubleClicks) {
    LIST_VGA box(120, 82, def_colors); // eight rows
    WINDOW_VGA window(10, 10, 300, 200, "List", def_colors);
    window.open(20, 40, &box); // box at (30, 50)
    fill(box, 12);
    box.user_dblclick = count_dblclick;
    dblclicks = 0;
    window.draw();

    move_pass(window, 50, 75); // row 2
    GUI_RETURN r = button_pass(window, true);
    EXPECT_EQ(r.event, GUI_FOCUS);
    EXPECT_EQ(window.focus_id, box.id);
    EXPECT_EQ(box.selected, -1) << "the first press only focuses";
    r = button_pass(window, false);
    EXPECT_EQ(box.selected, 2) << "the click selects";
    EXPECT_EQ(r.event, GUI_CHANGE);

    // Press and release again on the same row: a double click.
    r = button_pass(window, true);
    EXPECT_EQ(r.event, GUI_CLICK);
    r = button_pass(window, false);
    EXPECT_EQ(r.event, GUI_DBLCLICK);
    EXPECT_EQ(dblclicks, 1);

    // Moving the pointer with no button held reports nothing, wherever it goes.
    EXPECT_EQ(move_pass(window, 250, 180).event, GUI_NONE);
    EXPECT_EQ(move_pass(window, 50, 75).event, GUI_NONE);

    // Dragging with the button held past the bottom scrolls.
    machine().advance_ms(2000);
    move_pass(window, 50, 55);
    button_pass(window, true);
    EXPECT_EQ(box.selected, 0);
    EXPECT_EQ(move_pass(window, 50, 100).event, GUI_FOCUS) << "the drag start";
    r = move_pass(window, 50, 200);
    EXPECT_EQ(r.event, GUI_CHANGE);
    EXPECT_EQ(box.selected, 11);
    EXPECT_EQ(box.top_row, 7);
    button_pass(window, false);
}

// After a click in the list, the focus moved on stays where it was while the
// pointer merely moves; a drag with the button held takes it back.
TEST_F(ListTest, MovementAloneNeverTakesTheFocusBack) {
    LIST_VGA box(120, 80, def_colors);
    BUTTON_VGA ok(48, 18, "Ok", nullptr, def_colors);
    WINDOW_VGA window(10, 10, 300, 200, "List", def_colors);
    window.open(20, 40, &box); // box at (30, 50)
    window.open(200, 150, &ok);
    fill(box, 12);
    window.draw();
    click_pass(window, 50, 75);
    ASSERT_EQ(window.focus_id, box.id);
    EXPECT_EQ(key_pass(window, "tab").focus, ok.id);
    for (const auto& [px, py] : {std::pair{250, 180}, {60, 60}, {60, 95}}) {
        EXPECT_EQ(move_pass(window, px, py).focus, ok.id) << px << ", " << py;
    }
    EXPECT_EQ(key_pass(window, "enter").event, GUI_CLICK) << "Enter goes to the button";
    EXPECT_EQ(box.selected, 2);

    machine().advance_ms(2000);
    button_pass(window, true);
    EXPECT_EQ(window.focus_id, box.id) << "a press in the list focuses it";
    key_pass(window, "tab");
    ASSERT_EQ(window.focus_id, ok.id);
    EXPECT_EQ(move_pass(window, 60, 85).event, GUI_FOCUS) << "a drag focuses it";
    EXPECT_EQ(window.focus_id, box.id);
    button_pass(window, false);
}

// The same in the file dialog: a file clicked, Tab to Cancel, the pointer
// moved, Enter: the dialog is cancelled, nothing is chosen.
TEST_F(ListTest, EnterOnCancelAfterAFileWasClickedCancels) {
    FileTree tree;
    FILE_VGA dialog{def_colors};
    short focus_before_enter = -1;
    const FILELIST_TYPE& files = *dialog.file_list;
    auto key = [](const char* name) { EXPECT_TRUE(machine().post_key(name)) << name; };
    dialog_steps(machine(), dialog,
                 {[&] {
                      machine().advance_ms(1000);
                      machine().post_click(files.x + 30, files.y + files.row_height + 5);
                  },
                  [&] { key("Tab"); }, [&] { key("Tab"); }, [&] { key("Tab"); },
                  [&] { key("Tab"); },
                  [&] {
                      machine().post_mouse_move(files.x + 40, files.y + 60);
                      machine().post_mouse_move(files.x + 200, files.y + 100);
                  },
                  [&] {
                      focus_before_enter = dialog.window->focus_id;
                      key("Enter");
                  }});
    const short accepted = dialog.open(100, 50, 0, "Load Spells", "Load", "", "STD (*.std)|*.std",
                                       tree.root().c_str());
    machine().set_idle_hook(nullptr);
    EXPECT_EQ(focus_before_enter, dialog.cancel_id);
    EXPECT_EQ(accepted, 0) << dialog.result_name;
}

TEST_F(ListTest, ArrowOfTheBarFirstFocusesThenMoves) {
    LIST_VGA box(120, 80, def_colors);
    WINDOW_VGA window(10, 10, 300, 200, "List", def_colors);
    window.open(20, 40, &box); // bar from x 136, down arrow at y 116
    fill(box, 12);
    window.draw();
    GUI_RETURN r = move_pass(window, 142, 122);
    r = button_pass(window, true);
    EXPECT_EQ(r.event, GUI_FOCUS);
    EXPECT_EQ(window.focus_id, box.id);
    button_pass(window, false);
    machine().advance_ms(2000);
    button_pass(window, true);
    r = button_pass(window, false);
    EXPECT_EQ(r.event, GUI_CHANGE);
    EXPECT_EQ(box.selected, box.bar->value);
    EXPECT_GE(box.selected, 0);
}

TEST_F(ListTest, LookOfRowsAndEdges) {
    fill_screen(2);
    LIST_VGA box(120, 80, def_colors);
    WINDOW_VGA window(10, 10, 300, 200, "List", def_colors);
    window.open(20, 40, &box); // (30, 50) to (149, 129)
    box.add_tail("%d%s");
    box.add_tail("two");
    box.add_tail("three");
    box.move_abs(1);
    window.draw();
    struct Probe {
        int px, py, colour;
    };
    const Probe edges[] = {
        {30, 50, 0},   {149, 90, 0},  {90, 129, 0}, // outline in box_color
        {29, 49, 15},  {90, 49, 8},   {150, 49, 8}, {150, 90, 8},  {150, 130, 15}, {29, 90, 15},
        {29, 130, 15}, {90, 130, 15}, {31, 51, 15}, {120, 60, 15}, // row 0 background
        {31, 61, 8},   {120, 70, 8},                               // selected row 1, unfocused
        {31, 71, 15},                                              // row 2
        {31, 125, 15},                                             // below the rows
    };
    for (const Probe& p : edges) {
        EXPECT_EQ(pixel(p.px, p.py), p.colour) << p.px << ", " << p.py;
    }
    // A percent sign in an entry is an ordinary character.
    EXPECT_TRUE(glyph_at(32, 52, '%', 0));
    EXPECT_TRUE(glyph_at(40, 52, 'd', 0));
    EXPECT_TRUE(glyph_at(48, 52, '%', 0));
    EXPECT_TRUE(glyph_at(32, 62, 't', 15));

    window.change_focus(box.id);
    EXPECT_EQ(pixel(31, 61), 1) << "focused selection background";
    EXPECT_TRUE(glyph_at(32, 62, 't', 15));
    // A move inside the shown rows redraws the two rows.
    box.move_abs(2);
    EXPECT_EQ(pixel(31, 61), 15);
    EXPECT_EQ(pixel(31, 71), 1);
    EXPECT_TRUE(glyph_at(32, 62, 't', 0));
}

namespace {

// A pass with the wheel turned where the pointer is.
GUI_RETURN wheel_pass(platform::HeadlessBackend& host, WINDOW_TYPE& window, int notches) {
    host.post_mouse_wheel(notches);
    mouse->check();
    keyboard.check();
    return window.event_loop();
}

// The thumb of a scrolled view: at the top with the first page, at the bottom with the last.
short thumb_value(const LIST_TYPE& box, int count) {
    const int last_top = count - box.visible_rows;
    return static_cast<short>(box.top_row * (count - 1) / last_top);
}

} // namespace

// Eight rows of twenty entries, the third selected: each notch scrolls three
// rows, to the ends and no further, and the selection stays where it was.
TEST_F(ListTest, TheWheelScrollsTheViewThreeRowsANotch) {
    LIST_VGA box(120, 82, def_colors);
    WINDOW_VGA window(10, 10, 300, 200, "List", def_colors);
    window.open(20, 40, &box); // box at (30, 50) to (149, 131)
    fill(box, 20);
    window.draw();
    box.move_abs(2);
    move_pass(window, 60, 80);
    struct Step {
        int notches;
        short top;
    };
    for (const Step s : {Step{1, 3}, Step{2, 9}, Step{5, 12}, Step{1, 12}, Step{-1, 9},
                         Step{-10, 0}, Step{-1, 0}}) {
        const GUI_RETURN r = wheel_pass(machine(), window, s.notches);
        EXPECT_NE(r.event, GUI_NONE) << "the pass ends with the list";
        EXPECT_EQ(r.id, box.id);
        EXPECT_EQ(mouse->wheel, 0) << "used up";
        EXPECT_EQ(box.top_row, s.top) << s.notches;
        EXPECT_EQ(box.selected, 2);
        EXPECT_EQ(box.bar->value, thumb_value(box, 20)) << s.notches;
    }
    EXPECT_EQ(window.focus_id, -1) << "scrolling takes no focus";
    // Keys still work from the selection, which comes back into view.
    window.change_focus(box.id);
    wheel_pass(machine(), window, 3);
    EXPECT_EQ(key_pass(window, "down").event, GUI_CHANGE);
    EXPECT_EQ(box.selected, 3);
    EXPECT_EQ(box.top_row, 3);
    EXPECT_EQ(box.bar->value, 3);
}

// Over the bar the wheel is the list's too; over a list that cannot scroll it is
// used up all the same; elsewhere it is left for the caller.
TEST_F(ListTest, TheWheelBelongsToTheListUnderThePointer) {
    LIST_VGA box(120, 82, def_colors);
    LIST_VGA few(120, 82, def_colors);
    WINDOW_VGA window(10, 10, 400, 200, "Lists", def_colors);
    window.open(20, 40, &box);  // (30, 50) to (149, 131), bar from x 136
    window.open(200, 40, &few); // (210, 50) to (329, 131)
    fill(box, 20);
    fill(few, 5);
    window.draw();
    struct Case {
        int px, py;
        short top, few_top;
        bool used;
    };
    const Case cases[] = {
        {140, 120, 3, 0, true}, // the bar
        {30, 50, 6, 0, true},   // the first pixel of the box
        {149, 131, 9, 0, true}, // its last
        {250, 90, 9, 0, true},  // the short list: nothing to scroll
        {29, 90, 9, 0, false},  // just outside
        {150, 90, 9, 0, false}, {90, 132, 9, 0, false}, {380, 180, 9, 0, false},
    };
    for (const Case& c : cases) {
        move_pass(window, c.px, c.py);
        const GUI_RETURN r = wheel_pass(machine(), window, 1);
        EXPECT_EQ(box.top_row, c.top) << c.px << ", " << c.py;
        EXPECT_EQ(few.top_row, c.few_top) << c.px << ", " << c.py;
        EXPECT_EQ(mouse->wheel, c.used ? 0 : 1) << c.px << ", " << c.py;
        EXPECT_EQ(r.event != GUI_NONE, c.used) << c.px << ", " << c.py;
    }
}

// The scrolled list against one drawn from scratch with the same view: the
// whole screen, so that a stale row or thumb anywhere shows.
TEST_F(ListTest, AScrolledListLooksLikeOneDrawnWithThatView) {
    std::vector<std::uint8_t> expected;
    {
        LIST_VGA box(120, 82, def_colors);
        WINDOW_VGA window(10, 10, 300, 200, "List", def_colors);
        window.open(20, 40, &box);
        fill(box, 20);
        box.selected = 4;
        box.top_row = 6;
        box.bar->value = thumb_value(box, 20);
        window.draw();
        move_to(600, 460);
        expected = screen();
    }
    platform::cleardevice();
    LIST_VGA box(120, 82, def_colors);
    WINDOW_VGA window(10, 10, 300, 200, "List", def_colors);
    window.open(20, 40, &box);
    fill(box, 20);
    window.draw();
    box.move_abs(4);
    move_pass(window, 60, 80);
    wheel_pass(machine(), window, 1);
    wheel_pass(machine(), window, 1);
    move_to(600, 460);
    EXPECT_TRUE(screen_is(expected, "list-scrolled"));
}

// Type-to-select: letters typed within a second (18 ticks) make a prefix found
// from the selection on, without regard to case; the same letter again steps on.
TEST_F(ListTest, TypedLettersSelectTheNextEntryThatStartsWithThem) {
    LIST_VGA box(120, 82, def_colors);
    WINDOW_VGA window(10, 10, 300, 200, "List", def_colors);
    window.open(20, 40, &box);
    for (const char* entry : {"Cold", "Cure", "Fire", "fire ward", "Frost", "Fury", "Shock",
                              "\x90lan", "Zeal 1", "Zeal 2", "Zephyr"}) {
        box.add_tail(entry);
    }
    window.draw();
    window.change_focus(box.id);
    struct Step {
        const char* typed; // UTF-8
        int ticks_before;
        short event, selected;
    };
    const Step steps[] = {
        {"f", 0, GUI_CHANGE, 2},         {"f", 1, GUI_CHANGE, 3},  // the same letter steps on
        {"f", 1, GUI_CHANGE, 4},         {"F", 1, GUI_CHANGE, 5},  // case aside
        {"f", 1, GUI_CHANGE, 2},                                   // round to the first again
        {"f", 19, GUI_CHANGE, 3},        {"r", 2, GUI_CHANGE, 4},  // "fr": Frost
        {"c", 19, GUI_CHANGE, 0},        {"u", 18, GUI_CHANGE, 1}, // "cu" still within the second
        {"o", 19, GUI_NONE, 1},                                    // "o" alone: no entry
        {"\xC3\xA9", 19, GUI_CHANGE, 7},                           // \x82 finds \x90lan
        {"x", 19, GUI_NONE, 7},          {"s", 1, GUI_NONE, 7},    // "xs": nothing
        {"z", 19, GUI_CHANGE, 8},        {"e", 1, GUI_NONE, 8},    // "ze" fits the selected entry
        {"p", 1, GUI_CHANGE, 10},        {"z", 19, GUI_CHANGE, 8}, // "zep", then round to "Zeal 1"
        {"s", 19, GUI_CHANGE, 6},        {"s", 1, GUI_NONE, 6},    // one entry with s: stays
    };
    for (const Step& s : steps) {
        machine().advance_ticks(static_cast<std::uint64_t>(s.ticks_before));
        machine().post_text(s.typed);
        const GUI_RETURN r = pass(window);
        EXPECT_EQ(r.event, s.event) << s.typed << " after " << s.ticks_before;
        EXPECT_EQ(box.selected, s.selected) << s.typed << " after " << s.ticks_before;
    }
    EXPECT_EQ(box.bar->value, box.selected);
}
