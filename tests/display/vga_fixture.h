#pragma once

// A headless screen opened by init_vga_mode, with the mouse and the cursor it
// creates; everything is put back afterwards.

#include "../devices/device_state.h"
#include "display/vga_disp.h"
#include "headless_fixture.h"

namespace morvane_test {

inline void reset_display() {
    delete cursor;
    cursor = nullptr;
    reset_devices();
    vga_mode_init = 0;
    close_graphics_hook = nullptr;
}

class VgaTest : public HeadlessTest {
protected:
    VgaTest() { open_graphics = false; }
    void SetUp() override {
        HeadlessTest::SetUp();
        reset_display();
        ASSERT_EQ(init_vga_mode(), 1);
    }
    void TearDown() override {
        reset_display();
        HeadlessTest::TearDown();
    }

    VGA_DISPLAY_TYPE display;
};

} // namespace morvane_test
