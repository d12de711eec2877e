#include "platform/icon.h"

#include "platform/font8x8.h"
#include "platform/graphics.h"

namespace platform {

namespace {

// Palette indices of the design.
constexpr std::uint8_t black = 0, blue = 1, red = 4, light_grey = 7, dark_grey = 8, white = 15;

struct CANVAS {
    icon_pixels pixels;

    CANVAS() { pixels.fill(icon_clear); }
    void bar(int left, int top, int right, int bottom, std::uint8_t colour) {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                pixels[static_cast<std::size_t>(y * icon_size + x)] = colour;
    }
    void outline(int left, int top, int right, int bottom, std::uint8_t colour) {
        bar(left, top, right, top, colour);
        bar(left, bottom, right, bottom, colour);
        bar(left, top, left, bottom, colour);
        bar(right, top, right, bottom, colour);
    }
    // Character c of the screen font with its top left at (x, y), each pixel
    // a square of scale.
    void glyph(std::uint8_t c, int x, int y, int scale, std::uint8_t colour) {
        for (int gy = 0; gy < 8; ++gy)
            for (int gx = 0; gx < 8; ++gx)
                if (font_pixel(c, gx, gy))
                    bar(x + gx * scale, y + gy * scale, x + gx * scale + scale - 1,
                        y + gy * scale + scale - 1, colour);
    }
};

} // namespace

icon_pixels program_icon() {
    CANVAS icon;
    // The window: a blue title bar over the grey form, outlined in black.
    icon.outline(1, 2, 46, 45, black);
    icon.bar(2, 3, 45, 44, light_grey);
    icon.bar(2, 3, 45, 11, blue);
    icon.bar(2, 12, 45, 12, black);
    icon.glyph(240, 4, 3, 1, white); // the menu mark
    // Its content: a large M with a shadow, a spark of a spell and a text field.
    icon.glyph('M', 6, 18, 3, dark_grey);
    icon.glyph('M', 5, 17, 3, blue);
    icon.glyph(15, 28, 15, 2, red);
    icon.outline(27, 35, 43, 41, black);
    icon.bar(28, 36, 42, 40, white);
    icon.bar(30, 37, 30, 39, black); // its cursor
    return icon.pixels;
}

std::array<std::uint32_t, icon_size * icon_size> program_icon_argb() {
    const icon_pixels icon = program_icon();
    std::array<std::uint32_t, icon_size * icon_size> argb{};
    for (std::size_t i = 0; i < icon.size(); ++i)
        argb[i] = icon[i] == icon_clear ? 0 : 0xFF000000U | vga_palette[icon[i] & 15U];
    return argb;
}

} // namespace platform
