/*
 * Draws lines, bars, text and saved images into one array of palette indices, and remembers which
 * parts of the screen changed. Each drawing routine reports its extent through touched(), which
 * raises the generation counter and adds to the dirty list; a back end then collects the areas
 * with take_dirty_areas() and reads pixels from framebuffer(). initgraph opens the back end's
 * screen and takes a buffer through the memory hook, and closegraph gives both back. Drawing
 * itself does not check that graphics is open. The state is shared at file level without locks.
 */
#include "platform/graphics.h"

#include "platform/backend.h"
#include "platform/font8x8.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace platform {

const std::array<std::uint32_t, 16> vga_palette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {

// One byte per pixel, row after row, so pixel (3, 2) is byte 2 * 640 + 3 = 1283. Values stay
// within 0-15 because colours are masked to four bits before they get here and putimage builds
// them from four planes.
std::array<std::uint8_t, screen_width * screen_height> fb{};
std::uint64_t generation = 0;
// Holds the latest recorded outcome until graphresult reads it; a later failure overwrites an
// earlier one.
int result_code = grOk;
bool open = false;
int draw_color = 15;
int fill_color = 15;
void* graph_buffer = nullptr;
void (*graph_buffer_free)(void*,
                          unsigned) = nullptr; // the hook that allocated graph_buffer pairs with

// The nothrow form returns null when memory runs out, which initgraph turns into grNoLoadMem
// instead of an exception.
void* default_getmem(unsigned size) {
    return ::operator new(size, std::nothrow);
}
void default_freemem(void* block, unsigned) {
    ::operator delete(block);
}

graph_getmem_fn getmem_hook = default_getmem;
graph_freemem_fn freemem_hook = default_freemem;

inline bool on_screen(int x, int y) {
    return x >= 0 && y >= 0 && x < screen_width && y < screen_height;
}

inline void plot(int x, int y, int color) {
    if (on_screen(x, y))
        fb[static_cast<std::size_t>(y * screen_width + x)] = static_cast<std::uint8_t>(color);
}

// Fills rows top..bottom, columns left..right (inclusive), clipped to the screen.
void fill_area(int left, int top, int right, int bottom, int color) {
    // Columns -5..3 become 0..3, four bytes per row. An area wholly off one side ends with left >
    // right and must be dropped before the width is computed, since a negative width would turn
    // into a huge size for memset.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, screen_width - 1);
    bottom = std::min(bottom, screen_height - 1);
    if (left > right || top > bottom)
        return;
    const auto width = static_cast<std::size_t>(right - left + 1);
    for (int y = top; y <= bottom; ++y)
        std::memset(&fb[static_cast<std::size_t>(y * screen_width + left)], color, width);
}

struct Area {
    int left, top, right, bottom;
};

Area ordered(int left, int top, int right, int bottom) {
    return {std::min(left, right), std::min(top, bottom), std::max(left, right),
            std::max(top, bottom)};
}

// What was drawn since the back end last asked.
AreaList dirty = [] {
    // Starts with the whole screen, so the first take_dirty_areas() covers everything even before
    // any drawing.
    AreaList all;
    all.add_all();
    return all;
}();

// Records a drawn area (corners in any order, clipped to the screen).
void touched(int left, int top, int right, int bottom) {
    // Counts even when clipping leaves nothing to add, so the generation can change while the
    // dirty list does not.
    ++generation;
    dirty.add(left, top, right, bottom);
}

void touched_all() {
    touched(0, 0, screen_width - 1, screen_height - 1);
}

} // namespace

void EGAVGA_driver() {}

int registerbgidriver(void (*driver)()) {
    if (driver == &EGAVGA_driver)
        return VGA;
    result_code = grInvalidDriver;
    return grInvalidDriver;
}

void initgraph(int* graphdriver, int* graphmode, const char*) {
    // A repeated call succeeds without clearing the screen, resetting the colours or changing the
    // caller's two values.
    if (open) {
        result_code = grOk;
        return;
    }
    if (*graphdriver == DETECT) {
        *graphdriver = VGA;
        *graphmode = VGAHI;
    }
    if (*graphdriver != VGA) {
        result_code = grInvalidDriver;
        *graphdriver = grInvalidDriver;
        return;
    }
    if (*graphmode != VGAHI) {
        result_code = grInvalidMode;
        *graphdriver = grInvalidMode;
        return;
    }
    Backend* host = backend();
    if (host == nullptr || !host->open_screen()) {
        result_code = grNotDetected;
        *graphdriver = grNotDetected;
        return;
    }
    graph_buffer = getmem_hook(graph_buffer_size);
    // Remembered together with the buffer, so that set_graph_memory called while graphics is open
    // cannot make closegraph free it with a hook that did not allocate it.
    graph_buffer_free = freemem_hook;
    if (graph_buffer == nullptr) {
        // The screen was opened just above, so it has to be closed again for a failed call to
        // leave nothing open.
        host->close_screen();
        result_code = grNoLoadMem;
        *graphdriver = grNoLoadMem;
        return;
    }
    open = true;
    draw_color = 15;
    fill_color = 15;
    fb.fill(0);
    touched_all();
    result_code = grOk;
}

int graphresult() {
    return std::exchange(result_code, grOk);
}

void closegraph() {
    if (!open)
        return;
    // A second closegraph then returns at the check above and does not free the buffer twice.
    open = false;
    graph_buffer_free(graph_buffer, graph_buffer_size);
    graph_buffer = nullptr;
    if (Backend* host = backend())
        host->close_screen();
}

bool graphics_open() {
    return open;
}

int getmaxx() {
    return screen_width - 1;
}
int getmaxy() {
    return screen_height - 1;
}

void setcolor(int color) {
    // Keeps the low four bits: 17 becomes 1 and -1 becomes 15.
    draw_color = color & 15;
}
int getcolor() {
    return draw_color;
}

void setfillstyle(int pattern, int color) {
    fill_color = pattern == EMPTY_FILL ? 0 : color & 15;
}

void line(int x1, int y1, int x2, int y2) {
    // Marks the bounding box of the two end points, so a long diagonal marks far more than the
    // pixels it sets.
    touched(x1, y1, x2, y2);
    if (y1 == y2) {
        fill_area(std::min(x1, x2), y1, std::max(x1, x2), y1, draw_color);
        return;
    }
    if (x1 == x2) {
        fill_area(x1, std::min(y1, y2), x1, std::max(y1, y2), draw_color);
        return;
    }
    // Bresenham's line with integers only; dy is kept negative so that err sums both axes. From
    // (0, 0) to (4, 2), dx = 4, dy = -2 and err starts at 2, giving (0, 0), (1, 1), (2, 1), (3,
    // 2), (4, 2).
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        plot(x1, y1, draw_color);
        if (x1 == x2 && y1 == y2)
            break;
        // Taken once before either step, so both tests judge the same error; when both hold, the
        // line moves diagonally.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

void rectangle(int left, int top, int right, int bottom) {
    // Each edge is marked on its own as a thin strip, so a large outline need not mark its
    // interior as dirty.
    line(left, top, right, top);
    line(right, top, right, bottom);
    line(right, bottom, left, bottom);
    line(left, bottom, left, top);
}

void bar(int left, int top, int right, int bottom) {
    touched(left, top, right, bottom);
    const Area a = ordered(left, top, right, bottom);
    fill_area(a.left, a.top, a.right, a.bottom, fill_color);
}

namespace {

// For each glyph row, the bytes of the eight pixels it sets (in memory order, leftmost first).
constexpr std::array<std::uint64_t, 256> make_row_masks() {
    // Turns a glyph row into a mask outtextxy can apply to eight pixels at once. For bits 0xC0 the
    // two leftmost pixels are set, which on a little-endian host gives 0x000000000000FFFF.
    std::array<std::uint64_t, 256> masks{};
    for (unsigned bits = 0; bits < 256; ++bits) {
        for (unsigned col = 0; col < 8; ++col) {
            // Byte col in memory is the byte of that many places up on a little-endian host.
            const unsigned shift =
                std::endian::native == std::endian::little ? 8 * col : 8 * (7 - col);
            if (((bits >> (7 - col)) & 1U) != 0)
                masks[bits] |= std::uint64_t{0xFF} << shift;
        }
    }
    return masks;
}
constexpr std::array<std::uint64_t, 256> row_masks = make_row_masks();

} // namespace

void outtextxy(int x, int y, const char* text) {
    if (text == nullptr)
        return;
    touched(x, y, x + 8 * static_cast<int>(std::strlen(text)) - 1, y + 7);
    // The multiplication copies the colour into all eight bytes: 14 gives 0x0E0E0E0E0E0E0E0E.
    const std::uint64_t color_bytes = 0x0101010101010101ULL * static_cast<unsigned>(draw_color);
    for (; *text != '\0'; ++text, x += 8) {
        // Skips a cell wholly off the screen but goes on, because text starting left of the screen
        // may still reach it.
        if (x >= screen_width || x + 8 <= 0 || y >= screen_height || y + 8 <= 0)
            continue;
        const auto& glyph = font8x8[static_cast<unsigned char>(*text)];
        // The eight-byte write below has no clipping: at x = 636 it would spill into the next row,
        // or past the array on the last one. Cells cut by an edge go through plot instead.
        const bool inside = x >= 0 && y >= 0 && x + 8 <= screen_width && y + 8 <= screen_height;
        for (int row = 0; row < 8; ++row) {
            const unsigned bits = glyph[static_cast<std::size_t>(row)];
            if (bits == 0)
                continue;
            if (inside) {
                // All eight pixels of the row at once: set bits take the colour.
                std::uint8_t* out = &fb[static_cast<std::size_t>((y + row) * screen_width + x)];
                std::uint64_t pixels = 0;
                // memcpy because out can have any alignment. Bytes outside the mask are written
                // back unchanged, so the background shows through.
                std::memcpy(&pixels, out, 8);
                const std::uint64_t mask = row_masks[bits];
                pixels = (pixels & ~mask) | (color_bytes & mask);
                std::memcpy(out, &pixels, 8);
                continue;
            }
            for (int col = 0; col < 8; ++col)
                if ((bits >> (7 - col)) & 1U)
                    plot(x + col, y + row, draw_color);
        }
    }
}

int textwidth(const char* text) {
    return text == nullptr ? 0 : 8 * static_cast<int>(std::strlen(text));
}

int textheight(const char*) {
    return 8;
}

namespace {

// Bytes of one saved area; 0 for an empty one.
unsigned long image_bytes(int left, int top, int right, int bottom) {
    const Area a = ordered(left, top, right, bottom);
    const unsigned long w = static_cast<unsigned long>(a.right - a.left) + 1;
    const unsigned long h = static_cast<unsigned long>(a.bottom - a.top) + 1;
    // Each plane row is rounded up to whole bytes: 10 x 2 pixels need 6 + 4 * 2 * 2 = 22. The
    // whole screen would need 153606, which imagesize reports as 0xFFFF.
    return 6 + 4 * ((w + 7) / 8) * h;
}

} // namespace

unsigned imagesize(int left, int top, int right, int bottom) {
    const unsigned long bytes = image_bytes(left, top, right, bottom);
    return bytes >= 0xFFFF ? 0xFFFFU : static_cast<unsigned>(bytes);
}

// A saved block: width - 1 and height - 1 as 16-bit words (low byte first), then
// each row as four bit planes of ceil(w / 8) bytes, bit 7 the leftmost pixel.
void getimage(int left, int top, int right, int bottom, void* bitmap) {
    if (bitmap == nullptr)
        return;
    // Refused before anything is written, so the caller's bitmap stays as it was.
    if (imagesize(left, top, right, bottom) == 0xFFFF) {
        result_code = grError;
        return;
    }
    const Area a = ordered(left, top, right, bottom);
    const int w = a.right - a.left + 1;
    const int h = a.bottom - a.top + 1;
    const int row_bytes = (w + 7) / 8;
    auto* out = static_cast<std::uint8_t*>(bitmap);
    out[0] = static_cast<std::uint8_t>((w - 1) & 0xFF);
    out[1] = static_cast<std::uint8_t>((w - 1) >> 8);
    out[2] = static_cast<std::uint8_t>((h - 1) & 0xFF);
    out[3] = static_cast<std::uint8_t>((h - 1) >> 8);
    std::uint8_t* p = out + 4;
    // The loop below only sets bits, so the planes must start at zero.
    std::memset(p, 0, static_cast<std::size_t>(4 * row_bytes * h));
    for (int row = 0; row < h; ++row) {
        const int y = a.top + row;
        for (int col = 0; col < w; ++col) {
            const int x = a.left + col;
            const int c = on_screen(x, y) ? fb[static_cast<std::size_t>(y * screen_width + x)] : 0;
            if (c == 0)
                continue;
            // Colour 5 in column 10 sets bit 0x20 of byte 1 in planes 0 and 2; putimage reads it
            // back the same way.
            const auto bit = static_cast<std::uint8_t>(0x80U >> (col & 7));
            for (int plane = 0; plane < 4; ++plane)
                if ((c >> plane) & 1)
                    p[plane * row_bytes + col / 8] |= bit;
        }
        p += 4 * row_bytes;
    }
}

void putimage(int left, int top, const void* bitmap, int) {
    if (bitmap == nullptr)
        return;
    const auto* in = static_cast<const std::uint8_t*>(bitmap);
    const int w = (in[0] | (in[1] << 8)) + 1;
    const int h = (in[2] | (in[3] << 8)) + 1;
    touched(left, top, left + w - 1, top + h - 1);
    const int row_bytes = (w + 7) / 8;
    const std::uint8_t* p = in + 4;
    // p moves on in the loop header, so rows skipped above or below the screen still use up their
    // data and later rows stay in step.
    for (int row = 0; row < h; ++row, p += 4 * row_bytes) {
        const int y = top + row;
        if (y < 0 || y >= screen_height)
            continue;
        for (int col = 0; col < w; ++col) {
            const int x = left + col;
            if (x < 0 || x >= screen_width)
                continue;
            const auto bit = static_cast<std::uint8_t>(0x80U >> (col & 7));
            int c = 0;
            for (int plane = 0; plane < 4; ++plane)
                if (p[plane * row_bytes + col / 8] & bit)
                    c |= 1 << plane;
            fb[static_cast<std::size_t>(y * screen_width + x)] = static_cast<std::uint8_t>(c);
        }
    }
}

int getpixel(int x, int y) {
    return on_screen(x, y) ? fb[static_cast<std::size_t>(y * screen_width + x)] : 0;
}

void putpixel(int x, int y, int color) {
    touched(x, y, x, y);
    plot(x, y, color & 15);
}

void cleardevice() {
    touched_all();
    fb.fill(0);
}

void set_graph_memory(graph_getmem_fn getmem, graph_freemem_fn freemem) {
    // Each null restores its own default. The new pair serves the next initgraph; a buffer already
    // held keeps its own hook.
    getmem_hook = getmem != nullptr ? getmem : default_getmem;
    freemem_hook = freemem != nullptr ? freemem : default_freemem;
}

namespace {

std::int64_t area_of(const ScreenArea& a) {
    return std::int64_t{a.right - a.left + 1} * (a.bottom - a.top + 1);
}

ScreenArea union_of(const ScreenArea& a, const ScreenArea& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Pixels the union of two areas holds beyond their own (an overlap counts twice).
std::int64_t waste_of(const ScreenArea& a, const ScreenArea& b) {
    // Two 8 x 8 cells with an 8-pixel gap between them waste 24 * 8 - 64 - 64 = 64. Overlapping
    // areas can give a negative result, so they join readily.
    return area_of(union_of(a, b)) - area_of(a) - area_of(b);
}

// Two areas whose union wastes at most this many pixels are shown as one.
constexpr std::int64_t join_waste = 2048;

} // namespace

void AreaList::add(int left, int top, int right, int bottom) {
    ScreenArea a{std::max(std::min(left, right), 0), std::max(std::min(top, bottom), 0),
                 std::min(std::max(left, right), screen_width - 1),
                 std::min(std::max(top, bottom), screen_height - 1)};
    if (a.left > a.right || a.top > a.bottom)
        return;
    // Join every area close by; the grown area may reach others.
    for (std::size_t i = 0; i < count_;) {
        if (waste_of(areas_[i], a) <= join_waste) {
            a = union_of(areas_[i], a);
            // The last entry fills the gap, so the order of areas is not kept. The area being
            // added stays outside the list until the search ends, and each join shortens the list,
            // so the restarts come to an end.
            areas_[i] = areas_[--count_];
            i = 0;
        } else {
            ++i;
        }
    }
    if (count_ == max_areas) {
        // Full: join the two (the new one among them) whose union wastes least.
        std::size_t best_i = 0, best_j = 1;
        std::int64_t best = -1;
        for (std::size_t i = 0; i < count_; ++i)
            for (std::size_t j = i + 1; j <= count_; ++j) {
                // Index count_ stands for the new area, which has no slot yet; with eight stored
                // areas that makes 36 pairs.
                const ScreenArea& b = j == count_ ? a : areas_[j];
                const std::int64_t w = waste_of(areas_[i], b);
                if (best < 0 || w < best) {
                    best = w;
                    best_i = i;
                    best_j = j;
                }
            }
        const ScreenArea joined = union_of(areas_[best_i], best_j == count_ ? a : areas_[best_j]);
        // When two stored areas are joined, the new one takes the slot this frees; otherwise it is
        // already part of the union. Either way the count stays the same.
        if (best_j != count_)
            areas_[best_j] = a;
        areas_[best_i] = joined;
        return;
    }
    areas_[count_++] = a;
}

ScreenArea AreaList::bounds() const {
    if (count_ == 0)
        return {};
    ScreenArea b = areas_[0];
    for (std::size_t i = 1; i < count_; ++i)
        b = union_of(b, areas_[i]);
    return b;
}

AreaList take_dirty_areas() {
    // Copied before clearing, so later drawing collects in a fresh list while the caller works on
    // its own.
    AreaList taken = dirty;
    dirty.clear();
    return taken;
}

void mark_screen_dirty() {
    touched_all();
}

const std::uint8_t* framebuffer() {
    return fb.data();
}
std::uint64_t framebuffer_generation() {
    return generation;
}

} // namespace platform
