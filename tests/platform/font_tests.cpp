/*
 * Checks the shapes of the 8 x 8 screen font by rules about pixels, so that a glyph can be redrawn
 * as long as it still reads correctly. Small helpers count the set pixels of a glyph or of one of
 * its lines; blocks, arrows, box lines and ASCII characters each have their own rules on top of
 * them. Arrows and box characters run as parameterised tests, one per code. The last test renders
 * the sheet of the whole font and compares it with the stored picture, so any change to a glyph
 * also calls for a new picture.
 */
#include "font_sheet_image.h"
#include "platform/font8x8.h"

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using platform::font8x8;
using platform::font_pixel;

int set_pixels(std::uint8_t c) {
    int n = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            n += font_pixel(c, x, y) ? 1 : 0;
    return n;
}

bool blank(std::uint8_t c) {
    return set_pixels(c) == 0;
}

// Set pixels of one row (horizontal) or one column (vertical) of a glyph.
int line_count(std::uint8_t c, int i, bool vertical) {
    // With vertical set, i is a row and t runs along x; otherwise i is a column and t runs along
    // y. So vertical counts the pixels across an arrow that points up or down.
    int n = 0;
    for (int t = 0; t < 8; ++t)
        n += (vertical ? font_pixel(c, t, i) : font_pixel(c, i, t)) ? 1 : 0;
    return n;
}

TEST(Font, BlankCodesAreBlankAndBit7IsLeftmost) {
    for (int c : {0, 32, 255})
        EXPECT_TRUE(blank(static_cast<std::uint8_t>(c))) << c;
    // Four high bits set, 0xF0, must show as the left half, which ties the bit order of the raw
    // table to what font_pixel returns.
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(font8x8[221][static_cast<std::size_t>(y)], 0xF0) << "left half block, row " << y;
}

TEST(Font, BlocksAndShades) {
    // The expected shape as a function of the position, checked for all 64 pixels.
    struct block {
        int code;
        bool (*set)(int x, int y);
    };
    const block blocks[] = {
        {219, [](int, int) { return true; }},    {220, [](int, int y) { return y >= 4; }},
        {221, [](int x, int) { return x < 4; }}, {222, [](int x, int) { return x >= 4; }},
        {223, [](int, int y) { return y < 4; }},
    };
    for (const auto& b : blocks)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(font_pixel(static_cast<std::uint8_t>(b.code), x, y), b.set(x, y))
                    << "code " << b.code << " at " << x << "," << y;
    // light, medium and dark shade: one quarter, half and three quarters of the cell
    EXPECT_EQ(set_pixels(176), 16);
    // A cell has 64 pixels, so the three shades have 16, 32 and 48 set.
    EXPECT_EQ(set_pixels(177), 32);
    EXPECT_EQ(set_pixels(178), 48);
}

// Arrow: the code, and whether it points along rows (up/down) or columns (left/right),
// and whether the tip is at the low end (up, left).
struct arrow {
    int code;
    bool vertical;
    bool tip_low;
};

// Lets GoogleTest name the code in a failure message in place of the raw bytes of the structure.
void PrintTo(const arrow& a, std::ostream* os) {
    *os << a.code;
}

class Arrow : public testing::TestWithParam<arrow> {};

TEST_P(Arrow, HeadIsAtThePointingEnd) {
    const auto [code, vertical, tip_low] = GetParam();
    const auto c = static_cast<std::uint8_t>(code);
    std::vector<int> width; // set pixels across the arrow, from the tip end to the tail end
    // For a tip at the high end (down, right) the lines are read from 7 back to 0, so index 0 is
    // the tip's side for all four arrows and the rules below need no cases.
    for (int i = 0; i < 8; ++i)
        width.push_back(line_count(c, tip_low ? i : 7 - i, vertical));
    const auto at = [&](int i) { return width[static_cast<std::size_t>(i)]; };
    int first = 0;
    while (first < 8 && at(first) == 0)
        ++first;
    // Must stop the test here: for a blank glyph the next loop would find no set line and run
    // below index 0.
    ASSERT_LT(first, 8) << "arrow " << code << " is blank";
    int last = 7;
    while (at(last) == 0)
        --last;
    const int half = (last - first + 1) / 2;
    int widest = first;
    int head = 0;
    int tail = 0;
    for (int i = first; i <= last; ++i) {
        // Strictly greater, so of several equally wide lines the one nearest the tip is kept.
        if (at(i) > at(widest))
            widest = i;
        if (i < first + half)
            head += at(i);
        if (i > last - half)
            tail += at(i);
    }
    EXPECT_LT(widest, first + half) << "the head of arrow " << code << " is in the wrong half";
    // The first line has to be narrower than the widest, or the head would be a flat bar.
    EXPECT_LT(at(first), at(widest)) << "arrow " << code << " has no point";
    EXPECT_GT(head, tail) << "arrow " << code;
    EXPECT_GT(tail, 0) << "arrow " << code << " has no shaft";
}

// The codes are for up, down, left and right in this order. Each test takes its code as its name,
// which has to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Font, Arrow,
                         testing::Values(arrow{24, true, true}, arrow{25, true, false},
                                         arrow{27, false, true}, arrow{26, false, false}),
                         [](const auto& p) { return std::to_string(p.param.code); });

TEST(Font, CheckMarkIsATick) {
    ASSERT_FALSE(blank(251));
    // Start values outside the cell, so the first set pixel replaces both points.
    int top_x = -1, top_y = 8, low_x = -1, low_y = -1;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (font_pixel(251, x, y)) {
                // In the highest row the rightmost pixel wins, as the end of the long stroke.
                if (y < top_y || (y == top_y && x > top_x))
                    top_x = x, top_y = y;
                // In the lowest row the leftmost pixel stays, because x rises and a later pixel in
                // the same row is not lower.
                if (y > low_y)
                    low_x = x, low_y = y;
            }
    EXPECT_GE(top_x, 6) << "the long stroke rises to the right edge";
    EXPECT_LE(low_x, 3) << "the strokes meet left of the centre";
    EXPECT_GE(low_y - top_y, 4) << "the tick is too flat";
    // The left edge is empty in the row where the long stroke ends.
    EXPECT_FALSE(font_pixel(251, 0, top_y)) << "the short stroke is lower than the long one";
}

// Box drawing: arms up, down, left, right; 0 none, 1 single, 2 double.
struct box {
    // The character code; it also serves as the test's name.
    int code;
    std::array<int, 4> arms;
};

// clang-format off
const box boxes[] = {
    {179, {1, 1, 0, 0}}, {180, {1, 1, 1, 0}}, {181, {1, 1, 2, 0}}, {182, {2, 2, 1, 0}},
    {183, {0, 2, 1, 0}}, {184, {0, 1, 2, 0}}, {185, {2, 2, 2, 0}}, {186, {2, 2, 0, 0}},
    {187, {0, 2, 2, 0}}, {188, {2, 0, 2, 0}}, {189, {2, 0, 1, 0}}, {190, {1, 0, 2, 0}},
    {191, {0, 1, 1, 0}}, {192, {1, 0, 0, 1}}, {193, {1, 0, 1, 1}}, {194, {0, 1, 1, 1}},
    {195, {1, 1, 0, 1}}, {196, {0, 0, 1, 1}}, {197, {1, 1, 1, 1}}, {198, {1, 1, 0, 2}},
    {199, {2, 2, 0, 1}}, {200, {2, 0, 0, 2}}, {201, {0, 2, 0, 2}}, {202, {2, 0, 2, 2}},
    {203, {0, 2, 2, 2}}, {204, {2, 2, 0, 2}}, {205, {0, 0, 2, 2}}, {206, {2, 2, 2, 2}},
    {207, {1, 0, 2, 2}}, {208, {2, 0, 1, 1}}, {209, {0, 1, 2, 2}}, {210, {0, 2, 1, 1}},
    {211, {2, 0, 0, 1}}, {212, {1, 0, 0, 2}}, {213, {0, 1, 0, 2}}, {214, {0, 2, 0, 1}},
    {215, {2, 2, 1, 1}}, {216, {1, 1, 2, 2}}, {217, {1, 0, 1, 0}}, {218, {0, 1, 0, 1}},
};
// clang-format on

void PrintTo(const box& b, std::ostream* os) {
    *os << b.code;
}

class BoxDrawing : public testing::TestWithParam<box> {};

// Every line meets the cell edge at the same place, so neighbouring cells join.
TEST_P(BoxDrawing, LinesReachExactlyTheirEdges) {
    const auto& [code, arms] = GetParam();
    const auto c = static_cast<std::uint8_t>(code);
    const char* names[] = {"top", "bottom", "left", "right"};
    // Indexed by the arm's value: no pixels, the two middle ones for a single line, pixels 2 and 5
    // for a double one. Code 181 has arms 1, 1, 2, 0, so its left edge must read "..#..#.." and
    // its right edge must be empty.
    const std::string profile[] = {"........", "...##...", "..#..#.."};
    for (int edge = 0; edge < 4; ++edge) {
        std::string seen;
        for (int t = 0; t < 8; ++t) {
            // Edges go in the order of the arms: row 0, row 7, column 0, column 7.
            const bool on = edge == 0   ? font_pixel(c, t, 0)
                            : edge == 1 ? font_pixel(c, t, 7)
                            : edge == 2 ? font_pixel(c, 0, t)
                                        : font_pixel(c, 7, t);
            seen += on ? '#' : '.';
        }
        EXPECT_EQ(seen, profile[arms[static_cast<std::size_t>(edge)]])
            << "code " << code << ", " << names[edge] << " edge";
    }
}

// The lines meet in the middle: the centre of the cell is covered or enclosed.
TEST_P(BoxDrawing, ArmsMeetAtTheCentre) {
    const auto& [code, arms] = GetParam();
    const auto c = static_cast<std::uint8_t>(code);
    const bool any_single = arms[0] == 1 || arms[1] == 1 || arms[2] == 1 || arms[3] == 1;
    // Codes made of double lines alone are left out, since the two strokes of a double line may
    // leave the centre open.
    if (any_single) {
        EXPECT_TRUE(font_pixel(c, 3, 3) && font_pixel(c, 4, 3) && font_pixel(c, 3, 4) &&
                    font_pixel(c, 4, 4))
            << code;
    }
    // each pixel next to a set edge pixel continues inwards
    for (int t = 0; t < 8; ++t) {
        // A set edge pixel must be followed by two more towards the centre, so an arm cannot be a
        // mere dot at the edge. The same holds for the other three sides.
        if (font_pixel(c, t, 0)) {
            EXPECT_TRUE(font_pixel(c, t, 1) && font_pixel(c, t, 2)) << code;
        }
        if (font_pixel(c, t, 7)) {
            EXPECT_TRUE(font_pixel(c, t, 6) && font_pixel(c, t, 5)) << code;
        }
        if (font_pixel(c, 0, t)) {
            EXPECT_TRUE(font_pixel(c, 1, t) && font_pixel(c, 2, t)) << code;
        }
        if (font_pixel(c, 7, t)) {
            EXPECT_TRUE(font_pixel(c, 6, t) && font_pixel(c, 5, t)) << code;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Font, BoxDrawing, testing::ValuesIn(boxes),
                         [](const auto& p) { return std::to_string(p.param.code); });

TEST(Font, PrintableAsciiIsDistinctAndKeepsItsGap) {
    // Characters that may use the bottom row; the others must leave it free as the gap to the line
    // below.
    const std::string descends = ",;_gjpqy";
    std::set<std::array<std::uint8_t, 8>> seen;
    for (int code = 33; code <= 126; ++code) {
        const auto c = static_cast<std::uint8_t>(code);
        const char ch = static_cast<char>(code);
        EXPECT_FALSE(blank(c)) << ch;
        // The whole bitmap is the key, so the insertion fails when an earlier character has
        // exactly the same eight rows.
        EXPECT_TRUE(seen.insert(font8x8[c]).second) << ch << " looks like another character";
        // The free column on the right separates neighbouring characters, as the font has no
        // spacing of its own.
        EXPECT_EQ(line_count(c, 7, false), 0) << ch << " touches the rightmost column";
        if (descends.find(ch) == std::string::npos) {
            EXPECT_EQ(line_count(c, 7, true), 0) << ch << " reaches into the bottom row";
        }
    }
    // The letters from the list above that must really descend; for the punctuation and "_" it is
    // merely allowed.
    for (char ch : std::string("gjpqy"))
        EXPECT_GT(line_count(static_cast<std::uint8_t>(ch), 7, true), 0) << ch << " descends";
    for (char ch = 'A'; ch <= 'Z'; ++ch) {
        // Capitals span from row 0 down to row 6, the base line, with row 7 kept free by the loop
        // above.
        const auto c = static_cast<std::uint8_t>(ch);
        EXPECT_GT(line_count(c, 0, true), 0) << ch << " has full height";
        EXPECT_GT(line_count(c, 6, true), 0) << ch << " stands on the base line";
    }
    // Small letters without ascender or descender: rows 0 and 1 are empty and the letter starts
    // exactly in row 2.
    for (char ch : std::string("acemnorsuvwxz")) {
        const auto c = static_cast<std::uint8_t>(ch);
        EXPECT_EQ(line_count(c, 0, true) + line_count(c, 1, true), 0) << ch << " above x-height";
        EXPECT_GT(line_count(c, 2, true), 0) << ch << " below x-height";
    }
}

TEST(Font, CommittedSheetShowsThisFont) {
    const std::string path = std::string(MORVANE_SOURCE_DIR) + "/docs/font.png";
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&png, path.c_str()), 0) << path << ": " << png.message;
    // Set between the two read calls: the first fills in the format of the file, and the second
    // converts to the one found here. The buffer size below depends on it too, so it has to come
    // before that line.
    png.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
    ASSERT_NE(png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr), 0) << png.message;

    const font_sheet_image sheet = render_font_sheet();
    // The sizes are checked first, so a picture of other dimensions is reported as such and not as
    // different pixels.
    ASSERT_EQ(static_cast<int>(png.width), sheet.width);
    ASSERT_EQ(static_cast<int>(png.height), sheet.height);
    // Compared as one truth value, so a failure prints the message and not the contents of two
    // large buffers.
    EXPECT_TRUE(pixels == sheet.rgb) << path << " is stale: rebuild it with font_sheet";
}

} // namespace
