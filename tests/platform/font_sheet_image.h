#pragma once

#include <cstdint>
#include <vector>

// The character sheet of the screen font: a 16 x 16 grid of all 256 glyphs, scaled up,
// light on dark, with the hex code of each row and column in the margins.
struct font_sheet_image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // width * height pixels, 3 bytes each, rows top to bottom
};

font_sheet_image render_font_sheet();
