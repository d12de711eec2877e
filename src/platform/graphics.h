#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

// Screen of the graphics mode: 640 x 480 pixels of palette indices 0-15.
inline constexpr int screen_width = 640;
inline constexpr int screen_height = 480;

// Driver and mode requests of initgraph.
inline constexpr int DETECT = 0;
inline constexpr int VGA = 9;
inline constexpr int VGAHI = 2;

// Results of graphresult.
inline constexpr int grOk = 0;
inline constexpr int grNoInitGraph = -1;
inline constexpr int grNotDetected = -2;
inline constexpr int grInvalidDriver = -4;
inline constexpr int grNoLoadMem = -5;
inline constexpr int grError = -11;
inline constexpr int grInvalidMode = -10;

// Fill patterns of setfillstyle: the empty fill uses colour 0, every other one is solid.
inline constexpr int EMPTY_FILL = 0;
inline constexpr int SOLID_FILL = 1;
// Write mode of putimage: only copying is done.
inline constexpr int COPY_PUT = 0;

// Bytes the library asks of the program while graphics is open.
inline constexpr unsigned graph_buffer_size = 4096;

// The standard 16-colour VGA palette as 0xRRGGBB; never changed.
extern const std::array<std::uint32_t, 16> vga_palette;

// The 16-colour VGA driver that the program registers.
void EGAVGA_driver();
// Registers a driver; returns its number (>= 0), or grInvalidDriver for an unknown one.
int registerbgidriver(void (*driver)());

// Opens graphics through the installed back end; on failure graphresult is negative
// and *graphdriver holds the code. Both pointers must be valid; pathtodriver is not used.
void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver);
// Result of the last graphics call that can fail, then grOk again.
int graphresult();
// Leaves graphics: closes the screen and gives the library's memory back.
void closegraph();
// True between a successful initgraph and closegraph.
bool graphics_open();

int getmaxx();
int getmaxy();
void setcolor(int color);
void setfillstyle(int pattern, int color);

// A one-pixel line including both end points; pixels off the screen are skipped.
void line(int x1, int y1, int x2, int y2);
// A one-pixel outline through both corners.
void rectangle(int left, int top, int right, int bottom);
// A solid area including both corners, in the fill colour, without outline.
void bar(int left, int top, int right, int bottom);
// Text in the current colour, each character's 8 x 8 cell from (x, y) rightwards; text may be null.
void outtextxy(int x, int y, const char* text);
// Width and height in pixels of a text (8 per character, 8 high); null counts as empty.
int textwidth(const char* text);
int textheight(const char* text);

// Bytes to save an area: 6 + 4 * ceil(w / 8) * h, or 0xFFFF when that reaches 65535.
unsigned imagesize(int left, int top, int right, int bottom);
// Saves an area into bitmap, which holds imagesize bytes; an area of size 0xFFFF is refused.
void getimage(int left, int top, int right, int bottom, void* bitmap);
// Copies a block saved by getimage back with its top left corner at (left, top).
void putimage(int left, int top, const void* bitmap, int op);
// Colour of a pixel; 0 off the screen.
int getpixel(int x, int y);

// These three are the library's interface for other programs; the editor calls none of them.
int getcolor();
void putpixel(int x, int y, int color);
// Clears the whole screen to colour 0.
void cleardevice();

// The library's memory requests; the program installs its own (null restores new/delete).
using graph_getmem_fn = void* (*)(unsigned size);
using graph_freemem_fn = void (*)(void* block, unsigned size);
void set_graph_memory(graph_getmem_fn getmem, graph_freemem_fn freemem);

// The framebuffer, row after row; framebuffer_generation changes with every drawing call.
const std::uint8_t* framebuffer();
std::uint64_t framebuffer_generation();

// A rectangle of the screen, inclusive corners.
struct ScreenArea {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool operator==(const ScreenArea&) const = default;
};

// A short list of screen rectangles: an added area joins one it overlaps or lies
// close by; beyond max_areas the two whose union wastes least are joined. Areas
// are clipped to the screen.
class AreaList {
public:
    static constexpr std::size_t max_areas = 8;

    void add(int left, int top, int right, int bottom);
    void add_all() { add(0, 0, screen_width - 1, screen_height - 1); }
    void clear() { count_ = 0; }
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    const ScreenArea& operator[](std::size_t i) const { return areas_[i]; }
    // The smallest rectangle holding them all; an empty one when the list is.
    ScreenArea bounds() const;

private:
    std::array<ScreenArea, max_areas> areas_{};
    std::size_t count_ = 0;
};

// The parts of the screen drawn on since the last call; empty when none.
AreaList take_dirty_areas();
// Marks the whole screen as drawn on.
void mark_screen_dirty();

} // namespace platform
