/*
 * Checks the platform graphics layer by drawing through its public calls and comparing the
 * resulting screen pixels with an expected picture. Tests on the shared fixture start with
 * graphics already open; the GraphicsOpen tests install their own HeadlessBackend instead, because
 * opening, failing and closing are what they examine. Most drawing tests follow one path: draw,
 * build an Area with solid_area and paint, then let screen_matches compare the two. The last part
 * covers the bookkeeping of changed screen areas, first on AreaList alone and then through real
 * text output.
 */
#include "headless_fixture.h"

#include "platform/font8x8.h"
#include "platform/textscr.h"

#include <cstring>
#include <vector>

namespace {

using namespace morvane_test;
using GraphicsTest = HeadlessTest;

// The body opens nothing itself, so this also pins down the state that the other fixture tests
// start from: 640 x 480, every pixel colour 0.
TEST_F(GraphicsTest, InitgraphDetectsVgaAndClearsTheScreen) {
    EXPECT_TRUE(platform::graphics_open());
    EXPECT_EQ(platform::getmaxx(), 639);
    EXPECT_EQ(platform::getmaxy(), 479);
    EXPECT_TRUE(screen_matches(solid_area(0, 0, 640, 480, 0), "screen"));
}

TEST(GraphicsOpen, FailsWithoutBackendOrDisplay) {
    platform::set_backend(nullptr);
    int driver = platform::DETECT, mode = 0;
    platform::initgraph(&driver, &mode, "");
    EXPECT_LT(platform::graphresult(), 0);
    // The line above consumed the error, so a second read gives grOk. Code that needs the result
    // twice has to keep it in a variable.
    EXPECT_EQ(platform::graphresult(), platform::grOk) << "graphresult reads the error once";
    EXPECT_FALSE(platform::graphics_open());

    platform::HeadlessBackend host;
    host.set_display_available(false);
    platform::set_backend(&host);
    // initgraph writes through this pointer and can leave an error code in it, as the check for
    // grNotDetected below shows, so detection must be requested afresh before each attempt.
    driver = platform::DETECT;
    platform::initgraph(&driver, &mode, "");
    EXPECT_EQ(platform::graphresult(), platform::grNotDetected);
    EXPECT_EQ(driver, platform::grNotDetected);
    EXPECT_FALSE(platform::graphics_open());
    EXPECT_FALSE(host.screen_open());
    // The back end was installed by address and host is a local, so the pointer has to be cleared
    // before host goes out of scope, or later tests would reach a dead object.
    platform::set_backend(nullptr);
}

TEST(GraphicsOpen, RegisterDriverAndExplicitRequest) {
    EXPECT_EQ(platform::registerbgidriver(platform::EGAVGA_driver), platform::VGA);
    // A rejected driver is reported twice over: as the return value and as the pending error that
    // graphresult hands out next.
    EXPECT_EQ(platform::registerbgidriver(nullptr), platform::grInvalidDriver);
    EXPECT_EQ(platform::graphresult(), platform::grInvalidDriver);

    platform::HeadlessBackend host;
    platform::set_backend(&host);
    // With an explicit driver the mode is checked instead of chosen. Mode 1 is refused for VGA,
    // while VGAHI below opens the screen.
    int driver = platform::VGA, mode = 1;
    platform::initgraph(&driver, &mode, "");
    EXPECT_EQ(platform::graphresult(), platform::grInvalidMode);
    driver = platform::VGA;
    mode = platform::VGAHI;
    platform::initgraph(&driver, &mode, "");
    EXPECT_EQ(platform::graphresult(), platform::grOk);
    EXPECT_TRUE(host.screen_open());
    platform::closegraph();
    EXPECT_FALSE(host.screen_open());
    platform::set_backend(nullptr);
}

struct MemLog {
    static inline std::vector<unsigned> got, freed;
    static inline void* last = nullptr;
    static inline bool fail = false;
    static void* getmem(unsigned size) {
        // The size is logged before the failure check, so refused requests appear in the list too;
        // a refusal leaves last unchanged.
        got.push_back(size);
        return fail ? nullptr : (last = ::operator new(size));
    }
    static void freemem(void* block, unsigned size) {
        EXPECT_EQ(block, last);
        freed.push_back(size);
        ::operator delete(block);
    }
};

TEST(GraphicsOpen, MemoryRequestsGoThroughTheHooks) {
    platform::HeadlessBackend host;
    platform::set_backend(&host);
    platform::set_graph_memory(MemLog::getmem, MemLog::freemem);
    MemLog::got.clear();
    MemLog::freed.clear();
    int driver = platform::DETECT, mode = 0;
    platform::initgraph(&driver, &mode, "");
    ASSERT_EQ(platform::graphresult(), platform::grOk);
    // The braces make a vector with one element holding the size, not a vector of that many
    // elements. Opening must therefore make exactly one request, and closegraph must give it back
    // with the same size.
    EXPECT_EQ(MemLog::got, std::vector<unsigned>{platform::graph_buffer_size});
    EXPECT_TRUE(MemLog::freed.empty());
    platform::closegraph();
    EXPECT_EQ(MemLog::freed, std::vector<unsigned>{platform::graph_buffer_size});

    // With the allocator refusing, initgraph has to report grNoLoadMem and leave the host screen
    // closed.
    MemLog::fail = true;
    platform::initgraph(&driver, &mode, "");
    EXPECT_EQ(platform::graphresult(), platform::grNoLoadMem);
    EXPECT_FALSE(host.screen_open());
    MemLog::fail = false;
    // Both the hooks and the fail flag are global state, so they are put back for whichever test
    // runs next.
    platform::set_graph_memory(nullptr, nullptr);
    platform::set_backend(nullptr);
}

// Both end points are drawn, and a line gives the same pixels in either direction. For 0,0 to 6,2
// the ideal height at x = 1 is 1/3, which rounds to 0, and at x = 2 it is 2/3, which rounds to 1.
// The last case is steep, so there y advances by one pixel each step and x is rounded.
TEST_F(GraphicsTest, LineCoversBothEndPoints) {
    struct Case {
        int x1, y1, x2, y2;
        std::vector<std::pair<int, int>> pixels;
    };
    const std::vector<Case> cases = {
        {10, 10, 14, 10, {{10, 10}, {11, 10}, {12, 10}, {13, 10}, {14, 10}}},
        {14, 10, 10, 10, {{10, 10}, {11, 10}, {12, 10}, {13, 10}, {14, 10}}},
        {20, 5, 20, 8, {{20, 5}, {20, 6}, {20, 7}, {20, 8}}},
        {30, 30, 30, 30, {{30, 30}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
        {0, 0, 6, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
        {6, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
        {2, 10, 0, 4, {{2, 10}, {2, 9}, {1, 8}, {1, 7}, {1, 6}, {0, 5}, {0, 4}}},
    };
    for (const auto& c : cases) {
        platform::cleardevice();
        platform::setcolor(12);
        platform::line(c.x1, c.y1, c.x2, c.y2);
        // The comparison covers the top left 40 x 40 pixels, so a new case must stay inside that
        // square to be checked in full.
        Area expected = solid_area(0, 0, 40, 40, 0);
        for (auto [x, y] : c.pixels)
            paint(expected, x, y, x, y, 12);
        EXPECT_TRUE(screen_matches(expected, "line"))
            << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    }
}

// The parts beyond the edges are dropped and the visible part stays complete. Both lines pass
// through pixel 639,0.
TEST_F(GraphicsTest, LineOffTheScreenIsClipped) {
    platform::setcolor(14);
    platform::line(-5, 0, 639 + 5, 0);
    platform::line(639, -3, 639, 600);
    Area expected = solid_area(0, 0, 640, 480, 0);
    paint(expected, 0, 0, 639, 0, 14);
    paint(expected, 639, 0, 639, 479, 14);
    EXPECT_TRUE(screen_matches(expected, "screen"));
}

TEST_F(GraphicsTest, RectangleIsAnOutlineThroughBothCorners) {
    // The background bar in colour 1 makes a filled rectangle detectable: the inside must still be
    // 1 after the outline is drawn.
    platform::setfillstyle(platform::SOLID_FILL, 1);
    platform::bar(95, 45, 205, 75);
    platform::setcolor(15);
    platform::rectangle(100, 50, 200, 70);
    // solid_area takes a position and a size, while paint takes two inclusive corners. This area
    // spans x 90 to 209 and y 40 to 79, leaving a margin around the bar that must stay 0.
    Area expected = solid_area(90, 40, 120, 40, 0);
    paint(expected, 95, 45, 205, 75, 1);
    paint(expected, 100, 50, 200, 50, 15);
    paint(expected, 100, 70, 200, 70, 15);
    paint(expected, 100, 50, 100, 70, 15);
    paint(expected, 200, 50, 200, 70, 15);
    EXPECT_TRUE(screen_matches(expected, "rect"));
}

TEST_F(GraphicsTest, BarFillsBothCornersWithoutOutline) {
    // The drawing colour differs from the fill colour, so an outline added by bar would show up as
    // 15.
    platform::setcolor(15);
    platform::setfillstyle(platform::SOLID_FILL, 4);
    platform::bar(10, 20, 12, 21);
    platform::bar(32, 31, 30, 30); // corners in either order
    // EMPTY_FILL paints with colour 0 and ignores the 9 given here, so it punches a hole into the
    // first bar.
    platform::setfillstyle(platform::EMPTY_FILL, 9);
    platform::bar(11, 21, 11, 21);
    Area expected = solid_area(0, 0, 40, 40, 0);
    paint(expected, 10, 20, 12, 21, 4);
    paint(expected, 30, 30, 32, 31, 4);
    paint(expected, 11, 21, 11, 21, 0);
    EXPECT_TRUE(screen_matches(expected, "bar"));
}

TEST_F(GraphicsTest, BarClipsAtTheScreenEdges) {
    platform::setfillstyle(platform::SOLID_FILL, 2);
    platform::bar(-10, -10, 700, 500);
    EXPECT_TRUE(screen_matches(solid_area(0, 0, 640, 480, 2), "screen"));
}

TEST_F(GraphicsTest, TextIsDrawnFromItsTopLeftCorner) {
    platform::setfillstyle(platform::SOLID_FILL, 1);
    platform::bar(0, 0, 60, 30);
    platform::setcolor(14);
    platform::outtextxy(20, 10, "Ig\xFB");
    Area expected = solid_area(0, 0, 60, 30, 1);
    // The bytes are converted to std::uint8_t below because plain char may be signed, which would
    // turn 0xFB into a negative glyph index.
    const char text[] = "Ig\xFB";
    for (int i = 0; i < 3; ++i)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (platform::font_pixel(static_cast<std::uint8_t>(text[i]), x, y))
                    paint(expected, 20 + 8 * i + x, 10 + y, 20 + 8 * i + x, 10 + y, 14);
    EXPECT_TRUE(screen_matches(expected, "text"));
    EXPECT_EQ(platform::textwidth("Ig\xFB"), 24);
    EXPECT_EQ(platform::textwidth(""), 0);
    EXPECT_EQ(platform::textwidth(nullptr), 0);
    EXPECT_EQ(platform::textheight("Ig"), 8);
}

TEST_F(GraphicsTest, TextIsTransparentAndClipped) {
    platform::setfillstyle(platform::SOLID_FILL, 3);
    platform::bar(0, 0, 639, 479);
    platform::setcolor(15);
    platform::outtextxy(636, 476, "AB");
    // Half of the glyph lies off the screen each way, so screen pixel 0,0 shows glyph pixel 4,4.
    // That is why the loop adds 4 to both coordinates.
    platform::outtextxy(-4, -4, "A");
    const Area before = read_area(0, 0, 8, 8);
    int lit = 0, kept = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool set = platform::font_pixel('A', x + 4, y + 4);
            EXPECT_EQ(before.at(x, y), set ? 15 : 3);
            (set ? lit : kept)++;
        }
    // These two counts guard the loop itself: the visible quarter must hold both lit and unlit
    // glyph pixels, otherwise either drawing or transparency would go untested.
    EXPECT_GT(lit, 0);
    EXPECT_GT(kept, 0);
}

// The size is 6 bytes plus, for each row, four planes of width / 8 bytes rounded up. A width of 9
// needs 2 bytes per plane, giving 6 + 8. Totals that do not fit in 16 bits give 0xFFFF, which
// cannot be mistaken for a real size because real sizes are even.
TEST(ImageSize, FollowsThePlanarRule) {
    struct Case {
        int x1, y1, x2, y2;
        unsigned bytes;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 6 + 4},                // 1 x 1
        {0, 0, 7, 0, 6 + 4},                // 8 x 1
        {0, 0, 8, 0, 6 + 8},                // 9 x 1
        {10, 10, 11, 19, 6 + 4 * 10},       // cursor bar 2 x 10
        {0, 0, 399, 299, 6 + 4 * 50 * 300}, // 400 x 300 fits: 60006
        {399, 299, 0, 0, 60006},            // corners in either order
        {0, 0, 639, 479, 0xFFFF},           // the whole screen
        {0, 0, 511, 255, 0xFFFF},           // 65542
        {0, 0, 7, 2047, 6 + 4 * 2048},      // 8198
        {0, 0, 63, 2047, 0xFFFF},           // 65542
        {0, 0, 7, 16381, 65534},            // the largest that fits
        {0, 0, 7, 16382, 0xFFFF},           // 65538
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::imagesize(c.x1, c.y1, c.x2, c.y2), c.bytes)
            << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
}

TEST_F(GraphicsTest, GetimagePutimageRestoreAnAreaExactly) {
    // A pattern of all 16 colours with odd sizes so the plane rows have padding.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            platform::putpixel(x, y, (x * 7 + y * 3) & 15);
    // Taken before the bar below destroys the pattern, and independent of getimage, so it can
    // judge the restored pixels.
    const Area original = read_area(50, 50, 51, 13);
    std::vector<std::uint8_t> block(platform::imagesize(50, 50, 100, 62));
    platform::getimage(50, 50, 100, 62, block.data());

    platform::setfillstyle(platform::SOLID_FILL, 5);
    platform::bar(40, 40, 120, 80);
    // Read after the bar is drawn, so the expected picture also proves that putimage leaves the
    // pixels around the block at colour 5.
    const Area around = read_area(40, 40, 81, 41);
    platform::putimage(50, 50, block.data(), platform::COPY_PUT);
    Area expected = around;
    for (int y = 50; y <= 62; ++y)
        for (int x = 50; x <= 100; ++x)
            paint(expected, x, y, x, y, original.at(x, y));
    EXPECT_TRUE(screen_matches(expected, "restore"));

    // The block fits in the size imagesize gives.
    EXPECT_EQ(block.size(), 6u + 4u * 7u * 13u);
}

TEST_F(GraphicsTest, PutimageElsewhereAndOffTheScreen) {
    platform::setfillstyle(platform::SOLID_FILL, 10);
    platform::bar(0, 0, 3, 3);
    platform::putpixel(1, 2, 13);
    std::vector<std::uint8_t> block(platform::imagesize(0, 0, 3, 3));
    platform::getimage(0, 0, 3, 3, block.data());
    platform::putimage(637, 477, block.data(), platform::COPY_PUT);
    // The area starts one pixel above and to the left of the block, so those must stay 0. Of the 4
    // x 4 block, 3 x 3 pixels are visible, and the marked pixel 1,2 lands on 638,479.
    Area expected = solid_area(636, 476, 4, 4, 0);
    paint(expected, 637, 477, 639, 479, 10);
    paint(expected, 638, 479, 638, 479, 13);
    EXPECT_TRUE(screen_matches(expected, "corner"));
}

TEST_F(GraphicsTest, GetimageRefusesAnAreaTooLargeToSave) {
    // The buffer is far smaller than a full screen image, and its filler bytes reveal any write.
    // The refusal must come before anything is stored, header included.
    std::vector<std::uint8_t> block(16, 0xAB);
    platform::getimage(0, 0, 639, 479, block.data());
    EXPECT_EQ(platform::graphresult(), platform::grError);
    EXPECT_EQ(block, std::vector<std::uint8_t>(16, 0xAB));
}

TEST_F(GraphicsTest, GetpixelOffTheScreenIsZero) {
    platform::setfillstyle(platform::SOLID_FILL, 7);
    platform::bar(0, 0, 639, 479);
    EXPECT_EQ(platform::getpixel(639, 479), 7);
    EXPECT_EQ(platform::getpixel(-1, 0), 0);
    EXPECT_EQ(platform::getpixel(640, 0), 0);
    EXPECT_EQ(platform::getpixel(0, 480), 0);
}

TEST_F(GraphicsTest, ColoursUseTheLowFourBits) {
    // 20 keeps its low four bits as 4, and 0x1F below becomes 15.
    platform::setcolor(16 + 4);
    EXPECT_EQ(platform::getcolor(), 4);
    platform::setfillstyle(platform::SOLID_FILL, 0x1F);
    platform::bar(0, 0, 0, 0);
    EXPECT_EQ(platform::getpixel(0, 0), 15);
}

TEST_F(GraphicsTest, SnapshotWritesAPng) {
    platform::setfillstyle(platform::SOLID_FILL, 9);
    platform::bar(0, 0, 9, 9);
    const std::string path = test_out_dir() + "/snapshot.png";
    ASSERT_TRUE(host.save_png(path)) << host.last_error();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char sig[8] = {};
    EXPECT_EQ(std::fread(sig, 1, 8, f), 8u);
    std::fclose(f);
    EXPECT_EQ(std::memcmp(sig, "\x89PNG\r\n\x1a\n", 8), 0);
    std::remove(path.c_str());
    EXPECT_FALSE(host.save_png("/nonexistent-dir/x.png"));
    // A failed save must name the path in last_error, not just return false.
    EXPECT_NE(std::string(host.last_error()).find("/nonexistent-dir/x.png"), std::string::npos);
}

TEST_F(GraphicsTest, CloseGraphAndTextMode) {
    // Switching to text mode also closes graphics and the host screen, with no separate closegraph
    // call.
    platform::set_text_mode();
    EXPECT_FALSE(platform::graphics_open());
    EXPECT_FALSE(host.screen_open());
    EXPECT_TRUE(platform::text_mode_active());
}

} // namespace

// ---- What the back end is told to show ----

TEST(AreaList, JoinsCloseAreasKeepsFarOnesApartAndStaysShort) {
    platform::AreaList list;
    list.add(10, 10, 17, 17);
    list.add(18, 10, 25, 17); // the next character cell: one area
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], (platform::ScreenArea{10, 10, 25, 17}));
    list.add(30, 400, 100, 407); // far below: an area of its own
    ASSERT_EQ(list.size(), 2u);
    list.add(-5, 470, 700, 490); // clipped to the screen
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2], (platform::ScreenArea{0, 470, 639, 479}));
    // After its corners are sorted this is 1,1 to 5,5. It joins the first area despite the
    // four-pixel gap, and supplies the top of 1 in the bounds, while the clipped strip supplies
    // the left edge of 0.
    list.add(5, 5, 1, 1); // corners in any order
    EXPECT_EQ(list.size(), 3u) << "joined with the cells close by";
    EXPECT_EQ(list.bounds(), (platform::ScreenArea{0, 1, 639, 479}));
    list.add(700, 10, 800, 20); // off the screen: nothing
    EXPECT_EQ(list.size(), 3u);

    // Many small areas far apart: never more than the list holds, all covered.
    platform::AreaList many;
    std::vector<platform::ScreenArea> added;
    for (int i = 0; i < 30; ++i) {
        const int x = i * 97 % 600, y = i * 53 % 460;
        many.add(x, y, x + 3, y + 3);
        added.push_back({x, y, x + 3, y + 3});
    }
    EXPECT_LE(many.size(), platform::AreaList::max_areas);
    for (const auto& a : added) {
        bool covered = false;
        // An added area must lie inside one single entry; being covered by several entries
        // together does not count.
        for (std::size_t i = 0; i < many.size(); ++i)
            covered = covered || (many[i].left <= a.left && many[i].top <= a.top &&
                                  many[i].right >= a.right && many[i].bottom >= a.bottom);
        EXPECT_TRUE(covered) << "an area at " << a.left << ", " << a.top << " is lost";
    }
}

TEST_F(GraphicsTest, DrawingFarApartIsTakenAsSeparateAreas) {
    // Drops whatever earlier drawing left behind, so that the areas counted below come from the
    // two texts alone.
    platform::take_dirty_areas();
    EXPECT_TRUE(platform::take_dirty_areas().empty()) << "taken: nothing left";
    platform::setcolor(15);
    platform::outtextxy(100, 40, "Name");  // a field near the top
    platform::outtextxy(100, 420, "File"); // a label far below
    const platform::AreaList areas = platform::take_dirty_areas();
    ASSERT_EQ(areas.size(), 2u);
    std::int64_t pixels = 0;
    for (std::size_t i = 0; i < areas.size(); ++i)
        pixels +=
            std::int64_t{areas[i].right - areas[i].left + 1} * (areas[i].bottom - areas[i].top + 1);
    // Each text is four characters of 8 x 8, so 32 x 8 pixels. One area around both would span
    // rows 40 to 427 and cost 12416 pixels instead of 512.
    EXPECT_LE(pixels, 2 * 32 * 8) << "the two texts, not the rows between them";
}
