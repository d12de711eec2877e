// Headless screen, mouse and keyboard for the control tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "display/vga_disp.h"
#include "gui/gen_gui_window.h"
#include "headless_fixture.h"
#include "platform/font8x8.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"

class GuiTest : public ::testing::Test {
protected:
    static platform::HeadlessBackend& machine() {
        static platform::HeadlessBackend backend;
        return backend;
    }

    static void SetUpTestSuite() {
        platform::set_backend(&machine());
        if (vga_mode_init == 0) {
            ASSERT_EQ(init_vga_mode(), 1);
        }
    }

    void SetUp() override {
        machine().clear_input();
        // Far from any earlier click, so nothing pairs into a double click.
        machine().advance_ms(2000);
        if (cursor->frozen != 0) {
            cursor->unfreeze();
        }
        cursor->hide();
        platform::cleardevice();
        move_to(0, 0);
        keyboard.check();
    }

    // One poll of the devices, as a loop pass makes it.
    static void poll() {
        mouse->check();
        keyboard.check();
    }
    static GUI_RETURN pass(WINDOW_TYPE& window) {
        poll();
        return window.event_loop();
    }

    // Each posted event is read by one poll.
    static void move_to(int px, int py) {
        machine().post_mouse_move(px, py);
        poll();
    }
    static GUI_RETURN move_pass(WINDOW_TYPE& window, int px, int py) {
        machine().post_mouse_move(px, py);
        return pass(window);
    }
    static GUI_RETURN button_pass(WINDOW_TYPE& window, bool down, int button = 0) {
        machine().post_mouse_button(button, down);
        return pass(window);
    }
    static GUI_RETURN key_pass(WINDOW_TYPE& window, const char* name) {
        EXPECT_TRUE(machine().post_key(name)) << name;
        return pass(window);
    }

    static int pixel(int px, int py) { return platform::getpixel(px, py); }
    static void fill_screen(int colour) {
        platform::setfillstyle(platform::SOLID_FILL, colour);
        platform::bar(0, 0, 639, 479);
    }

    // Whether the 8 x 8 glyph of code stands at (gx, gy) in colour: its set pixels in colour,
    // the others in any other colour.
    static bool glyph_at(int gx, int gy, unsigned char code, int colour) {
        const auto& rows = platform::font8x8[code];
        for (int row = 0; row < 8; ++row) {
            for (int col = 0; col < 8; ++col) {
                const bool lit = (rows[row] & (0x80 >> col)) != 0;
                if (lit != (platform::getpixel(gx + col, gy + row) == colour)) {
                    return false;
                }
            }
        }
        return true;
    }
    // The same for a one-line text drawn from (tx, ty), 8 pixels a character.
    static bool text_at(int tx, int ty, const char* text, int colour) {
        for (int i = 0; text[i] != '\0'; ++i) {
            if (!glyph_at(tx + 8 * i, ty, static_cast<unsigned char>(text[i]), colour)) {
                return false;
            }
        }
        return true;
    }

    // Writes the screen into the test output folder, for a look at a failure.
    static void snapshot(const std::string& name) {
        const char* out = std::getenv("MORVANE_TEST_OUT");
        machine().save_png(std::string(out != nullptr ? out : ".") + "/" + name + ".png");
    }
};
