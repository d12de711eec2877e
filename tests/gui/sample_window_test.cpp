// One window holding one control of every kind, dragged once and written as a
// PNG. MORVANE_UPDATE_DOCS=1 also writes it to docs/sample-window.png.
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/guivga_button.h"
#include "gui/guivga_check.h"
#include "gui/guivga_frame.h"
#include "gui/guivga_label.h"
#include "gui/guivga_scroll.h"
#include "gui/guivga_text.h"
#include "gui/guivga_window.h"
#include "gui_fixture.h"

using SampleWindowTest = GuiTest;

// Lays the form out, checks that it fits, drags the window and then looks for pixels left behind
// on the desktop. The picture is taken only after the drag, so it shows the window at its final
// place.
TEST_F(SampleWindowTest, EveryControlDrawnAndDraggedCleanly) {
    fill_screen(3);
    // A copy of the bare screen, one byte per pixel, made before any window is drawn.
    std::vector<std::uint8_t> desktop(platform::framebuffer(), platform::framebuffer() + 640 * 480);

    FRAME_VGA frame;
    frame.init(246, 112, "Spell", def_colors);
    TEXT_FIELD_VGA name(16, "Name:", def_colors);
    TEXT_FIELD_VGA cost(6, "Cost:", def_colors);
    CHECK_VGA active(1, "Active", def_colors);
    LABEL_VGA element("Element: Fire", def_colors);
    VSCROLL_VGA bar(15, 112, 20, def_colors);
    BUTTON_VGA ok(64, 20, "Ok", nullptr, def_colors);
    BUTTON_VGA cancel(64, 20, "Cancel", nullptr, def_colors);
    BUTTON_VGA sound(64, 20, "Sound", nullptr, def_colors);
    sound.change_togtext("%s", "Quiet");
    LABEL_VGA hint("Tab moves between the fields.", def_colors);
    // Declared after its controls, so it is destroyed before them.
    WINDOW_VGA window(100, 80, 400, 184, "Sample Window", def_colors);

    window.open(16, 36, &frame);
    window.open(80, 54, &name);
    window.open(80, 76, &cost);
    window.open(80, 98, &active);
    window.open(32, 124, &element);
    window.open(282, 36, &bar);
    window.open(318, 36, &ok);
    window.open(318, 64, &cancel);
    window.open(318, 92, &sound);
    window.open(16, 160, &hint);
    name.change_text("%s", "Fireball");
    cost.change_text("%d", 25);
    bar.change_absvalue(6);
    window.draw();
    // Ids follow the order of opening from 0: the frame is 0 and the name field is 1.
    window.change_focus(1);

    // Every control (with its frame and title) stays inside the window's face.
    const int left = window.x + 3;
    // With x 100 and width 400 the last column is 499, so the limit is 496, three pixels inside;
    // the left limit is 103 in the same way.
    const int right = window.x + window.width - 4;
    const int bottom = window.y + window.height - 4;
    for (BASE_GUI* control = window.head; control != nullptr; control = control->next) {
        // The margins allow for a two-pixel frame: x - 2 is its left edge and x + width + 1 its
        // right.
        EXPECT_GE(control->x - 2, left) << control->id;
        EXPECT_LE(control->x + control->width + 1, right) << control->id;
        EXPECT_LE(control->y + control->height + 1, bottom) << control->id;
    }
    // The title is drawn to the left of the field, outside its rectangle, so it needs its own
    // check.
    EXPECT_GE(name.x - 3 - name.text_width(name.title), left);

    // Drag it by the title bar to its final place.
    move_to(200, 90);
    // The whole drag is queued and handled in one pass. From (200, 90) to (220, 120) is 20 right
    // and 30 down, which takes the window from (100, 80) to (120, 110).
    machine().post_mouse_button(0, true);
    machine().post_mouse_move(210, 100);
    machine().post_mouse_move(220, 120);
    machine().post_mouse_button(0, false);
    const GUI_RETURN r = pass(window);
    EXPECT_EQ(r.type, 4);
    EXPECT_EQ(window.x, 120);
    EXPECT_EQ(window.y, 110);
    // Position 8 is the end of "Fireball"; at 8 pixels a character the cursor stands 64 + 2 pixels
    // from the field's left edge.
    name.cursor_pos = 8;
    window.change_focus(1);
    if (cursor->blink_on == 0) {
        machine().advance_ticks(5); // show the cursor in its lit phase
    }
    EXPECT_EQ(cursor->shown, 1);
    EXPECT_EQ(cursor->x, name.x + 64 + 2);

    // Outside the window the desktop is untouched.
    const std::uint8_t* screen = platform::framebuffer();
    // Counted and checked once, so a bad redraw gives one failure and not one for each pixel.
    int traces = 0;
    for (int py = 0; py < 480; ++py) {
        for (int px = 0; px < 640; ++px) {
            // Uses the window's new place, so the strip it moved away from must show the desktop
            // again.
            const bool covered = px >= window.x && px < window.x + window.width && py >= window.y &&
                                 py < window.y + window.height;
            if (!covered && screen[py * 640 + px] != desktop[py * 640 + px]) {
                ++traces;
            }
        }
    }
    EXPECT_EQ(traces, 0);

    snapshot("sample-window");
    if (const char* update = std::getenv("MORVANE_UPDATE_DOCS");
        update != nullptr && std::string(update) == "1") {
        EXPECT_TRUE(
            machine().save_png(std::string(MORVANE_SOURCE_DIR) + "/docs/sample-window.png"));
    }
    // Releases the focus while the field is still alive.
    window.change_focus(-1);
}
