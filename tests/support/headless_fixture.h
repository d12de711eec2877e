#pragma once

// Shared support of the headless tests: a fixture that installs the headless back
// end and opens graphics, and helpers to read and compare screen areas.

#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "platform/headless/pngwrite.h"
#include "platform/mousedrv.h"
#include "platform/timertick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace morvane_test {

// A copy of a screen area, row after row.
struct Area {
    int x = 0, y = 0, w = 0, h = 0;
    std::vector<std::uint8_t> pixels;

    std::uint8_t at(int px, int py) const {
        return pixels[static_cast<std::size_t>((py - y) * w + (px - x))];
    }
};

// The pixels of the rectangle from (x, y), w by h.
inline Area read_area(int x, int y, int w, int h) {
    Area a{x, y, w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w * h))};
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px)
            a.pixels[static_cast<std::size_t>(py * w + px)] =
                static_cast<std::uint8_t>(platform::getpixel(x + px, y + py));
    return a;
}

inline Area read_screen() {
    return read_area(0, 0, platform::screen_width, platform::screen_height);
}

// An area of one colour, to build expected screens from.
inline Area solid_area(int x, int y, int w, int h, std::uint8_t color) {
    return {x, y, w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w * h), color)};
}

// Sets a rectangle (inclusive corners, clipped to the area) to a colour.
inline void paint(Area& a, int x1, int y1, int x2, int y2, std::uint8_t color) {
    for (int py = std::max(y1, a.y); py <= std::min(y2, a.y + a.h - 1); ++py)
        for (int px = std::max(x1, a.x); px <= std::min(x2, a.x + a.w - 1); ++px)
            a.pixels[static_cast<std::size_t>((py - a.y) * a.w + (px - a.x))] = color;
}

// Folder for the PNGs of failed comparisons ($MORVANE_TEST_OUT, else the current one).
inline std::string test_out_dir() {
    const char* dir = std::getenv("MORVANE_TEST_OUT");
    return dir != nullptr && *dir != '\0' ? dir : ".";
}

// A file name for this test: Suite.Name with '/' turned into '_'.
inline std::string test_file_stem() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string stem = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name()
                                       : std::string("test");
    for (char& c : stem)
        if (c == '/')
            c = '_';
    return stem;
}

// Compares the screen area of expected with expected; when they differ, writes
// both as PNG into the test output folder and reports the first differing pixel.
inline ::testing::AssertionResult screen_matches(const Area& expected,
                                                 const std::string& label = "area") {
    const Area actual = read_area(expected.x, expected.y, expected.w, expected.h);
    std::size_t diff = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < actual.pixels.size(); ++i)
        if (actual.pixels[i] != expected.pixels[i] && diff++ == 0)
            first = i;
    if (diff == 0)
        return ::testing::AssertionSuccess();
    const std::string base = test_out_dir() + "/" + test_file_stem() + "." + label;
    std::string error;
    platform::write_png(base + ".actual.png", actual.pixels.data(), actual.w, actual.h, error);
    platform::write_png(base + ".expected.png", expected.pixels.data(), expected.w, expected.h,
                        error);
    const int fx = expected.x + static_cast<int>(first) % expected.w;
    const int fy = expected.y + static_cast<int>(first) / expected.w;
    return ::testing::AssertionFailure()
           << diff << " pixels differ in " << label << "; first at (" << fx << ", " << fy
           << "): actual " << int(actual.pixels[first]) << ", expected "
           << int(expected.pixels[first]) << "; PNGs in " << base << ".*.png";
}

// Installs a fresh headless back end and opens graphics; undoes both afterwards.
class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::mouse_driver_clear();
        platform::key_queue_clear();
        platform::set_shift_flags(0);
        platform::clear_close_request();
        platform::reset_poll_stats();
        platform::set_backend(&host);
        if (open_graphics) {
            int driver = platform::DETECT;
            int mode = 0;
            platform::initgraph(&driver, &mode, "");
            ASSERT_EQ(platform::graphresult(), platform::grOk);
        }
    }

    void TearDown() override {
        platform::closegraph();
        platform::set_backend(nullptr);
        platform::restore_tick_routine(platform::system_tick);
    }

    // Whether SetUp opens graphics; a derived fixture may clear it in its constructor.
    bool open_graphics = true;
    platform::HeadlessBackend host;
};

} // namespace morvane_test
