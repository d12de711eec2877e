/*
 * Turns glyphs drawn as text art into a table of 256 bitmaps while compiling. Each art row passes
 * through a parser that packs it into one byte, and the builder files the eight bytes under the
 * glyph's code. Codes without art stay all zero and so draw as blanks.
 */
#include "platform/font8x8.h"

#include <cstddef>

namespace platform {

namespace {

// One glyph: its code and its rows.
struct glyph_art {
    int code;
    glyph8x8 rows;
};

// Shifting before each OR puts the first character in bit 7: "..##...." gives 0x30. Reaching a
// throw during constant evaluation stops the build, so bad art cannot compile.
constexpr std::uint8_t parse_row(const char* row) {
    std::uint8_t bits = 0;
    for (int x = 0; x < 8; ++x) {
        bits = static_cast<std::uint8_t>(bits << 1);
        if (row[x] == '#')
            bits |= 1U;
        else if (row[x] != '.')
            throw "glyph art may hold only '#' and '.'";
    }
    return bits;
}

// Builds one glyph from eight rows of eight characters, '#' set and '.' clear.
template <std::size_t... N>
constexpr glyph_art art(int code, const char (&... rows)[N]) {
    static_assert(sizeof...(N) == 8, "a glyph has 8 rows");
    // N counts the literal's terminator, hence 9 for eight characters.
    static_assert(((N == 9) && ...), "a glyph row has 8 characters");
    return {code, {parse_row(rows)...}};
}

// clang-format off
constexpr glyph_art glyphs[] = {
    art(65,
        "..##....",
        ".####...",
        "##..##..",
        "##..##..",
        "######..",
        "##..##..",
        "##..##..",
        "........"),
};
// clang-format on

constexpr std::array<glyph8x8, 256> build() {
    std::array<glyph8x8, 256> table{};
    std::array<bool, 256> seen{};
    for (const auto& g : glyphs) {
        if (g.code < 0 || g.code > 255 || seen[static_cast<std::size_t>(g.code)])
            throw "glyph code out of range or given twice";
        seen[static_cast<std::size_t>(g.code)] = true;
        table[static_cast<std::size_t>(g.code)] = g.rows;
    }
    return table;
}

constexpr auto built = build();

} // namespace

const std::array<std::array<std::uint8_t, 8>, 256> font8x8 = built;

} // namespace platform
