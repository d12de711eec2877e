/*
 * Checks what the VGA display object draws, measures and copies, and how graphics start and fail.
 * Expected screens are made with direct platform calls or painted by hand, then compared with the
 * screen the display's own methods leave behind. A second fixture begins with graphics closed: it
 * covers the answers given without a screen and init_vga_mode, which reports through err_code,
 * ext_err_code and the shared mouse, cursor and hook pointers. The last test checks that modules
 * enter the registry once.
 */
#include "display/vga_disp.h"

#include "foundation/genutil.h"
#include "vga_fixture.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using morvane_test::Area;
using morvane_test::read_screen;
using morvane_test::screen_matches;
using morvane_test::VgaTest;

using VgaDisplayTest = VgaTest;

// One piece of text where print must put it.
struct Piece {
    int x, y;
    const char* text;
};

struct PrintCase {
    const char* name;
    // As the rows show, horizontal 0 starts at the left edge, 1 centres, 2 aligns right and 5 puts
    // the text to the left of x. Vertical 0 and 3 start at the top, 1 centres and 4 aligns to the
    // bottom.
    short x, y, width, height, horizontal, vertical;
    const char* text;
    // Only what is drawn is listed, after cutting: a line that does not fit in the height has no
    // entry.
    std::vector<Piece> expected;
};

// Characters are 8 pixels wide and high, and lines are 10 apart. Centred "OK" starts at 100 + (200
// - 16) / 2 = 192 and 50 + (20 - 8) / 2 = 56, and right-aligned at 100 + 200 - 16 = 284. A width
// of 100 holds 100 / 8 = 12 characters. The third line ends 10 + 10 + 8 = 28 pixels down, so a
// height of 27 draws two lines. The first line is drawn in any height.
const PrintCase print_cases[] = {
    {"centred both ways", 100, 50, 200, 20, 1, 1, "OK", {{192, 56, "OK"}}},
    {"right", 100, 50, 200, 20, 2, 3, "OK", {{284, 50, "OK"}}},
    {"left of x", 300, 50, 100, 20, 5, 1, "Name:", {{260, 56, "Name:"}}},
    {"bottom", 100, 50, 200, 20, 0, 4, "OK", {{100, 62, "OK"}}},
    {"code 0 is top left", 100, 50, 200, 20, 0, 0, "OK", {{100, 50, "OK"}}},
    {"centred wider than the box starts at the left edge",
     100,
     50,
     100,
     40,
     1,
     3,
     "abcdefghijklmnopqrstuvwxyz0123\nxy",
     {{100, 50, "abcdefghijkl"}, {100, 60, "xy"}}},
    {"right wider than the box starts at the left edge",
     100,
     50,
     20,
     20,
     2,
     3,
     "abcd",
     {{100, 50, "ab"}}},
    {"centred lines share one start",
     100,
     50,
     200,
     20,
     1,
     1,
     "ab\ncd",
     {{188, 51, "ab"}, {188, 61, "cd"}}},
    {"three lines in 15 pixels draw one", 100, 50, 200, 15, 0, 3, "ab\ncd\nef", {{100, 50, "ab"}}},
    {"three lines in 27 pixels draw two",
     100,
     50,
     200,
     27,
     0,
     3,
     "ab\ncd\nef",
     {{100, 50, "ab"}, {100, 60, "cd"}}},
    {"three lines in 28 pixels draw three",
     100,
     50,
     200,
     28,
     0,
     3,
     "ab\ncd\nef",
     {{100, 50, "ab"}, {100, 60, "cd"}, {100, 70, "ef"}}},
    {"first line drawn even when too high", 100, 50, 200, 2, 0, 1, "OK\nno", {{100, 50, "OK"}}},
    {"a cut line still lets the next one through",
     10,
     10,
     24,
     40,
     0,
     3,
     "abcdef\nxyz\n12",
     {{10, 10, "abc"}, {10, 20, "xyz"}, {10, 30, "12"}}},
    {"left of x clips at x",
     300,
     50,
     100,
     20,
     5,
     3,
     "ab\nlonger",
     {{244, 50, "ab"}, {244, 60, "longer"}}},
    {"empty lines move the pen",
     100,
     50,
     200,
     40,
     0,
     3,
     "a\n\nb",
     {{100, 50, "a"}, {100, 70, "b"}}},
};

void PrintTo(const PrintCase& c, std::ostream* out) {
    *out << c.name;
}

class PrintPlacement : public VgaTest, public testing::WithParamInterface<PrintCase> {};

TEST_P(PrintPlacement, DrawsEachPieceWhereItBelongs) {
    const PrintCase& c = GetParam();
    platform::setcolor(14);
    for (const Piece& piece : c.expected)
        platform::outtextxy(piece.x, piece.y, piece.text);
    Area expected = read_screen();
    // The reference must be read first and then wiped, or its own text would make the comparison
    // pass even if print drew nothing.
    platform::cleardevice();

    const short count =
        display.print(c.x, c.y, c.width, c.height, c.horizontal, c.vertical, 0, 14, "%s", c.text);
    // The count is that of the whole text, with line breaks and undrawn characters: "ab\ncd\nef"
    // gives 8 even where only "ab" fits.
    EXPECT_EQ(count, static_cast<short>(std::string(c.text).size()));
    EXPECT_TRUE(screen_matches(expected, "screen"));
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintPlacement, testing::ValuesIn(print_cases),
                         [](const testing::TestParamInfo<PrintCase>& param_info) {
                             std::string name = param_info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST_F(VgaDisplayTest, OkIsCentredInItsBox) {
    // A format without arguments, drawn in white: the same screen as "OK" at (192, 56).
    platform::cleardevice();
    platform::setcolor(15);
    platform::outtextxy(192, 56, "OK");
    const Area expected = read_screen();
    platform::cleardevice();
    display.print(100, 50, 200, 20, 1, 1, 0, 15, "OK");
    EXPECT_TRUE(screen_matches(expected, "ok-corner"));
}

TEST_F(VgaDisplayTest, PrintFormatsAndCountsEvenWhatIsNotDrawn) {
    EXPECT_EQ(display.print(0, 0, 0, 0, 0, 3, 0, 15, "%d%%", 1234), 5);
    EXPECT_EQ(read_screen().pixels, morvane_test::solid_area(0, 0, 640, 480, 0).pixels)
        << "nothing fits in a box 0 pixels wide";

    platform::setcolor(15);
    platform::outtextxy(10, 10, "1234%");
    const Area expected = read_screen();
    platform::cleardevice();
    EXPECT_EQ(display.print(10, 10, 100, 10, 0, 3, 0, 15, "%d%%", 1234), 5);
    EXPECT_TRUE(screen_matches(expected));
}

TEST_F(VgaDisplayTest, PrintKeepsToItsTextOf255Characters) {
    // Five lines of 59 characters and a line break: the fifth line is cut at 255.
    std::string long_text;
    for (int line = 0; line < 5; ++line)
        long_text += std::string(59, 'x') + "\n";
    platform::setcolor(15);
    for (int line = 0; line < 4; ++line)
        platform::outtextxy(0, line * 10, std::string(59, 'x').c_str());
    // Each line takes 60 characters with its break, so four lines use 240 and leave 255 - 240 = 15
    // for the fifth. The box holds 80 characters across, so the width does not cut here.
    platform::outtextxy(0, 40, std::string(15, 'x').c_str());
    const Area expected = read_screen();
    platform::cleardevice();
    EXPECT_EQ(display.print_text(0, 0, 640, 480, 0, 3, 0, 15, long_text.c_str()), 255);
    EXPECT_TRUE(screen_matches(expected));
}

TEST_F(VgaDisplayTest, PrintTextDrawsPercentSignsLiterally) {
    platform::setcolor(15);
    platform::outtextxy(10, 10, "50% %s");
    const Area expected = read_screen();
    platform::cleardevice();
    // print_text does not read its text as a format, so the "%s" counts and is drawn as two
    // characters. Text that may contain percent signs belongs here or behind a "%s" in print.
    EXPECT_EQ(display.print_text(10, 10, 100, 10, 0, 3, 0, 15, "50% %s"), 6);
    EXPECT_TRUE(screen_matches(expected));
    EXPECT_EQ(display.print_text(10, 10, 100, 10, 0, 3, 0, 15, nullptr), 0);
}

TEST_F(VgaDisplayTest, PrintUsesTheLowFourBitsOfTheColour) {
    platform::setcolor(3);
    platform::outtextxy(10, 10, "A");
    const Area expected = read_screen();
    platform::cleardevice();
    // 0x73 & 15 is 3; the upper bits must not reach the drawing colour.
    display.print(10, 10, 100, 10, 0, 3, 0, 0x73, "A");
    EXPECT_TRUE(screen_matches(expected));
}

TEST_F(VgaDisplayTest, EmptyOrMissingFormatDrawsNothing) {
    const char* empty = "";
    EXPECT_EQ(display.print_text(10, 10, 100, 10, 0, 3, 0, 15, empty), 0);
    const char* none = nullptr;
    EXPECT_EQ(display.print_text(10, 10, 100, 10, 0, 3, 0, 15, none), 0);
    EXPECT_EQ(read_screen().pixels, morvane_test::solid_area(0, 0, 640, 480, 0).pixels);
}

TEST_F(VgaDisplayTest, TextMeasures) {
    struct Row {
        const char* text;
        short width, height;
    };
    // A line break counts as the first character of the line after it: "a\nbcde" is 5 characters
    // wide, 40 pixels, while "abcd\ne\nf" stays at 4, or 32. The height is 8 plus 10 for each
    // break, so even "\n" alone measures 18. This is why the centred "ab\ncd" above starts at 100
    // + (200 - 24) / 2 = 188.
    const Row rows[] = {
        {"", 0, 8},          {"abc", 24, 8},         {"ab\ncd", 24, 18},
        {"a\nbcde", 40, 18}, {"abcd\ne\nf", 32, 28}, {"\n", 8, 18},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(display.text_width(row.text), row.width) << row.text;
        EXPECT_EQ(display.text_height(row.text), row.height) << row.text;
    }
    // Cleared first, so that the 8 below can only come from the null text.
    err_code = 0;
    EXPECT_EQ(display.text_width(nullptr), 0);
    EXPECT_EQ(err_code, 8);
}

// The pixels a drawing call covers, against a screen painted by hand.
TEST_F(VgaDisplayTest, LineBoxAndBarCoverExactlyTheirPixels) {
    Area expected = morvane_test::solid_area(0, 0, 640, 480, 0);
    // Both corners are part of the bar, which makes it 21 by 6 pixels.
    display.draw_bar(10, 20, 30, 25, 4, 0);
    morvane_test::paint(expected, 10, 20, 30, 25, 4);
    // Only the four edges are painted into the expected screen, so a box that filled or cleared
    // its inside with another colour would be noticed.
    display.draw_box(50, 60, 70, 65, 2, 1);
    morvane_test::paint(expected, 50, 60, 70, 60, 2);
    morvane_test::paint(expected, 50, 65, 70, 65, 2);
    morvane_test::paint(expected, 50, 60, 50, 65, 2);
    morvane_test::paint(expected, 70, 60, 70, 65, 2);
    display.draw_line(100, 100, 120, 100, 9);
    morvane_test::paint(expected, 100, 100, 120, 100, 9);
    // The end points are given from bottom to top, and the line must still cover rows 200 to 210,
    // both included.
    display.draw_line(200, 210, 200, 200, 10);
    morvane_test::paint(expected, 200, 200, 200, 210, 10);
    display.draw_line(300, 300, 305, 305, 11);
    for (int i = 0; i <= 5; ++i)
        morvane_test::paint(expected, 300 + i, 300 + i, 300 + i, 300 + i, 11);
    display.draw_bar(639, 479, 639, 479, 15, 0);
    morvane_test::paint(expected, 639, 479, 639, 479, 15);
    EXPECT_TRUE(screen_matches(expected, "screen"));
}

TEST_F(VgaDisplayTest, ImageSavedWithCornersInAnyOrderComesBackExactly) {
    // The lines use the colours 0 to 15, so all four bit planes of the saved image carry data.
    for (int i = 0; i < 16; ++i)
        display.draw_line(static_cast<short>(40 + i), 40, static_cast<short>(110 - i), 110,
                          static_cast<unsigned short>(i));
    const Area before = read_screen();

    const unsigned long size = display.image_size(100, 100, 50, 50);
    // The area is 51 pixels wide and high. A row of 51 pixels needs 7 bytes in each of the 4
    // planes, and 6 bytes stand before the pixel data: 6 + 4 * 7 * 51 = 1434.
    ASSERT_EQ(size, 6u + 4u * 7u * 51u);
    std::vector<unsigned char> buffer(size);
    display.get_image(100, 100, 50, 50, buffer.data());
    // The whole screen is overwritten, so the old picture can only return from the buffer.
    display.draw_bar(0, 0, 639, 479, 5, 0);
    display.put_image(100, 100, 50, 50, buffer.data());

    Area expected = morvane_test::solid_area(0, 0, 640, 480, 5);
    for (int y = 50; y <= 100; ++y)
        for (int x = 50; x <= 100; ++x)
            morvane_test::paint(expected, x, y, x, y, before.at(x, y));
    EXPECT_TRUE(screen_matches(expected, "screen"));

    display.get_image(0, 0, 10, 10, nullptr);
    display.put_image(0, 0, 10, 10, nullptr);
    EXPECT_TRUE(screen_matches(expected, "after-null"));
}

TEST_F(VgaDisplayTest, ImageSizes) {
    EXPECT_EQ(display.image_size(0, 0, 399, 299), 6u + 4u * 50u * 300u);
    // The full screen would need 6 + 4 * 80 * 480 = 153606 bytes, more than 16 bits can hold. The
    // answer 65535 then means that there is no usable size, so it must not be taken as a buffer
    // length.
    EXPECT_EQ(display.image_size(0, 0, 639, 479), 65535u);
    EXPECT_EQ(display.image_size(0, 0, 2, 10), 6u + 4u * 11u);
}

TEST_F(VgaDisplayTest, GetColorReadsOnlyTheScreen) {
    platform::putpixel(639, 479, 12);
    platform::putpixel(0, 0, 9);
    platform::putpixel(639, 0, 9);
    struct Row {
        short x, y, colour;
    };
    // Positions off the screen give 0, the same answer as a black pixel. The lit corners would
    // betray a position moved to the edge: (-1, 0) read as (0, 0) would give 9.
    const Row rows[] = {{639, 479, 12}, {0, 0, 9},   {-1, 0, 0},  {640, 0, 0},
                        {0, -1, 0},     {0, 480, 0}, {639, 0, 9}, {10, 10, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(display.get_color(row.x, row.y), row.colour) << row.x << "," << row.y;
    EXPECT_EQ(display.get_maxx(), 639);
    EXPECT_EQ(display.get_maxy(), 479);
    EXPECT_EQ(display.display_type, 1);
}

// ---- before and without graphics ----

class NoGraphicsTest : public morvane_test::HeadlessTest {
protected:
    // googletest runs the constructor before SetUp, so the base SetUp already finds the flag
    // cleared.
    NoGraphicsTest() { open_graphics = false; }
    void SetUp() override {
        HeadlessTest::SetUp();
        morvane_test::reset_display();
    }
    void TearDown() override {
        // The display is reset while the base fixture is still up, in the reverse order of SetUp.
        morvane_test::reset_display();
        HeadlessTest::TearDown();
    }
};

TEST_F(NoGraphicsTest, OperationsFallBackBeforeInit) {
    // The pixels are copied as well as the counter, and both are compared at the end. The copy
    // alone would miss a call that wrote the colours already there.
    const std::uint64_t generation = platform::framebuffer_generation();
    const std::vector<std::uint8_t> before(platform::framebuffer(),
                                           platform::framebuffer() +
                                               platform::screen_width * platform::screen_height);
    VGA_DISPLAY_TYPE display;
    // Without graphics the answers are the screen's width and height, one more than the last
    // coordinates 639 and 479 of an open screen. Code that needs the last pixel must ask after the
    // start.
    EXPECT_EQ(display.get_maxx(), 640);
    EXPECT_EQ(display.get_maxy(), 480);
    EXPECT_EQ(display.text_width("abc"), 24);
    EXPECT_EQ(display.text_width("ab\ncd"), 24);
    // The fallback height is 8 for each line, so two lines give 16 where an open screen gives 18.
    EXPECT_EQ(display.text_height("a\nb"), 16);
    EXPECT_EQ(display.image_size(0, 0, 10, 10), 65535u);
    EXPECT_EQ(display.print(0, 0, 100, 10, 0, 3, 0, 15, "abc"), 0);
    EXPECT_EQ(display.get_color(0, 0), 0);
    display.draw_bar(0, 0, 10, 10, 15, 0);
    display.draw_line(0, 0, 10, 10, 15);
    display.draw_box(20, 20, 30, 30, 14, 1);
    // The image is a valid one made by the platform, so if put_image draws nothing, the data is
    // not the reason.
    std::vector<unsigned char> image(platform::imagesize(0, 0, 7, 7));
    platform::getimage(0, 0, 7, 7, image.data());
    display.put_image(100, 100, 107, 107, image.data());
    // Nothing reached the screen.
    EXPECT_EQ(platform::framebuffer_generation(), generation);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), platform::framebuffer()));
}

TEST_F(NoGraphicsTest, BaseDisplayDoesNothing) {
    BASE_DISPLAY_TYPE base;
    EXPECT_EQ(base.display_type, 0);
    EXPECT_EQ(base.get_maxx(), -1);
    EXPECT_EQ(base.get_maxy(), -1);
    EXPECT_EQ(base.image_size(0, 0, 1, 1), ~0UL);
    // The base class measures in characters and lines, not in pixels; the break counts with "cd",
    // which makes 3.
    EXPECT_EQ(base.text_width("ab\ncd"), 3);
    EXPECT_EQ(base.text_height("ab\ncd"), 2);
    EXPECT_EQ(base.print(0, 0, 10, 10, 0, 0, 0, 1, "x"), 0);
    EXPECT_EQ(base.get_color(0, 0), 0);
}

TEST_F(NoGraphicsTest, InitFailsWithoutABackEnd) {
    platform::set_backend(nullptr);
    err_code = 0;
    EXPECT_EQ(init_vga_mode(), 0);
    EXPECT_EQ(err_code, 11);
    // A negative code kept unsigned has its top bit set, -1 being 0xFFFF in 16 bits, so the test
    // need not know the exact code.
    EXPECT_GE(ext_err_code, 0x8000u) << "the library's negative result code";
    EXPECT_EQ(vga_mode_init, 0);
    EXPECT_EQ(mouse, nullptr);
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(close_graphics_hook, nullptr);
}

TEST_F(NoGraphicsTest, InitFailsWithoutADisplay) {
    // Here a back end is present but has no display to open; the caller sees the same error 11.
    host.set_display_available(false);
    EXPECT_EQ(init_vga_mode(), 0);
    EXPECT_EQ(err_code, 11);
    EXPECT_GE(ext_err_code, 0x8000u);
    EXPECT_EQ(vga_mode_init, 0);
    EXPECT_FALSE(platform::graphics_open());
}

TEST_F(NoGraphicsTest, InitFailsWithoutAMouseButKeepsGraphics) {
    host.set_mouse_present(false);
    EXPECT_EQ(init_vga_mode(), 0);
    // A missing mouse has its own code, and graphics stay open although vga_mode_init is 0. The
    // caller has to leave them through close_graphics_hook.
    EXPECT_EQ(err_code, 12);
    EXPECT_EQ(vga_mode_init, 0);
    EXPECT_TRUE(platform::graphics_open());
    ASSERT_NE(close_graphics_hook, nullptr) << "the fatal report can leave graphics";
    close_graphics_hook();
    EXPECT_FALSE(platform::graphics_open());
}

TEST_F(NoGraphicsTest, InitOpensGraphicsWithMouseAndCursorAndLogs) {
    morvane_test::LogCapture log;
    EXPECT_EQ(init_vga_mode(), 1);
    EXPECT_EQ(vga_mode_init, 1);
    EXPECT_EQ(ext_err_code, 0);
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(mouse->present, 1);
    EXPECT_EQ(mouse->mouse_type, 1);
    ASSERT_NE(cursor, nullptr);
    // The cursor's blink task is the first in the list, and it only runs because do_tasks is set
    // and Timer is the current tick routine. The log line below shows its counter limit of 5, the
    // five ticks of a blink phase.
    EXPECT_EQ(cursor->task_id, 0);
    EXPECT_EQ(num_tasks, 1);
    EXPECT_EQ(do_tasks, 1);
    EXPECT_EQ(platform::current_tick_routine(), Timer);
    EXPECT_EQ(close_graphics_hook != nullptr, true);
    EXPECT_TRUE(log.contains("- registerbgidriver(EGAVGA_driver) returned "));
    EXPECT_TRUE(log.contains("- _graphgetmem (")) << log.text();
    EXPECT_TRUE(log.contains("- Add task 0 of 20 to the task list (max_counter = 5)\n"));
    // The release of graphics memory is logged on closing, so closegraph must run before that line
    // is looked for.
    platform::closegraph();
    EXPECT_TRUE(log.contains("- _graphfreemem (")) << log.text();
}

} // namespace

namespace {

TEST(ModuleStart, EachModuleRegistersOnceWithItsVersionAndDate) {
    struct Row {
        void (*start)();
        const char *name, *version, *date;
    };
    const Row rows[] = {
        {start_vga_disp, "VGA_DISP", "0.1b", "31 July 1998"},
        {start_mousevga, "MOUSEVGA", "0.2b", "31 July 1998"},
        {start_mouse, "MOUSE", "0.3", "24 May 1998"},
        {start_keyboard, "KEYBOARD", "0.2b", "20 May 1998"},
        {start_gen_disp, "GEN_DISP", "0.1b", "31 July 1998"},
        {start_gentime, "GENTIME", "0.1b", "21 July 1998"},
    };
    for (const Row& row : rows) {
        row.start();
        // The second start must find the module already registered; a second entry would raise
        // found to 2.
        row.start();
        int found = 0;
        for (unsigned short i = 0; i < registry.count_programs(); ++i) {
            // The null test comes first because the name is read from the entry right after it.
            const REG_PROGRAM* program = registry.get_program(i);
            if (program == nullptr || std::string(program->name) != row.name)
                continue;
            ++found;
            EXPECT_STREQ(program->version, row.version) << row.name;
            EXPECT_STREQ(program->date, row.date) << row.name;
            EXPECT_STREQ(program->author, "Vornick") << row.name;
        }
        EXPECT_EQ(found, 1) << row.name;
    }
}

} // namespace
