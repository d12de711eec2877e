/*
 * Draws the sheet of all 256 font glyphs into an RGB image in memory, with no input but the font
 * itself. The image is sized and filled first, then come the grid lines, the hex labels and the
 * glyphs, all of them through one function that sets a pixel. The result is the same on each run,
 * so it can be compared byte for byte with a stored picture.
 */
#include "font_sheet_image.h"

#include "platform/font8x8.h"

#include <array>
#include <cstddef>

namespace {

constexpr int scale = 3;       // glyph pixels per font pixel
// 1 + 2 + 8 * 3 + 2 = 29 pixels per cell; a change of scale has to be carried over here by hand.
constexpr int pitch = 29;      // grid line, 2 px padding, glyph, 2 px padding
constexpr int label_scale = 2; // margin labels
constexpr int left = 48;       // width of the row labels' margin
constexpr int top = 32;        // height of the column labels' margin
constexpr int margin = 8;

using rgb_t = std::array<std::uint8_t, 3>;
constexpr rgb_t background{0x00, 0x00, 0x00};
constexpr rgb_t ink{0xAA, 0xAA, 0xAA};
constexpr rgb_t grid{0x00, 0x00, 0xAA};
constexpr rgb_t label{0xFF, 0xFF, 0x55};

// The position must lie inside the image, since the offset is computed from it directly: three
// bytes per pixel, row after row.
void set(font_sheet_image& img, int x, int y, rgb_t c) {
    const auto at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) +
                     static_cast<std::size_t>(x)) *
                    3;
    img.rgb[at] = c[0];
    img.rgb[at + 1] = c[1];
    img.rgb[at + 2] = c[2];
}

// Pixels that are not set leave the image as it is.
void glyph(font_sheet_image& img, int x, int y, std::uint8_t code, int s, rgb_t c) {
    for (int gy = 0; gy < 8; ++gy)
        for (int gx = 0; gx < 8; ++gx)
            if (platform::font_pixel(code, gx, gy))
                for (int dy = 0; dy < s; ++dy)
                    for (int dx = 0; dx < s; ++dx)
                        set(img, x + gx * s + dx, y + gy * s + dy, c);
}

std::uint8_t hex_digit(int v) {
    return static_cast<std::uint8_t>(v < 10 ? '0' + v : 'A' + v - 10);
}

} // namespace

font_sheet_image render_font_sheet() {
    font_sheet_image img;
    // 48 + 464 + 1 + 8 = 521 wide and, with the top margin of 32, 505 high. The 1 is the grid line
    // that closes the last cell.
    img.width = left + 16 * pitch + 1 + margin;
    img.height = top + 16 * pitch + 1 + margin;
    img.rgb.assign(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 3,
                   0);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            set(img, x, y, background);

    // 17 lines each way enclose 16 cells.
    for (int i = 0; i <= 16; ++i) {
        for (int t = 0; t <= 16 * pitch; ++t) {
            set(img, left + i * pitch, top + t, grid);
            set(img, left + t, top + i * pitch, grid);
        }
    }
    const int label_size = 8 * label_scale;
    for (int i = 0; i < 16; ++i) {
        // Centres a label of 16 pixels in its cell: (29 - 16 + 1) / 2 = 7.
        const int cell = i * pitch + (pitch - label_size + 1) / 2;
        glyph(img, left + cell + label_size / 4, (top - label_size) / 2, hex_digit(i), label_scale,
              label);
        glyph(img, left - 2 * label_size - 6, top + cell, hex_digit(i), label_scale, label);
        glyph(img, left - label_size - 6, top + cell, '0', label_scale, label);
    }
    for (int code = 0; code < 256; ++code) {
        // The 3 skips the grid line and its padding. Code 0x41 is in column 1, row 4, so x = 48 +
        // 29 + 3 = 80 and y = 32 + 116 + 3 = 151.
        const int x = left + (code % 16) * pitch + 3;
        const int y = top + (code / 16) * pitch + 3;
        glyph(img, x, y, static_cast<std::uint8_t>(code), scale, ink);
    }
    return img;
}
