#pragma once

#include <array>
#include <cstdint>

namespace platform {

// One 8 x 8 glyph: rows top to bottom, bit 7 the leftmost pixel.
using glyph8x8 = std::array<std::uint8_t, 8>;

// The screen font, all 256 codes of code page 437; read-only, built at compile time.
extern const std::array<std::array<std::uint8_t, 8>, 256> font8x8;

// Whether pixel (x, y) of character c is set; expects 0 <= x, y < 8.
inline bool font_pixel(std::uint8_t c, int x, int y) {
    return ((font8x8[c][static_cast<std::size_t>(y)] >> (7 - x)) & 1U) != 0;
}

} // namespace platform
