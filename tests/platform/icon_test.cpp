// The icon files make_icon writes hold exactly the pixels of the window's icon.
#include <png.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/icon.h"

namespace {

namespace fs = std::filesystem;
constexpr int n = platform::icon_size;

// Each test gets a fresh temporary directory that the make_icon program has filled; a failed run
// stops the test before its body.
class IconFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so it needs a writable string, and dir is
        // taken from it only afterwards.
        std::string pattern = (fs::temp_directory_path() / "morvane-icon-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        const std::string command = std::string(MAKE_ICON_EXE) + " '" + dir.string() + "'";
        const int status = std::system(command.c_str());
        // system returns a wait status, not an exit code: the program must have ended normally and
        // with 0.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    }
    void TearDown() override {
        // With an error_code, remove_all reports a failed clean-up there instead of throwing.
        std::error_code error;
        fs::remove_all(dir, error);
    }
    fs::path dir;
};

TEST_F(IconFiles, ThePngHoldsTheIconWithItsTransparency) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, (dir / "morvane.png").c_str()), 0);
    ASSERT_EQ(image.width, static_cast<unsigned>(n));
    ASSERT_EQ(image.height, static_cast<unsigned>(n));
    // Set between the two read calls so that libpng converts to four bytes per pixel in the order
    // A, R, G, B, whatever the file stores.
    image.format = PNG_FORMAT_ARGB;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr), 0);
    const auto expected = platform::program_icon_argb();
    // Mismatches are counted, so a bad icon gives one failure and not up to 48 * 48 = 2304.
    int wrong = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const unsigned char* p = &pixels[i * 4];
        const std::uint32_t argb = (static_cast<std::uint32_t>(p[0]) << 24) |
                                   (static_cast<std::uint32_t>(p[1]) << 16) |
                                   (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
        // A clear pixel's colour does not matter.
        wrong += (argb >> 24 == 0 && expected[i] >> 24 == 0) || argb == expected[i] ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0);
    // Both kinds of pixel are there: a shape, not a square.
    const platform::icon_pixels icon = platform::program_icon();
    // The first pixel is a corner; index 1152 + 24 = 1176 is row 24, column 24, near the middle.
    EXPECT_EQ(icon.front(), platform::icon_clear);
    EXPECT_NE(icon[static_cast<std::size_t>(n * n / 2 + n / 2)], platform::icon_clear);
}

TEST_F(IconFiles, TheSvgPaintsEveryPixelOnceInItsColour) {
    std::ifstream in(dir / "morvane.svg");
    std::stringstream text;
    text << in.rdbuf();
    const std::string svg = text.str();
    EXPECT_NE(svg.find("viewBox=\"0 0 48 48\""), std::string::npos);
    std::vector<std::uint32_t> painted(static_cast<std::size_t>(n * n), 0);
    std::vector<int> times(painted.size(), 0);
    std::istringstream lines(svg);
    for (std::string line; std::getline(lines, line);) {
        int x = 0, y = 0, w = 0, h = 0;
        unsigned colour = 0;
        char end = 0;
        // The sixth item, end, proves that the element closes with "/>". Any other line is
        // skipped, and pixels that a malformed rect leaves unpainted show up as wrong below.
        if (std::sscanf(line.c_str(),
                        "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#%6X\"/%c", &x,
                        &y, &w, &h, &colour, &end) != 6 ||
            end != '>')
            continue;
        // Checked before the loops, which index the arrays with these values.
        ASSERT_TRUE(x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= n && y + h <= n) << line;
        for (int py = y; py < y + h; ++py)
            for (int px = x; px < x + w; ++px) {
                // The file gives just RGB, so full opacity is added to compare with ARGB values.
                painted[static_cast<std::size_t>(py * n + px)] = 0xFF000000U | colour;
                ++times[static_cast<std::size_t>(py * n + px)];
            }
    }
    const auto expected = platform::program_icon_argb();
    int wrong = 0;
    // An icon pixel of 0 must never be painted and any other exactly once, so overlapping rects
    // fail even when the colour is right.
    for (std::size_t i = 0; i < expected.size(); ++i)
        wrong += painted[i] == expected[i] && times[i] == (expected[i] != 0 ? 1 : 0) ? 0 : 1;
    EXPECT_EQ(wrong, 0);
}

} // namespace
