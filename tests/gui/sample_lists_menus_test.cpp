// A small form with a menu bar, drop-down lists and a list box, shown with an
// open drop-down, an open menu and the error box, each written as a PNG.
// MORVANE_UPDATE_DOCS=1 also writes them to docs/.
#include <cstdlib>
#include <string>

#include "gui/guivga_button.h"
#include "gui/guivga_draglist.h"
#include "gui/guivga_label.h"
#include "gui/guivga_list.h"
#include "gui/guivga_menu.h"
#include "gui/guivga_message.h"
#include "gui/guivga_text.h"
#include "gui/guivga_window.h"
#include "parked_pointer_fixture.h"

namespace {

// Draws one form with every kind of list and menu, brings up a pop-up over it in each test and
// saves the screen as a picture. SetUp fills the controls, opens them in the window, sets what
// they show and keeps the finished screen in desktop. The menu and message box tests compare
// against desktop after closing, so a pop-up that fails to restore what it covered is caught. The
// drop-down and menu are driven by passes of the window, while the message box holds control until
// it is answered and so gets its input from a script set beforehand.
void write_sample(platform::HeadlessBackend& machine, const std::string& dir,
                  const std::string& name) {
    EXPECT_TRUE(machine.save_png(dir + "/" + name + ".png")) << name;
    // The variable must be exactly 1: set to anything else, it leaves docs/ untouched.
    if (const char* update = std::getenv("MORVANE_UPDATE_DOCS");
        update != nullptr && std::string(update) == "1") {
        EXPECT_TRUE(machine.save_png(std::string(MORVANE_SOURCE_DIR) + "/docs/" + name + ".png"))
            << name;
    }
}

} // namespace

// The controls are members declared before window, so window is destroyed first, while they still
// exist.
class SampleParkedPointerTest : public ParkedPointerTest {
protected:
    void SetUp() override {
        ParkedPointerTest::SetUp();
        start_guivga_boxes();
        fill_screen(3);
        file_menu.change_title("File");
        edit_menu.change_title("Edit");
        help_menu.change_title("Help");
        file_menu.add_menu("Load...", nullptr, def_colors);
        file_menu.add_menu("Save", nullptr, def_colors);
        file_menu.add_menu("Save as...", nullptr, def_colors);
        file_menu.add_menu("-", nullptr, def_colors);
        file_menu.add_menu("Exit", nullptr, def_colors);
        edit_menu.add_menu("Add spell", nullptr, def_colors);
        help_menu.add_menu("About", nullptr, def_colors);
        for (const char* e : {"Fire", "Cold", "Poison", "Shock", "Magic"}) {
            element.add_dual_tail(e, 0);
        }
        for (const char* t :
             {"Caster", "Target: Touch", "Target: Range", "Area: Caster", "Area: Range"}) {
            target.add_dual_tail(t, 0);
        }
        for (const char* m : {"GENUTIL", "VGA_DISP", "MOUSEVGA", "GUIVGA", "MOUSE", "KEYBOARD",
                              "GEN_GUI", "GEN_DISP", "GENTIME", "GENSTRIN"}) {
            modules.add_tail(m);
        }
        window.open(12, 22, &file_menu);
        window.open(52, 22, &edit_menu);
        window.open(92, 22, &help_menu);
        window.open(72, 48, &name);
        window.open(72, 72, &element);
        window.open(72, 96, &target);
        window.open(260, 48, &modules);
        window.open(260, 150, &ok);
        window.open(328, 150, &cancel);
        window.open(16, 150, &hint);
        name.change_text("%s", "Fireball");
        // The selected entry and the text in the box are set separately, so both calls must name
        // the same entry: index 0 is Fire here, and index 2 of target is Target: Range.
        element.move_abs(0);
        element.change_selected(0);
        element.change_text("Fire");
        target.change_selected(2);
        target.change_text("Target: Range");
        modules.move_abs(3);
        window.draw();
        // Taken after the last change to the controls; a change made below this line would make
        // the later comparisons fail.
        desktop = screen();
    }
    void TearDown() override {
        // Focus is given up while the controls are still alive and before the next test sets up
        // its own window.
        window.change_focus(-1);
        ParkedPointerTest::TearDown();
    }

    MENU_VGA file_menu, edit_menu, help_menu;
    TEXT_FIELD_VGA name{16, "Name:", def_colors};
    DRAGLIST_VGA element{12, 54, "Element:", 1, def_colors};
    DRAGLIST_VGA target{12, 54, "Target:", 1, def_colors};
    LIST_VGA modules{128, 90, def_colors};
    BUTTON_VGA ok{56, 20, "Ok", nullptr, def_colors};
    BUTTON_VGA cancel{56, 20, "Cancel", nullptr, def_colors};
    LABEL_VGA hint{"Esc closes an open list.", def_colors};
    WINDOW_VGA window{100, 100, 420, 190, "Spell", def_colors};
    std::vector<std::uint8_t> desktop;
};

TEST_F(SampleParkedPointerTest, OpenDropDown) {
    // A point 7 pixels inside the drop-down's own button, taken from its real place so that the
    // test does not depend on the layout.
    click_pass(window, element.button->x + 7, element.button->y + 7);
    ASSERT_EQ(element.dropped, 1);
    key_pass(window, "down");
    key_pass(window, "down");
    // Entry 0 was selected in SetUp, so two steps down reach index 2, Poison.
    EXPECT_EQ(element.list->selected, 2);
    write_sample(machine(), out_dir(), "sample-dropdown");
    key_pass(window, "esc");
    EXPECT_EQ(element.dropped, 0);
}

TEST_F(SampleParkedPointerTest, OpenMenu) {
    window.change_focus(file_menu.id);
    key_pass(window, "down");
    key_pass(window, "down");
    // Two presses reach index 1, Save, where the drop-down's two reached index 2: no menu entry
    // was selected to start from.
    EXPECT_EQ(file_menu.selected, 1);
    write_sample(machine(), out_dir(), "sample-menu");
    key_pass(window, "esc");
    EXPECT_TRUE(screen_is(desktop, "sample-menu-closed"));
}

TEST_F(SampleParkedPointerTest, MessageBox) {
    // The script must be in place before open(), which does not return until the box is answered;
    // the Enter posted here answers it after the picture is taken.
    script({[] {
        write_sample(machine(), out_dir(), "sample-message");
        machine().post_key("enter");
    }});
    errorbox.open(-1, -1, "Warning", "The limit of %d spells has been reached!", 200);
    EXPECT_TRUE(screen_is(desktop, "sample-message-closed"));
}
