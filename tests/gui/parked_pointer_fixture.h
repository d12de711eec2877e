// Headless screen, mouse and keyboard for the list, drop-down, menu and box tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "display/vga_disp.h"
#include "gui/gen_gui_window.h"
#include "gui_fixture.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"

// The control tests' fixture, with the pointer parked bottom right and no idle hook.
class ParkedPointerTest : public GuiTest {
protected:
    void SetUp() override {
        machine().set_idle_hook(nullptr);
        GuiTest::SetUp();
        // No button stays held from an earlier test.
        for (int b = 0; b < 3; ++b) {
            if ((mouse->button_status() & (1 << b)) != 0) {
                machine().post_mouse_button(b, false);
                poll();
            }
        }
        move_to(600, 460);
        keyboard.check();
    }

    void TearDown() override { machine().set_idle_hook(nullptr); }

    // Move, press and release at (px, py): three passes; the last result.
    static GUI_RETURN click_pass(WINDOW_TYPE& window, int px, int py) {
        move_pass(window, px, py);
        button_pass(window, true);
        return button_pass(window, false);
    }

    // Feeds a modal loop: each step runs when the posted input is used up.
    void script(std::vector<std::function<void()>> steps) {
        auto queue =
            std::make_shared<std::deque<std::function<void()>>>(steps.begin(), steps.end());
        machine().set_idle_hook([queue] {
            if (!queue->empty()) {
                auto step = std::move(queue->front());
                queue->pop_front();
                step();
            }
        });
    }

    // Script steps that post a key, or a click at (px, py).
    static std::function<void()> press(const char* key) {
        return [key] { machine().post_key(key); };
    }
    static std::function<void()> click(int px, int py) {
        return [px, py] { machine().post_click(px, py); };
    }

    // A screen of stripes, so that any pixel left behind shows.
    static void pattern_screen() {
        for (int py = 0; py < 480; ++py) {
            for (int px = 0; px < 640; ++px) {
                platform::putpixel(px, py, (px / 3 + py / 5) % 16);
            }
        }
    }
    static std::vector<std::uint8_t> screen() {
        std::vector<std::uint8_t> pixels(640 * 480);
        for (int py = 0; py < 480; ++py) {
            for (int px = 0; px < 640; ++px) {
                pixels[static_cast<std::size_t>(py * 640 + px)] =
                    static_cast<std::uint8_t>(platform::getpixel(px, py));
            }
        }
        return pixels;
    }
    // Compares the whole screen with before; writes both as PNGs when they differ.
    static ::testing::AssertionResult screen_is(const std::vector<std::uint8_t>& before,
                                                const std::string& name) {
        const auto now = screen();
        std::size_t diff = 0;
        std::size_t first = 0;
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (now[i] != before[i] && diff++ == 0) {
                first = i;
            }
        }
        if (diff == 0) {
            return ::testing::AssertionSuccess();
        }
        snapshot(name + ".actual");
        return ::testing::AssertionFailure()
               << diff << " pixels differ; first at (" << first % 640 << ", " << first / 640 << ")";
    }
    // The screen in the text cursor's lit phase, and in its dark one.
    struct BLINK_SCREENS {
        std::vector<std::uint8_t> lit, dark;
    };
    static void cursor_phase(boolean lit) {
        for (int tick = 0; tick < 20 && cursor->blink_on != lit; ++tick) {
            machine().advance_ticks(1);
        }
    }
    static BLINK_SCREENS blink_screens() {
        BLINK_SCREENS shots;
        cursor_phase(1);
        shots.lit = screen();
        cursor_phase(0);
        shots.dark = screen();
        return shots;
    }
    // Whether the screen blinks as reference did, lit phase and dark.
    static ::testing::AssertionResult blinks_like(const BLINK_SCREENS& reference,
                                                  const std::string& name) {
        cursor_phase(1);
        if (auto lit = screen_is(reference.lit, name + ".lit"); !lit) {
            return lit << " in the lit phase";
        }
        cursor_phase(0);
        if (auto dark = screen_is(reference.dark, name + ".dark"); !dark) {
            return dark << " in the dark phase";
        }
        return ::testing::AssertionSuccess();
    }
    static std::string out_dir() {
        const char* out = std::getenv("MORVANE_TEST_OUT");
        return out != nullptr && *out != '\0' ? out : ".";
    }
};
