// A window's menus from the keyboard (Alt+letter, Left and Right) and
// shortcuts shown in menu items.
#include <string>
#include <vector>

#include "gui/guivga_button.h"
#include "gui/guivga_menu.h"
#include "gui/guivga_text.h"
#include "gui/guivga_window.h"
#include "parked_pointer_fixture.h"
#include "platform/backend.h"
#include "platform/graphics.h"

// " File " at (8, 22), " Edit " at (64, 22) and " Help " at (120, 22), pushed
// Help first so that their ids do not follow their places; a button at
// (200, 100) holds the focus before any menu opens.
class MenuBarTest : public ParkedPointerTest {
protected:
    void SetUp() override {
        ParkedPointerTest::SetUp();
        pattern_screen();
        window.open(200, 100, &ok);
        window.open(120, 22, &help);
        window.open(8, 22, &file);
        window.open(64, 22, &edit);
        file.change_title(" File ");
        edit.change_title(" Edit ");
        help.change_title(" Help ");
        file.add_menu("Load\tCtrl+O", nullptr, def_colors);
        file.add_menu("Save\tCtrl+S", nullptr, def_colors);
        file.add_menu("-", nullptr, def_colors);
        file.add_menu("Exit", nullptr, def_colors);
        edit.add_menu("-", nullptr, def_colors);
        edit.add_menu("Undo\tCtrl+Z", nullptr, def_colors);
        edit.add_menu("Find...\tCtrl+F", nullptr, def_colors);
        help.add_menu("About", nullptr, def_colors);
        window.draw();
        window.change_focus(ok.id);
        before = screen();
    }
    void TearDown() override {
        window.change_focus(-1);
        ParkedPointerTest::TearDown();
    }

    // The screen with menu opened straight away, item highlighted, then closed again.
    std::vector<std::uint8_t> opened(MENU_TYPE& menu, short item) {
        menu.selected = item;
        window.change_focus(menu.id);
        auto shot = screen();
        window.change_focus(ok.id);
        return shot;
    }
    MENU_TYPE* open_menu() {
        for (MENU_TYPE* menu : {&file, &edit, &help}) {
            if (menu->open != 0) {
                return menu;
            }
        }
        return nullptr;
    }

    MENU_VGA file, edit, help;
    MENU_VGA font; // pushed by the test that wants it
    BUTTON_VGA ok{48, 18, "Ok", nullptr, def_colors};
    WINDOW_VGA window{0, 0, 400, 300, "Menus", def_colors}; // unlinks the controls first
    std::vector<std::uint8_t> before;
};

TEST_F(MenuBarTest, PanelHoldsLabelAndShortcutApart) {
    struct Case {
        std::vector<const char*> items;
        short width;
    };
    const Case cases[] = {
        {{"Load"}, 64},              // text and four blanks, as without shortcuts
        {{"Load\tCtrl+O"}, 128},     // 32 + 16 + 48 + 32
        {{"Save As", "Ok\tF3"}, 88}, // the wider of 56 + 32 and 16 + 16 + 16 + 32
        {{"Find...\tCtrl+F", "Save As"}, 152},
        {{"\tCtrl+O"}, 96}, // a shortcut without a label
    };
    for (const Case& c : cases) {
        MENU_VGA menu;
        for (const char* text : c.items) {
            menu.add_menu(text, nullptr, def_colors);
        }
        EXPECT_EQ(menu.panel_width, c.width) << c.items.back();
    }
}

// The row of "Load\tCtrl+O" is the row of "Load" with "Ctrl+O" ending one
// blank before the row's right edge: the panel at (8, 30) is 128 wide, its
// rows 124 from x 10, so "Ctrl+O" runs from x 78 to 125 at y 34.
TEST_F(MenuBarTest, ShortcutStandsAtTheRightOfItsRow) {
    window.change_focus(-1);
    const auto unfocused = screen();
    for (const short highlighted : {short{-1}, short{0}, short{1}}) {
        MENU_VGA plain;
        WINDOW_VGA shadow(0, 0, 400, 300, "Menus", def_colors);
        shadow.open(8, 22, &plain);
        plain.change_title(" File ");
        for (const char* text : {"Load", "Save", "-", "Exit"}) {
            plain.add_menu(text, nullptr, def_colors);
        }
        plain.panel_width = file.panel_width;
        plain.selected = highlighted;
        plain.has_focus = 1;
        plain.open = 1;
        plain.draw();
        const char* const keys[] = {"Ctrl+O", "Ctrl+S"};
        for (int row = 0; row < 2; ++row) {
            platform::setcolor(row == highlighted ? 15 : 0);
            platform::outtextxy(78, 34 + 10 * row, keys[row]);
        }
        const auto expected = screen();
        window.draw();

        file.selected = highlighted;
        window.change_focus(file.id);
        EXPECT_TRUE(screen_is(expected, "menu-shortcut-" + std::to_string(highlighted)))
            << highlighted;
        snapshot("menu-shortcut-open-" + std::to_string(highlighted));
        window.change_focus(-1);
        EXPECT_TRUE(screen_is(unfocused, "menu-shortcut-closed")) << highlighted;
    }
}

TEST_F(MenuBarTest, AltLetterOpensTheMenuOfThatLetter) {
    struct Case {
        const char* key;
        MENU_TYPE* menu;
        short selected;
    };
    const Case cases[] = {
        {"Alt+F", &file, 0},
        {"Alt+e", &edit, 1}, // past the separator
        {"Alt+H", &help, 0},
    };
    for (const Case& c : cases) {
        const auto expected = opened(*c.menu, c.selected);
        c.menu->selected = 2; // an earlier highlight gives way to the first item
        const GUI_RETURN r = key_pass(window, c.key);
        EXPECT_EQ(r.event, GUI_FOCUS) << c.key;
        EXPECT_EQ(r.id, c.menu->id) << c.key;
        EXPECT_EQ(open_menu(), c.menu) << c.key;
        EXPECT_EQ(window.focus_id, c.menu->id) << c.key;
        EXPECT_TRUE(screen_is(expected, std::string("menu-alt-") + c.key)) << c.key;
        EXPECT_EQ(key_pass(window, "esc").event, GUI_RELEASE_FOCUS) << c.key;
        EXPECT_EQ(window.focus_id, ok.id) << "the focus goes back: " << c.key;
        EXPECT_TRUE(screen_is(before, std::string("menu-alt-closed-") + c.key)) << c.key;
    }
    // From an open menu, another letter moves across.
    key_pass(window, "Alt+F");
    EXPECT_EQ(key_pass(window, "Alt+H").id, help.id);
    EXPECT_EQ(open_menu(), &help);
    key_pass(window, "esc");
    EXPECT_EQ(window.focus_id, ok.id);
    EXPECT_TRUE(screen_is(before, "menu-alt-across-closed"));
}

TEST_F(MenuBarTest, MenusSharingALetterTakeTurns) {
    window.open(176, 22, &font);
    font.change_title("font");
    font.add_menu("Bigger", nullptr, def_colors);
    for (MENU_TYPE* menu : {&file, &font, &file}) {
        EXPECT_EQ(key_pass(window, "Alt+F").id, menu->id) << menu->title;
        EXPECT_EQ(menu->open, 1) << menu->title;
        EXPECT_EQ(font.open + file.open, 1) << "one open at a time: " << menu->title;
    }
    key_pass(window, "esc");
    EXPECT_EQ(window.focus_id, ok.id);
}

TEST_F(MenuBarTest, AltWithoutAMenuOfThatLetterIsLeftToTheFocus) {
    for (const char* key : {"Alt+X", "Alt+1", "F", "Ctrl+F", "left", "right"}) {
        EXPECT_EQ(key_pass(window, key).event, GUI_NONE) << key;
        EXPECT_EQ(open_menu(), nullptr) << key;
        EXPECT_EQ(window.focus_id, ok.id) << key;
    }
    EXPECT_TRUE(screen_is(before, "menu-alt-none"));
}

TEST_F(MenuBarTest, LeftAndRightMoveAcrossTheMenusAndWrap) {
    const auto file_open = opened(file, 0);
    const auto edit_open = opened(edit, 1);
    const auto help_open = opened(help, 0);
    struct Step {
        const char* key;
        MENU_TYPE* menu;
        const std::vector<std::uint8_t>* look;
    };
    const Step steps[] = {
        {"right", &edit, &edit_open}, {"right", &help, &help_open}, {"right", &file, &file_open},
        {"left", &help, &help_open},  {"left", &edit, &edit_open},  {"left", &file, &file_open},
    };
    key_pass(window, "Alt+F");
    for (const Step& s : steps) {
        const GUI_RETURN r = key_pass(window, s.key);
        EXPECT_EQ(r.event, GUI_FOCUS) << s.key << " to " << s.menu->title;
        EXPECT_EQ(r.id, s.menu->id) << s.key << " to " << s.menu->title;
        EXPECT_EQ(open_menu(), s.menu) << s.key << " to " << s.menu->title;
        EXPECT_TRUE(screen_is(*s.look, std::string("menu-across-") + s.menu->title));
    }
    // Down still moves along the items of the menu reached.
    EXPECT_EQ(key_pass(window, "down").event, GUI_CHANGE);
    EXPECT_EQ(file.selected, 1);
    key_pass(window, "esc");
    EXPECT_EQ(window.focus_id, ok.id);
    EXPECT_TRUE(screen_is(before, "menu-across-closed"));
}

TEST_F(MenuBarTest, HiddenAndDisabledMenusAreSkipped) {
    edit.enabled = 0;
    key_pass(window, "Alt+F");
    EXPECT_EQ(key_pass(window, "right").id, help.id);
    EXPECT_EQ(key_pass(window, "Alt+E").event, GUI_NONE);
    EXPECT_EQ(open_menu(), &help);
    help.visible = 0;
    key_pass(window, "esc");
    key_pass(window, "Alt+F");
    EXPECT_EQ(key_pass(window, "right").event, GUI_NONE) << "File alone is left";
    EXPECT_EQ(open_menu(), &file);
    key_pass(window, "esc");
    EXPECT_EQ(window.focus_id, ok.id);
    edit.enabled = 1;
    help.visible = 1;
}

// Left and Right in a field, Alt+F beside it: a window without menus works as
// before.
TEST_F(MenuBarTest, AWindowWithoutMenusIsUnaffected) {
    TEXT_FIELD_VGA name{10, nullptr, def_colors};
    BUTTON_VGA done{48, 18, "Done", nullptr, def_colors};
    WINDOW_VGA dialog(40, 120, 300, 100, "Dialog", def_colors);
    dialog.open(20, 40, &name);
    dialog.open(200, 40, &done);
    name.change_text("%s", "Ash");
    dialog.draw();
    dialog.change_focus(name.id);
    const auto shown = blink_screens();
    for (const char* key : {"Alt+F", "Alt+O", "Alt+D"}) {
        const GUI_RETURN r = key_pass(dialog, key);
        EXPECT_EQ(r.event, GUI_NONE) << key;
        EXPECT_EQ(dialog.focus_id, name.id) << key;
    }
    EXPECT_STREQ(name.text, "Ash");
    EXPECT_TRUE(blinks_like(shown, "menuless-window"));
    key_pass(dialog, "end");
    key_pass(dialog, "left");
    key_pass(dialog, "left");
    EXPECT_EQ(name.cursor_pos, 1) << "Left still moves in the field";
    dialog.change_focus(-1);
}

namespace {
std::uint64_t presents_seen = 0; // by the handler below
bool closed_seen = false;
MENU_TYPE* chosen_menu = nullptr;

void note_presents(BASE_GUI*) {
    presents_seen = platform::poll_stats().presents;
    closed_seen = chosen_menu != nullptr && chosen_menu->open == 0;
}
} // namespace

// A chosen item's command runs once the closed panel is on the screen, so a
// slow command (a save) or the box it opens never shows the panel still open.
TEST_F(MenuBarTest, TheClosedPanelIsShownBeforeTheCommandRuns) {
    file.add_menu("Slow", note_presents, def_colors);
    chosen_menu = &file;
    key_pass(window, "Alt+F");
    ASSERT_NE(file.open, 0);
    key_pass(window, "end");
    platform::flush_screen(); // the open panel, highlight and all, is shown
    const std::uint64_t before_choice = platform::poll_stats().presents;
    key_pass(window, "enter");
    EXPECT_TRUE(closed_seen);
    EXPECT_GT(presents_seen, before_choice);
}
