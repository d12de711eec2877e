// An open menu panel or drop-down list owns the pointer: the controls under
// it do not react until it has closed.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gui/guivga_button.h"
#include "gui/guivga_draglist.h"
#include "gui/guivga_menu.h"
#include "gui/guivga_window.h"
#include "parked_pointer_fixture.h"

// "File" at (20, 30), its panel at (20, 38) 88 by 36; a drop-down whose list
// lies at (22, 136) 126 by 64. A button lies under each, pushed last, so that
// the window asks it first.
class PopupTest : public ParkedPointerTest {
protected:
    void SetUp() override {
        ParkedPointerTest::SetUp();
        pattern_screen();
        menu.change_title("File");
        menu.add_menu("Load", nullptr, def_colors);
        menu.add_menu("-", nullptr, def_colors);
        menu.add_menu("Save as", nullptr, def_colors);
        for (const char* e : {"Fire", "Cold", "Poison", "Shock", "Magic"}) {
            drop.add_dual_tail(e, 0);
        }
        window.open(20, 30, &menu);
        window.open(20, 120, &drop);
        window.open(30, 50, &under_panel);
        window.open(40, 150, &under_list);
        window.draw();
    }

    MENU_VGA menu;
    DRAGLIST_VGA drop{12, 64, nullptr, 0, def_colors};
    BUTTON_VGA under_panel{48, 18, "Panel", nullptr, def_colors};
    BUTTON_VGA under_list{48, 18, "List", nullptr, def_colors};
    WINDOW_VGA window{0, 0, 400, 300, "Pop-ups", def_colors}; // unlinks the controls first
};

TEST_F(PopupTest, HoveringOverAnOpenPopupLeavesTheControlsUnderIt) {
    struct Case {
        const char* name;
        std::function<void()> open;
        const BUTTON_TYPE& under;
        std::vector<std::pair<int, int>> path;
        std::function<bool()> is_open;
    };
    const Case cases[] = {
        {"menu panel",
         [this] { click_pass(window, 30, 33); },
         under_panel,
         {{100, 45}, {40, 58}, {60, 62}, {70, 66}},
         [this] { return menu.open != 0; }},
        {"drop-down list",
         [this] { click_pass(window, 139, 126); },
         under_list,
         {{140, 180}, {50, 155}, {70, 160}, {80, 165}},
         [this] { return drop.dropped != 0; }},
    };
    for (const Case& c : cases) {
        machine().advance_ms(2000);
        c.open();
        ASSERT_TRUE(c.is_open()) << c.name;
        // Into the pop-up, away from the button under it, then over the button.
        move_pass(window, c.path.front().first, c.path.front().second);
        const auto opened = screen();
        for (const auto& [px, py] : c.path) {
            move_pass(window, px, py);
        }
        EXPECT_EQ(c.under.hover, 0) << c.name;
        EXPECT_TRUE(screen_is(opened, std::string("popup-hover-") + c.name)) << c.name;
        key_pass(window, "esc");
        EXPECT_FALSE(c.is_open()) << c.name;
    }
}
