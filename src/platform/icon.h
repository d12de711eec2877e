// The program's icon: a little window of the editor's own look, drawn with the
// screen font in the VGA palette. The window icon, the installed PNG and the
// scalable SVG are all made from it.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

inline constexpr int icon_size = 48;
// A pixel outside the icon's shape.
inline constexpr std::uint8_t icon_clear = 0xFF;

using icon_pixels = std::array<std::uint8_t, icon_size * icon_size>;

// The icon row after row: palette indices of vga_palette, icon_clear where
// nothing is drawn.
icon_pixels program_icon();
// The same as 0xAARRGGBB pixels, clear ones fully transparent.
std::array<std::uint32_t, icon_size * icon_size> program_icon_argb();

} // namespace platform
