// The icon files make_icon writes hold exactly the pixels of the window's icon.
#include <png.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host_process.h"
#include "platform/graphics.h"
#include "platform/icon.h"

namespace {

namespace fs = std::filesystem;
constexpr int n = platform::icon_size;

class IconFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "morvane-icon-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        const int status = host_test::run_process(MAKE_ICON_EXE, {dir.string()}, dir,
                                                  dir / "out.txt", dir / "err.txt");
        ASSERT_EQ(status, 0) << MAKE_ICON_EXE << " " << dir;
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(dir, error);
    }
    fs::path dir;
};

// Pixels of an ARGB image of the icon at scale that differ from the design.
int wrong_pixels(const std::vector<unsigned char>& pixels, int scale) {
    const auto expected = platform::program_icon_argb();
    const int side = n * scale;
    int wrong = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const unsigned char* p = &pixels[static_cast<std::size_t>(y * side + x) * 4];
            const std::uint32_t argb = (static_cast<std::uint32_t>(p[0]) << 24) |
                                       (static_cast<std::uint32_t>(p[1]) << 16) |
                                       (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
            const std::uint32_t want =
                expected[static_cast<std::size_t>((y / scale) * n + x / scale)];
            // A clear pixel's colour does not matter.
            wrong += (argb >> 24 == 0 && want >> 24 == 0) || argb == want ? 0 : 1;
        }
    return wrong;
}

TEST_F(IconFiles, ThePngHoldsTheIconWithItsTransparency) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, (dir / "morvane.png").string().c_str()), 0);
    ASSERT_EQ(image.width, static_cast<unsigned>(n));
    ASSERT_EQ(image.height, static_cast<unsigned>(n));
    image.format = PNG_FORMAT_ARGB;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr), 0);
    const int wrong = wrong_pixels(pixels, 1);
    EXPECT_EQ(wrong, 0);
    // Both kinds of pixel are there: a shape, not a square.
    const platform::icon_pixels icon = platform::program_icon();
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
        if (std::sscanf(line.c_str(),
                        "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#%6X\"/%c", &x,
                        &y, &w, &h, &colour, &end) != 6 ||
            end != '>')
            continue;
        ASSERT_TRUE(x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= n && y + h <= n) << line;
        for (int py = y; py < y + h; ++py)
            for (int px = x; px < x + w; ++px) {
                painted[static_cast<std::size_t>(py * n + px)] = 0xFF000000U | colour;
                ++times[static_cast<std::size_t>(py * n + px)];
            }
    }
    const auto expected = platform::program_icon_argb();
    int wrong = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
        wrong += painted[i] == expected[i] && times[i] == (expected[i] != 0 ? 1 : 0) ? 0 : 1;
    EXPECT_EQ(wrong, 0);
}

unsigned le(const std::string& bytes, std::size_t at, int size) {
    unsigned value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// The Windows icon: PNG images of 48, 96 and 192 pixels, each the design with
// every pixel a square.
TEST_F(IconFiles, TheIcoHoldsTheIconAtThreeWholeScales) {
    std::ifstream in(dir / "morvane.ico", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string ico = text.str();
    ASSERT_GE(ico.size(), 6U + 3 * 16);
    EXPECT_EQ(le(ico, 0, 2), 0U);
    EXPECT_EQ(le(ico, 2, 2), 1U); // an icon
    ASSERT_EQ(le(ico, 4, 2), 3U);
    for (int entry = 0; entry < 3; ++entry) {
        const std::size_t at = 6 + 16 * static_cast<std::size_t>(entry);
        const int scale = 1 << entry;
        const unsigned side = static_cast<unsigned>(n * scale);
        EXPECT_EQ(le(ico, at, 1), side);
        EXPECT_EQ(le(ico, at + 1, 1), side);
        EXPECT_EQ(le(ico, at + 6, 2), 32U);
        const unsigned size = le(ico, at + 8, 4);
        const unsigned offset = le(ico, at + 12, 4);
        ASSERT_LE(static_cast<std::size_t>(offset) + size, ico.size());
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_NE(png_image_begin_read_from_memory(&image, ico.data() + offset, size), 0);
        ASSERT_EQ(image.width, side);
        ASSERT_EQ(image.height, side);
        image.format = PNG_FORMAT_ARGB;
        std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
        ASSERT_NE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr), 0);
        EXPECT_EQ(wrong_pixels(pixels, scale), 0) << "at scale " << scale;
    }
}

} // namespace
