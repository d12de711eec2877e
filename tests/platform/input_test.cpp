/*
 * Feeds scripted keys, mouse events and clock steps to the platform layer and checks what a caller
 * reads back through the console, mouse, tick and poll functions. Posted input waits in the back
 * end and moves on as those functions query it, so the order of reads in a test is part of what is
 * being tested. The earlier groups share one headless back end called host; the last group brings
 * its own, with a frame interval and a clock moved by hand, to check when frames are shown and how
 * long waits last. Queue, tick routine, handlers and back end pointer are global state, so
 * whatever a test installs has to be taken out again before the objects it refers to go away.
 */
#include "headless_fixture.h"

#include "platform/conkbd.h"

#include <cctype>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace morvane_test;
using platform::KeyPair;

// ---- Keyboard: BIOS pairs ----

struct PairCase {
    // The name goes through the same parser that posted keys are described with, and the pair is
    // the character and scan code expected from it.
    const char* name;
    KeyPair pair;
};

class KeyPairs : public ::testing::TestWithParam<PairCase> {};

// Two stages are tested in a row: the name becomes a stroke, then the stroke becomes a pair. The
// ASSERTs stop the case at the stage that failed, since the later comparison would read values
// that were not filled in. The int casts make a mismatch print as numbers instead of raw
// characters.
TEST_P(KeyPairs, NameGivesTheBiosPair) {
    platform::KeyStroke stroke;
    ASSERT_TRUE(platform::key_from_name(GetParam().name, stroke)) << GetParam().name;
    KeyPair pair;
    ASSERT_TRUE(platform::bios_pair(stroke, pair)) << GetParam().name;
    EXPECT_EQ(int(pair.ch), int(GetParam().pair.ch)) << GetParam().name;
    EXPECT_EQ(int(pair.scan), int(GetParam().pair.scan)) << GetParam().name;
}

// The rows pin down how modifiers combine. Caps and Shift cancel for letters, so Caps+Shift+a
// gives 'a'. Shift reverses Num on the keypad, so Shift+KP8 types '8' while Num+Shift+KP8 is the
// arrow {0, 72}. Ctrl with a letter gives its place in the alphabet: a is 1, C is 3, z is 26. Keys
// without a character have 0 as character, and the scan code alone tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyPairs,
    ::testing::Values(
        PairCase{"a", {'a', 30}}, PairCase{"A", {'A', 30}}, PairCase{"Shift+a", {'A', 30}},
        PairCase{"Caps+a", {'A', 30}}, PairCase{"Caps+Shift+a", {'a', 30}}, PairCase{"1", {'1', 2}},
        PairCase{"!", {'!', 2}}, PairCase{"Space", {' ', 57}}, PairCase{"~", {'~', 41}},
        PairCase{"Enter", {13, 28}}, PairCase{"Backspace", {8, 14}}, PairCase{"Tab", {9, 15}},
        PairCase{"Shift+Tab", {0, 15}}, PairCase{"Esc", {27, 1}}, PairCase{"Up", {0, 72}},
        PairCase{"Down", {0, 80}}, PairCase{"Left", {0, 75}}, PairCase{"Right", {0, 77}},
        PairCase{"Home", {0, 71}}, PairCase{"End", {0, 79}}, PairCase{"PgUp", {0, 73}},
        PairCase{"PgDn", {0, 81}}, PairCase{"Ins", {0, 82}}, PairCase{"Del", {0, 83}},
        PairCase{"F1", {0, 59}}, PairCase{"F10", {0, 68}}, PairCase{"F11", {0, 133}},
        PairCase{"F12", {0, 134}}, PairCase{"Shift+F1", {0, 84}}, PairCase{"Ctrl+Home", {0, 119}},
        PairCase{"Ctrl+End", {0, 117}}, PairCase{"Ctrl+Left", {0, 115}},
        PairCase{"Ctrl+Right", {0, 116}}, PairCase{"Ctrl+PgUp", {0, 132}},
        PairCase{"Ctrl+PgDn", {0, 118}}, PairCase{"Alt+Y", {0, 21}}, PairCase{"Alt+y", {0, 21}},
        PairCase{"Alt+a", {0, 30}}, PairCase{"Ctrl+a", {1, 30}}, PairCase{"Ctrl+z", {26, 44}},
        PairCase{"Ctrl+C", {3, 46}}, PairCase{"KP7", {0, 71}}, PairCase{"Num+KP7", {'7', 71}},
        PairCase{"KP5", {0, 76}}, PairCase{"Num+KP5", {'5', 76}},
        PairCase{"Num+Shift+KP8", {0, 72}}, PairCase{"Shift+KP8", {'8', 72}},
        PairCase{"KP.", {0, 83}}, PairCase{"Num+KP.", {'.', 83}}, PairCase{"KPPlus", {'+', 78}},
        PairCase{"KPMinus", {'-', 74}}, PairCase{"KPMultiply", {'*', 55}},
        PairCase{"KPDivide", {'/', 53}}, PairCase{"KPEnter", {13, 28}}),
    [](const ::testing::TestParamInfo<PairCase>& param_info) {
        // Test names may hold just letters, digits and underscores, so '+' turns into '_' and
        // other signs into 'x' and their code. "Shift+Tab" at index 12 becomes "Shift_Tab_12" and
        // "!" at index 6 becomes "x33_6". The index keeps names distinct even if two rows come
        // down to the same text.
        std::string name;
        // isalnum is undefined for negative values, which a plain char can have, hence the cast to
        // unsigned char.
        for (const char* p = param_info.param.name; *p != '\0'; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? std::string(1, *p)
                    : *p == '+'                                  ? std::string("_")
                                                                 : "x" + std::to_string(int(*p));
        return name + "_" + std::to_string(param_info.index);
    });

TEST(KeyNames, UnknownNamesAndLoneModifiersAreRefused) {
    platform::KeyStroke stroke;
    // One refusal for each part of a name: an unknown modifier before a good key, an unknown key,
    // and no name.
    EXPECT_FALSE(platform::key_from_name("Hyper+a", stroke));
    EXPECT_FALSE(platform::key_from_name("NoSuchKey", stroke));
    EXPECT_FALSE(platform::key_from_name("", stroke));
    KeyPair pair;
    // A default stroke has no key in it, so it has no pair to give.
    EXPECT_FALSE(platform::bios_pair(platform::KeyStroke{}, pair));
    // This name is accepted and the failure comes one step later: the key exists, but with Ctrl
    // held it has no BIOS pair. Callers therefore have to check both results.
    ASSERT_TRUE(platform::key_from_name("Ctrl+KPPlus", stroke));
    EXPECT_FALSE(platform::bios_pair(stroke, pair));
}

TEST(KeyNames, PrintableCharactersMapBackToTheirKey) {
    // 32 to 126 is the whole printable ASCII range. Each character goes to a stroke and back, so a
    // gap or a wrong shift state anywhere in the layout shows up here.
    for (int c = 32; c < 127; ++c) {
        platform::KeyStroke stroke;
        ASSERT_TRUE(platform::stroke_of_char(static_cast<char>(c), stroke)) << c;
        KeyPair pair;
        ASSERT_TRUE(platform::bios_pair(stroke, pair)) << c;
        EXPECT_EQ(pair.ch, c);
        // The scan code belongs to the physical key, so it is looked up through the stroke's base
        // character. In the table above '!' and '1' likewise share scan code 2.
        EXPECT_EQ(pair.scan, platform::scan_of_char(stroke.base));
    }
}

// ---- Keyboard: the console queue ----

class ConsoleTest : public HeadlessTest {};

// F1 takes two reads, 0 and then 59. The loop asks kbhit before each read, so kbhit must still
// report input between the two halves; otherwise the loop would stop after the 0 and 59 and 13
// would be missing.
TEST_F(ConsoleTest, KeyWithoutCharacterReadsZeroThenScanCode) {
    host.post_key("a");
    host.post_key("F1");
    host.post_key("Enter");
    std::vector<int> read;
    while (platform::kbhit())
        read.push_back(platform::getch());
    EXPECT_EQ(read, (std::vector<int>{'a', 0, 59, 13}));
    EXPECT_EQ(platform::kbhit(), 0);
}

// A full queue refuses the new key and does not push out the oldest one. The refused 'z' must
// leave no trace: the earlier keys come out in order and the queue is then empty.
TEST_F(ConsoleTest, TheQueueIsBoundedAndKeepsOrder) {
    for (int i = 0; i < platform::key_queue_capacity; ++i)
        EXPECT_TRUE(platform::key_feed({static_cast<std::uint8_t>('a' + i), 0}));
    EXPECT_FALSE(platform::key_feed({'z', 0}));
    for (int i = 0; i < platform::key_queue_capacity; ++i)
        EXPECT_EQ(platform::getch(), 'a' + i);
    EXPECT_EQ(platform::kbhit(), 0);
}

// The reading loop ends at the first kbhit that reports nothing. The text comes out whole only if
// each query brings up more of it while some is still waiting in the back end.
TEST_F(ConsoleTest, PostedTextWaitsInTheBackEndNotInTheBoundedQueue) {
    const std::string text = "The quick brown fox jumps over the lazy dog!";
    host.post_text(text);
    std::string got;
    while (platform::kbhit())
        got += static_cast<char>(platform::getch());
    EXPECT_EQ(got, text);
}

// Typed text as the console holds it: code page 437 bytes; what it cannot hold
// gives no key and is kept as the refused character until taken.
TEST_F(ConsoleTest, TypedUtf8BecomesCodePageBytesOrIsRefused) {
    struct Case {
        const char* text;
        const char* bytes;
        char32_t refused;
    };
    // A refused value of 0 means that the console took the whole text. A refused character does
    // not stop what follows it: "x\xFFy" still types "xy", and the text starting with a four-byte
    // character still types "!".
    const Case cases[] = {
        {"Fr\xC3\xB6st\xC3\xA9", "Fr\x94st\x82", 0},
        {"\xC3\xB1\xC3\x9F\xC3\x86\xC2\xA0\xE2\x96\x91", "\xA4\xE1\x92\xFF\xB0", 0},
        {"a\xE2\x82\xAC", "a", U'\u20AC'}, // the euro sign: not in the code page
        {"\xE2\x8C\x82", "", U'\u2302'},   // byte 127 is Ctrl+Backspace's code
        {"\xE2\x98\xBA", "", U'\u263A'},   // bytes below 32 are control keys
        {"x\xFFy", "xy", U'\uFFFD'},       // not UTF-8
        {"\xF0\x9F\x90\x89!", "!", U'\U0001F409'},
    };
    for (const Case& c : cases) {
        // The rows share one console, so the trace names the text at fault. Draining the keys and
        // taking the refused character leaves nothing over for the next row.
        SCOPED_TRACE(c.text);
        host.post_text(c.text);
        std::string got;
        while (platform::kbhit())
            got += static_cast<char>(platform::getch());
        EXPECT_EQ(got, c.bytes);
        // The casts to an integer type make a mismatch print as a code point number.
        EXPECT_EQ(static_cast<std::uint32_t>(platform::take_refused_char()),
                  static_cast<std::uint32_t>(c.refused));
        EXPECT_EQ(static_cast<std::uint32_t>(platform::take_refused_char()), 0U) << "taken once";
    }
}

// The result is an int so that -1 can mean "no byte" and stay apart from 0xFF, the byte of the
// no-break space. The refused rows cover control codes, characters that code page 437 lacks, those
// whose byte lies below 32 or at 127, and 0x110000, one past the last Unicode code point.
TEST(TypedBytes, TheConsoleHoldsCodePageCharactersFromSpaceUp) {
    const struct {
        char32_t character;
        int byte;
    } cases[] = {
        {U' ', 32},        {U'~', 126},       {U'\u00E9', 0x82}, {U'\u00C9', 0x90},
        {U'\u00DF', 0xE1}, {U'\u2591', 0xB0}, {U'\u00A0', 0xFF}, {U'\u2302', -1},
        {U'\u263A', -1},   {0x1B, -1},        {0x7F, -1},        {U'\u20AC', -1},
        {U'\u00E3', -1},   {0x110000, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::typed_byte(c.character), c.byte)
            << std::hex << static_cast<std::uint32_t>(c.character);
}

// The flags describe the key that is waiting, so kbhit comes before each look at them. Shift+Tab
// shows left shift and reads as 0, 15; the plain Tab behind it shows no shift and reads as 9. If
// the flags followed the last posted key instead, the first check would already see none.
TEST_F(ConsoleTest, ShiftFlagsHoldWhileTheKeyIsRead) {
    host.post_key("Shift+Tab");
    host.post_key("Tab");
    ASSERT_TRUE(platform::kbhit());
    // The mask keeps the two lowest bits, so the comparison also fails if a second shift bit is
    // set beside the left one.
    EXPECT_EQ(platform::shift_flags() & 3, platform::kf_left_shift);
    EXPECT_EQ(platform::getch(), 0);
    EXPECT_EQ(platform::getch(), 15);
    ASSERT_TRUE(platform::kbhit());
    EXPECT_EQ(platform::shift_flags() & 3, 0);
    EXPECT_EQ(platform::getch(), 9);
    host.post_key("Alt+Y");
    ASSERT_TRUE(platform::kbhit());
    // Alt sets two flags, the general one and the one for the left key, and code may test for
    // either.
    EXPECT_NE(platform::shift_flags() & platform::kf_alt, 0);
    EXPECT_NE(platform::shift_flags() & platform::kf_left_alt, 0);
}

// The queue starts empty and the key appears in the third idle call, so getch has to keep waiting
// through the first two. A count of exactly 3 also shows that the hook is not called again once a
// key is there.
TEST_F(ConsoleTest, GetchWaitsThroughTheIdleHook) {
    int calls = 0;
    host.set_idle_hook([&] {
        if (++calls == 3)
            host.post_key("x");
    });
    EXPECT_EQ(platform::getch(), 'x');
    EXPECT_EQ(calls, 3);
}

TEST_F(ConsoleTest, AStalledWaitEndsWithAClearError) {
    // Without a limit a getch that gets no input would hang the test run. With it the back end
    // throws, and the message has to name the cause so that a stuck test can be understood from
    // its output.
    host.set_stall_limit(50);
    try {
        platform::getch();
        FAIL() << "getch returned without input";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("never posted"), std::string::npos);
    }
}

// ---- Mouse driver ----

class MouseDriverTest : public HeadlessTest {};

TEST_F(MouseDriverTest, ResetReportsPresenceAndHidesThePointer) {
    // Presence is found out by the reset, so a change made to the back end shows in the next
    // reset's answer.
    auto reset = platform::mouse_reset();
    EXPECT_TRUE(reset.present);
    EXPECT_EQ(reset.buttons, 3);
    EXPECT_FALSE(platform::mouse_visible());
    host.set_mouse_present(false);
    EXPECT_FALSE(platform::mouse_reset().present);
}

// Visibility follows a counter, with the pointer shown at 0. In this test it goes: reset -1, show
// 0, show 0 again, hide -1, hide -2, show -1 (still hidden), show 0. Without the cap at 0 the
// second show would reach 1 and the first hide would leave the pointer visible.
TEST_F(MouseDriverTest, ShowAndHideKeepTheDriverCounter) {
    platform::mouse_reset();
    platform::mouse_show();
    EXPECT_TRUE(platform::mouse_visible());
    platform::mouse_show(); // never above 0
    platform::mouse_hide();
    EXPECT_FALSE(platform::mouse_visible());
    platform::mouse_hide();
    platform::mouse_show();
    EXPECT_FALSE(platform::mouse_visible()) << "two hides need two shows";
    platform::mouse_show();
    EXPECT_TRUE(platform::mouse_visible());
}

TEST_F(MouseDriverTest, PressAndReleaseCountsWithTheLastPlace) {
    platform::mouse_reset();
    host.post_click(10, 20);
    // The second move and click are posted before anything is read. The status query below must
    // still answer 10, 20, since it takes just the first move and later events may not overtake
    // it.
    host.post_mouse_move(30, 40);
    host.post_mouse_button(0, true);
    host.post_mouse_button(0, false);

    // Read as the program does: position, then press data, then release data.
    auto status = platform::mouse_status();
    EXPECT_EQ(status.x, 10);
    EXPECT_EQ(status.y, 20);
    auto press = platform::mouse_press_data(0);
    EXPECT_EQ(press.count, 1);
    EXPECT_EQ(press.x, 10);
    EXPECT_EQ(press.y, 20);
    // buttons is a bit mask of what is held at that moment: button 0 is bit 0, so it is 1 after
    // the press and 0 after the release.
    EXPECT_EQ(press.buttons, 1);
    EXPECT_EQ(platform::mouse_press_data(0).count, 0) << "the count clears when read";
    auto release = platform::mouse_release_data(0);
    EXPECT_EQ(release.count, 1);
    EXPECT_EQ(release.buttons, 0);
    EXPECT_EQ(release.x, 10);

    // Two clicks before one read: counts add up, the place is the last one.
    platform::mouse_feed_motion(50, 60);
    platform::mouse_feed_button(1, true);
    platform::mouse_feed_button(1, false);
    platform::mouse_feed_motion(70, 80);
    platform::mouse_feed_button(1, true);
    platform::mouse_feed_button(1, false);
    press = platform::mouse_press_data(1);
    release = platform::mouse_release_data(1);
    EXPECT_EQ(press.count, 2);
    EXPECT_EQ(press.x, 70);
    EXPECT_EQ(press.y, 80);
    EXPECT_EQ(release.count, 2);
    EXPECT_EQ(release.x, 70);
    // A button number beyond the mouse's buttons gives an empty answer and no error.
    EXPECT_EQ(platform::mouse_press_data(7).count, 0);
}

// A posted click is a move, a press and a release, and each needs a query before the next one
// arrives. mouse_driver_state shows the state without fetching anything; a query used in its place
// would itself bring in the next event and spoil the check.
TEST_F(MouseDriverTest, PostedInputArrivesOneEventPerRead) {
    platform::mouse_reset();
    host.post_click(5, 5);
    EXPECT_EQ(platform::mouse_status().x, 5);
    EXPECT_EQ(platform::mouse_driver_state().button_bits, 0)
        << "the press waits for the move to be read";
    EXPECT_EQ(platform::mouse_press_data(0).count, 1);
    EXPECT_EQ(platform::mouse_driver_state().release_count[0], 0)
        << "the release waits for the press to be read";
    // The second press query lets the release in but finds no new press, so its count is 0. The
    // release is kept in its own counter until it is asked for.
    EXPECT_EQ(platform::mouse_press_data(0).count, 0);
    EXPECT_EQ(platform::mouse_release_data(0).count, 1);
    EXPECT_TRUE(host.input_used_up());
}

// Fed turns add up to a signed sum, here 2 + 1 - 5 = -2. Reading sets it back to 0 and ends the
// unread state; a reset throws away the 4 that was still pending.
TEST_F(MouseDriverTest, WheelMotionAddsUpUntilAskedAndResetClearsIt) {
    platform::mouse_reset();
    EXPECT_EQ(platform::mouse_wheel_motion(), 0);
    platform::mouse_feed_wheel(2);
    platform::mouse_feed_wheel(1);
    platform::mouse_feed_wheel(-5);
    EXPECT_TRUE(platform::mouse_input_unread());
    EXPECT_EQ(platform::mouse_wheel_motion(), -2);
    EXPECT_EQ(platform::mouse_wheel_motion(), 0) << "cleared when read";
    EXPECT_FALSE(platform::mouse_input_unread());
    platform::mouse_feed_wheel(4);
    platform::mouse_reset();
    EXPECT_EQ(platform::mouse_wheel_motion(), 0);
    // However far the wheel turns unread, the count keeps its sign.
    for (int i = 0; i < 3000; ++i)
        platform::mouse_feed_wheel(1000000);
    EXPECT_GT(platform::mouse_wheel_motion(), 0);
}

// Unlike fed turns, posted ones are not merged: the reads give 1 and then -3, not -2 at once. The
// move stands ahead of them in the queue, so the status query has to take it first.
TEST_F(MouseDriverTest, PostedWheelTurnsArriveOneAtATime) {
    platform::mouse_reset();
    host.post_mouse_move(30, 40);
    host.post_mouse_wheel(1);
    host.post_mouse_wheel(-3);
    EXPECT_EQ(platform::mouse_status().x, 30);
    EXPECT_EQ(platform::mouse_wheel_motion(), 1);
    EXPECT_EQ(platform::mouse_wheel_motion(), -3);
    EXPECT_EQ(platform::mouse_wheel_motion(), 0);
    EXPECT_TRUE(host.input_used_up());
}

// The limits hold for movement and for a position set by the program: 639, 479 becomes 631, 463,
// and 700, -5 becomes 631, 0.
TEST_F(MouseDriverTest, RangesConfineThePointer) {
    platform::mouse_reset();
    platform::mouse_set_hrange(0, 631);
    platform::mouse_set_vrange(0, 463);
    host.post_mouse_move(639, 479);
    auto status = platform::mouse_status();
    EXPECT_EQ(status.x, 631);
    EXPECT_EQ(status.y, 463);
    platform::mouse_set_position(700, -5);
    status = platform::mouse_status();
    EXPECT_EQ(status.x, 631);
    EXPECT_EQ(status.y, 0);
    // The range is taken as 50 to 100, and the pointer standing at 631 is pulled to 100 at once,
    // without waiting for the next move.
    platform::mouse_set_hrange(100, 50); // given in either order
    EXPECT_EQ(platform::mouse_status().x, 100);
    platform::mouse_set_ratio(4, 8);
    EXPECT_EQ(platform::mouse_driver_state().h_ratio, 4);
    EXPECT_EQ(platform::mouse_driver_state().v_ratio, 8);
}

// Buttons are numbered from 0, so with two buttons number 2 is a third one and its press is
// ignored. The final mask of 2 is bit 1, the second button still held down.
TEST_F(MouseDriverTest, OnlyTheButtonsTheMouseHasCount) {
    host.set_mouse_present(true, 2);
    platform::mouse_reset();
    platform::mouse_feed_button(2, true);
    EXPECT_EQ(platform::mouse_press_data(2).count, 0);
    platform::mouse_feed_button(1, true);
    platform::mouse_feed_button(1, true); // still down: no second press
    EXPECT_EQ(platform::mouse_press_data(1).count, 1);
    EXPECT_EQ(platform::mouse_status().buttons, 2);
}

// ---- Timer tick ----

std::vector<std::string> tick_trace;
// Tick routines are plain functions without arguments, so the routine each one has to call next is
// kept at namespace scope. It must be set before the first tick runs, because the hooks call it
// without a null check.
platform::tick_routine chained_a = nullptr;
platform::tick_routine chained_b = nullptr;
// Writes its mark before calling on, so the trace shows the order in which the routines are
// entered, newest first.
void hook_a() {
    tick_trace.push_back("a");
    chained_a();
}
void hook_b() {
    tick_trace.push_back("b");
    chained_b();
}

// tick_trace outlives a single test, so marks from an earlier one would be counted if it were not
// cleared here.
class TickTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        tick_trace.clear();
    }
};

// The routines form a chain from the newest to the oldest. One tick runs hook_b, hook_a and then
// system_tick, so two ticks give b, a, b, a and raise the system's count by 2, which shows that
// the chain reaches its end.
TEST_F(TickTest, InstallReturnsTheReplacedRoutineAndGiveBackRestoresIt) {
    EXPECT_EQ(platform::current_tick_routine(), &platform::system_tick);
    chained_a = platform::install_tick_routine(hook_a);
    EXPECT_EQ(chained_a, &platform::system_tick);
    chained_b = platform::install_tick_routine(hook_b);
    EXPECT_EQ(chained_b, &hook_a);
    const auto seen = platform::system_ticks_seen();
    host.advance_ticks(2);
    EXPECT_EQ(tick_trace, (std::vector<std::string>{"b", "a", "b", "a"}));
    EXPECT_EQ(platform::system_ticks_seen(), seen + 2);

    // Routines are given back in reverse order of installing. Putting back chained_a first would
    // cut out hook_b as well, and restoring chained_b afterwards would bring hook_a back to life.
    platform::restore_tick_routine(chained_b);
    EXPECT_EQ(platform::current_tick_routine(), &hook_a);
    platform::restore_tick_routine(chained_a);
    EXPECT_EQ(platform::current_tick_routine(), &platform::system_tick);
    tick_trace.clear();
    host.advance_ticks(1);
    EXPECT_TRUE(tick_trace.empty());
    // Installing null means the system's own routine, so there is a valid routine for the next
    // tick to call.
    EXPECT_EQ(platform::install_tick_routine(nullptr), &platform::system_tick);
    EXPECT_EQ(platform::current_tick_routine(), &platform::system_tick);
}

// At 18.2 ticks a second one tick lasts about 54.9 ms, so 54 ms give none and 55 ms give one. 5 s
// are exactly 91 ticks and another 600 s add 10920. The long step would expose a rate that is
// slightly off or a rounding error that grows with time.
TEST_F(TickTest, TheVirtualClockRunsAtEighteenPointTwo) {
    EXPECT_EQ(platform::clock(), 0);
    host.advance_ms(54);
    EXPECT_EQ(platform::clock(), 0);
    host.advance_ms(1);
    EXPECT_EQ(platform::clock(), 1);
    host.advance_ms(5000 - 55);
    EXPECT_EQ(platform::clock(), 91);
    host.advance_ms(10 * 60 * 1000);
    EXPECT_EQ(platform::clock(), 91 + 10920);
    EXPECT_EQ(platform::ticks_delivered(), std::uint64_t(91 + 10920))
        << "every tick runs in the headless back end";
}

TEST_F(TickTest, TicksRunFromThePollNotBehindTheProgramsBack) {
    chained_a = platform::install_tick_routine(hook_a);
    host.advance_us(0);
    // The target is worked out from the ticks already delivered, so exactly three fall due by
    // then.
    const auto t = platform::tick_time_us(platform::ticks_delivered() + 3);
    // Moving the clock without running ticks: only a poll or delay runs them.
    host.sleep_until(t);
    EXPECT_TRUE(tick_trace.empty());
    platform::kbhit();
    EXPECT_EQ(tick_trace.size(), 3u);
}

TEST_F(TickTest, DelayMovesTheClockRunsTicksAndPresentsFirst) {
    chained_a = platform::install_tick_routine(hook_a);
    // The bar changes the picture, so delay has something to present before it lets the time pass.
    platform::setfillstyle(platform::SOLID_FILL, 4);
    platform::bar(0, 0, 5, 5);
    const auto presents = host.presents();
    const auto start = host.now_us();
    platform::delay(1000);
    EXPECT_EQ(host.now_us() - start, 1'000'000u);
    EXPECT_GT(host.presents(), presents);
    // One second holds 18.2 ticks, of which 18 are complete.
    EXPECT_EQ(tick_trace.size(), 18u);
}

// ---- The poll ----

class PollTest : public HeadlessTest {};

// One pass of a main loop as the mouse and keyboard objects make it.
void loop_pass() {
    platform::mouse_status();
    for (int b = 0; b < 3; ++b)
        if (platform::mouse_press_data(b).count == 0)
            platform::mouse_release_data(b);
    platform::kbhit();
}

TEST_F(PollTest, AnIdlePassWaitsOnceNotOncePerQuery) {
    platform::mouse_reset();
    // The poll has to learn from the sequence of queries where a pass begins. These passes give it
    // time to do so, and the statistics are cleared afterwards so that the learning phase is not
    // counted.
    for (int i = 0; i < 10; ++i)
        loop_pass();
    platform::reset_poll_stats();
    for (int i = 0; i < 100; ++i)
        loop_pass();
    EXPECT_EQ(platform::poll_stats().waits, 100u);
    EXPECT_EQ(platform::poll_stats().passes, 100u);
    // 100 passes of 8 queries each are 800 polls, yet they may cost just 100 waits.
    EXPECT_GE(platform::poll_stats().polls, 800u);
}

// A loop that starts after other queries (as the editor's main loop after its
// start-up) finds the start of its pass again: never a press or release
// query, which the pass asks once per button, so that it waits once a pass
// and never between two buttons of one mouse check.
TEST_F(PollTest, AnIdlePassIsFoundAgainAtAQueryAskedOnceInIt) {
    platform::mouse_reset();
    // The queries of one pass, as loop_pass asks them.
    const std::vector<void (*)()> queries = {
        [] { platform::mouse_status(); },        [] { platform::mouse_press_data(0); },
        [] { platform::mouse_release_data(0); }, [] { platform::mouse_press_data(1); },
        [] { platform::mouse_release_data(1); }, [] { platform::mouse_press_data(2); },
        [] { platform::mouse_release_data(2); }, [] { platform::kbhit(); },
    };
    // Whichever query the loop is at when the old start of its pass is given up.
    for (std::size_t phase = 0; phase < queries.size(); ++phase) {
        // A run of foreign queries makes the poll give up the start it had found. The loop then
        // begins at the query numbered phase: with 7 just kbhit is left of the first pass, with 0
        // the pass is complete.
        for (int i = 0; i < 30; ++i)
            platform::poll(platform::Query::other);
        for (std::size_t q = phase; q < queries.size(); ++q)
            queries[q]();
        for (int i = 0; i < 10; ++i)
            loop_pass();
        platform::reset_poll_stats();
        for (int i = 0; i < 100; ++i)
            loop_pass();
        EXPECT_EQ(platform::poll_stats().passes, 100u) << "phase " << phase;
        EXPECT_EQ(platform::poll_stats().waits, 100u) << "phase " << phase;
    }
}

// Input or a tick in a pass cancels its wait, since there may be more work to do. The waits go 0
// for the pass that delivers the key, 0 for the one after it was read, then 1, still 1 while the
// tick runs, and 2 when it is quiet again.
TEST_F(PollTest, APassWithInputOrTicksDoesNotWait) {
    platform::mouse_reset();
    for (int i = 0; i < 3; ++i)
        loop_pass();
    platform::reset_poll_stats();
    host.post_key("a");
    loop_pass(); // delivers the key
    platform::getch();
    loop_pass();
    EXPECT_EQ(platform::poll_stats().waits, 0u);
    loop_pass();
    EXPECT_EQ(platform::poll_stats().waits, 1u) << "the pass after the one that took the key";
    host.sleep_until(platform::tick_time_us(platform::ticks_delivered() + 1));
    loop_pass(); // the tick runs at its first query
    EXPECT_EQ(platform::poll_stats().waits, 1u);
    loop_pass();
    EXPECT_EQ(platform::poll_stats().waits, 2u);
}

// The start learned from loop_pass is a mouse query that does not come again here. The poll has to
// let go of it and settle on kbhit, and may use up to 30 of the 200 polls without a wait to get
// there.
TEST_F(PollTest, AKeyboardOnlyLoopFindsItsOwnPass) {
    platform::mouse_reset();
    loop_pass();
    loop_pass();
    platform::reset_poll_stats();
    for (int i = 0; i < 200; ++i)
        platform::kbhit();
    // After a short while the key query becomes the pass: nearly every poll waits.
    EXPECT_GE(platform::poll_stats().waits, 170u);
}

TEST_F(PollTest, TheIdleHookFeedsAModalLoop) {
    platform::mouse_reset();
    std::vector<std::string> script = {"a", "b", "Enter"};
    std::size_t next = 0;
    // One key is posted per idle call, so the script moves on just when the loop has run out of
    // input. That is how a test can play a user facing a loop it cannot step into.
    host.set_idle_hook([&] {
        if (next < script.size())
            host.post_key(script[next++]);
    });
    std::string typed;
    for (int pass = 0; pass < 100; ++pass) {
        loop_pass();
        // loop_pass ends with kbhit, so a key that has arrived is already in the queue here. The
        // limit of 100 passes ends the test if Enter does not come.
        if (platform::keys_waiting() != 0) {
            const int c = platform::getch();
            if (c == 13)
                break;
            typed += static_cast<char>(c);
        }
    }
    EXPECT_EQ(typed, "ab");
    EXPECT_EQ(next, script.size());
}

// A drag loop as a window's title bar runs it: it reads the mouse and no keys
// until the button comes up; capped, so a release that never comes fails the test.
bool drag_until_release(int cap = 10000) {
    for (int pass = 0; pass < cap; ++pass) {
        platform::mouse_status();
        // The result is dropped, but the query is needed: it takes in the posted press that stands
        // in front of the release.
        platform::mouse_press_data(0);
        if (platform::mouse_release_data(0).count != 0)
            return true;
    }
    return false;
}

// Meant for keys that have a character; one without would add a 0 and its scan code to the text.
std::string read_keys() {
    std::string keys;
    while (platform::kbhit())
        keys += static_cast<char>(platform::getch());
    return keys;
}

// The two keys stand between the press and the final move, and the drag loop does not read keys.
// They must be moved to the key buffer to let the release through, and still be there in order
// afterwards. This is tried with the input posted in one go and with one step per idle call.
TEST_F(PollTest, KeysTypedDuringADragWaitInTheBufferAndTheReleaseComes) {
    platform::mouse_reset();
    for (const bool stepwise : {false, true}) {
        SCOPED_TRACE(stepwise ? "posted step by step" : "posted at once");
        std::vector<std::function<void()>> steps = {
            [&] { host.post_mouse_move(10, 10); }, [&] { host.post_mouse_button(0, true); },
            [&] { host.post_key("a"); },           [&] { host.post_key("b"); },
            [&] { host.post_mouse_move(30, 20); }, [&] { host.post_mouse_button(0, false); },
        };
        std::size_t next = 0;
        if (stepwise) {
            host.set_idle_hook([&] {
                if (next < steps.size())
                    steps[next++]();
            });
        } else {
            for (auto& step : steps)
                step();
        }
        ASSERT_TRUE(drag_until_release()) << "the release never arrived";
        // The hook refers to steps and next, which end with this round, so it must be gone before
        // the next round begins.
        host.set_idle_hook(nullptr);
        EXPECT_EQ(platform::mouse_status().x, 30);
        EXPECT_EQ(read_keys(), "ab") << "typed keys are kept, in order";
        EXPECT_TRUE(host.input_used_up());
    }
}

// Here the loop does read its keys, so order counts: the click behind "xy" may not overtake them.
// After two passes the pointer is still at 0, and the move to 40 arrives in the pass after the
// last key was read.
TEST_F(PollTest, WhileKeysAreReadTheMouseInputBehindThemWaits) {
    platform::mouse_reset();
    host.post_text("xy");
    host.post_click(40, 40);
    std::string keys;
    for (int pass = 0; pass < 2; ++pass) {
        loop_pass();
        EXPECT_EQ(platform::mouse_driver_state().x, 0) << "the move came before key " << pass;
        keys += static_cast<char>(platform::getch());
    }
    EXPECT_EQ(keys, "xy");
    loop_pass();
    EXPECT_EQ(platform::mouse_driver_state().x, 40);
}

TEST_F(PollTest, InputLeftUnreadEndsWithAClearErrorNamingIt) {
    platform::mouse_reset();
    const struct {
        const char* name;
        std::function<void(platform::HeadlessBackend&)> post;
        std::function<void()> pass; // reads no input of the kind posted
        const char* unread;
    } cases[] = {
        {"keys in a drag", [](auto& h) { h.post_key("q"); }, [] { drag_until_release(1); },
         "unread: a key"},
        {"a click in a keyboard loop", [](auto& h) { h.post_click(50, 60); },
         [] { platform::kbhit(); }, "unread: a mouse move, more posted input behind it"},
    };
    host.set_stall_limit(2 * platform::HeadlessBackend::type_ahead_after);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // What the previous row left unread is removed from both the back end and the driver, or
        // the message could name that input instead.
        host.clear_input();
        platform::mouse_driver_clear();
        c.post(host);
        std::string error;
        try {
            // The limit ends the loop if no error is thrown. error then stays empty and the search
            // below fails the test.
            for (int pass = 0; pass < 10000; ++pass)
                c.pass();
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        EXPECT_NE(error.find(c.unread), std::string::npos) << "error: '" << error << "'";
    }
}

TEST_F(PollTest, DrawingIsPresentedByTheNextIdlePass) {
    platform::mouse_reset();
    platform::kbhit();
    EXPECT_EQ(host.presents(), 0u) << "no frame before the program first waits";
    // How many polls pass before the first wait is left to the poll, so the loop runs until one is
    // counted, 30 at most.
    for (int i = 0; i < 30 && platform::poll_stats().waits == 0; ++i)
        platform::kbhit();
    const auto after_first = host.presents();
    ASSERT_EQ(after_first, 1u);
    platform::kbhit();
    EXPECT_EQ(host.presents(), after_first) << "nothing changed, nothing shown";
    platform::setcolor(3);
    // Drawing marks the picture as changed, so the next idle pass shows exactly one more frame;
    // the pass before it, with nothing drawn, showed none.
    platform::line(0, 0, 10, 0);
    platform::kbhit();
    EXPECT_EQ(host.presents(), after_first + 1);
}

// The title is code page 437 bytes (a file name); the window shows it as UTF-8.
TEST_F(PollTest, TheWindowTitleReachesTheBackEndAsUtf8) {
    platform::set_window_title("Morvane - SPELLS.STD *");
    EXPECT_EQ(host.window_title(), "Morvane - SPELLS.STD *");
    // Byte 0x94 becomes the two bytes C3 B6 and 0x82 becomes C3 A9, while plain ASCII passes
    // through unchanged.
    platform::set_window_title("Morvane - FR\x94ST\x82.STD");
    EXPECT_EQ(host.window_title(), "Morvane - FR\xC3\xB6ST\xC3\xA9.STD");
    platform::set_window_title(nullptr);
    EXPECT_EQ(host.window_title(), "");
    platform::set_backend(nullptr);
    platform::set_window_title("nobody hears this"); // no back end: nothing happens
    // The fixture still needs its back end after this test. The title is still empty, so the one
    // set in between was not kept for later.
    platform::set_backend(&host);
    EXPECT_EQ(host.window_title(), "");
}

TEST_F(PollTest, ClosingTheWindowSetsTheFlagAndCallsTheHandler) {
    int called = 0;
    platform::set_close_handler([&] { ++called; });
    // Two polls follow one request and the handler runs once, while the flag stays set until it is
    // cleared.
    platform::request_close();
    platform::kbhit();
    platform::kbhit();
    EXPECT_TRUE(platform::close_requested());
    EXPECT_EQ(called, 1);
    // The handler refers to the local counter, and handler and flag are global, so both are
    // cleared before the test ends.
    platform::set_close_handler(nullptr);
    platform::clear_close_request();
}

} // namespace

namespace {

// A back end with a frame limit and a clock the test moves, to see when the poll
// presents and how long it waits. Keys handed to it reach the console at its next pump.
class FramedBackend final : public platform::Backend {
public:
    bool open_screen() override { return open = true; }
    void close_screen() override { open = false; }
    bool screen_open() const override { return open; }
    const char* last_error() const override { return ""; }
    std::uint64_t now_us() override { return now; }
    bool pump() override {
        bool any = false;
        // key_feed both stores the key and tells whether it fitted. A key is erased after it was
        // taken, so with a full queue the refused one stays at the front for the next pump.
        while (!keys.empty() && platform::key_feed(keys.front())) {
            keys.erase(keys.begin());
            any = true;
        }
        return any;
    }
    void present() override {
        ++presents;
        // A copy is kept because the program goes on drawing in the framebuffer; tests can then
        // tell what was shown from what has merely been drawn.
        shown.assign(platform::framebuffer(),
                     platform::framebuffer() + platform::screen_width * platform::screen_height);
    }
    std::uint64_t frame_interval_us() const override { return 16'000; }
    // Records how long the poll meant to wait. Unless sleeps is set the clock stands still, so the
    // test decides what time it is when the poll wakes.
    void idle_wait(std::uint64_t deadline_us) override {
        waits.push_back(deadline_us - now);
        if (sleeps)
            now = deadline_us;
    }
    // The larger of the two times is taken, so a deadline already past does not turn the clock
    // back.
    void sleep_until(std::uint64_t deadline_us) override { now = std::max(now, deadline_us); }
    std::uint32_t max_catch_up_ticks() const override { return catch_up; }

    // Gives -1 before the first present, which no stored pixel can equal, so "nothing shown yet"
    // is not taken for colour 0.
    int shown_pixel(int x, int y) const {
        return shown.empty() ? -1 : shown[static_cast<std::size_t>(y * platform::screen_width + x)];
    }

    bool open = false;
    bool sleeps = false; // an idle wait moves the clock to its deadline
    std::uint32_t catch_up = 18;
    std::uint64_t now = 1'000'000;
    int presents = 0;
    std::vector<std::uint64_t> waits;
    std::vector<platform::KeyPair> keys;
    std::vector<std::uint8_t> shown; // the framebuffer at the last present
};

class FramedPollTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The key queue is global and may hold keys from another test. The back end has to be set
        // before initgraph, which brings up the screen the tests draw on.
        platform::key_queue_clear();
        platform::set_backend(&host);
        int driver = platform::DETECT, mode = 0;
        platform::initgraph(&driver, &mode, "");
        ASSERT_EQ(platform::graphresult(), platform::grOk);
    }
    // The screen is closed while its back end is still set, and the back end is unset before host
    // is destroyed with the fixture. Restoring the system's tick routine also covers tests that
    // end with their own still installed.
    void TearDown() override {
        platform::closegraph();
        platform::set_backend(nullptr);
        platform::restore_tick_routine(platform::system_tick);
        platform::key_queue_clear();
    }
    // A pass of a keyboard loop: a waiting key is read and drawn as a pixel in row 0.
    void key_pass() {
        if (platform::kbhit() != 0) {
            platform::getch();
            // typed is both the count of keys read and the column of the next pixel, so key n can
            // be looked up later at column n of row 0.
            platform::putpixel(typed++, 0, 4);
        }
    }
    // Passes until the loop has waited once more.
    void until_idle() {
        const auto waits = host.waits.size();
        for (int i = 0; i < 10 && host.waits.size() == waits; ++i)
            key_pass();
        // The ASSERT leaves just this helper; the calling test records the failure and carries on.
        ASSERT_GT(host.waits.size(), waits) << "the loop never went idle";
    }
    FramedBackend host;
    int typed = 0;
};

TEST_F(FramedPollTest, TheFirstFrameIsWhatWasDrawnBeforeTheFirstWait) {
    // Polling alone is not a reason to show the screen. The first frame is held back until the
    // loop really waits, and by then the bar is in it.
    platform::kbhit();
    platform::kbhit();
    EXPECT_EQ(host.presents, 0) << "no frame of the empty screen while the program draws";
    platform::setfillstyle(platform::SOLID_FILL, 9);
    platform::bar(10, 10, 20, 20);
    platform::kbhit();
    EXPECT_EQ(host.presents, 0);
    until_idle();
    EXPECT_EQ(host.presents, 1);
    EXPECT_EQ(host.shown_pixel(15, 15), 9) << "the first frame shows the drawing";
}

TEST_F(FramedPollTest, AFrameAfterInputIsShownAtOnceEvenWithinAFrameOfTheLast) {
    until_idle();
    ASSERT_EQ(host.presents, 1);
    // 2,000 of the 16,000 microseconds of a frame have passed. A loop about to wait is shown at
    // once even so, or the typed key would appear late.
    host.now += 2'000; // well within a frame of the last present
    host.keys.push_back({'a', 30});
    key_pass(); // the wait ends with the key; it is read and drawn
    key_pass();
    EXPECT_EQ(host.presents, 2);
    EXPECT_EQ(host.shown_pixel(0, 0), 4) << "the typed key is on the screen";
}

TEST_F(FramedPollTest, AQueuedBurstEndsInOneOrTwoPresentsShowingEveryKey) {
    until_idle();
    const int before = host.presents;
    for (int i = 0; i < 100; ++i)
        host.keys.push_back({'a', 30});
    for (int i = 0; i < 400 && typed < 100; ++i) {
        // The passes take at most 400 times 20, or 8,000 microseconds, half a frame. The frame
        // limit therefore leaves room for one present during the burst and one when the loop goes
        // idle.
        host.now += 20; // each pass takes a little time
        key_pass();
    }
    ASSERT_EQ(typed, 100);
    until_idle();
    EXPECT_GE(host.presents - before, 1);
    EXPECT_LE(host.presents - before, 2);
    for (int x = 0; x < 100; ++x)
        ASSERT_EQ(host.shown_pixel(x, 0), 4) << "key " << x << " is not shown";
}

TEST_F(FramedPollTest, ABusyLoopIsShownOncePerFrameAndAllOfItWhenItStops) {
    until_idle();
    const int before = host.presents;
    // A key each pass for 100 ms, 1 ms a pass: the loop never waits.
    for (int i = 0; i < 100; ++i) {
        host.now += 1'000;
        host.keys.push_back({'a', 30});
        key_pass();
    }
    // 100 ms hold 6.25 frames of 16 ms; the limits of 5 and 8 leave room for where the first and
    // last frame fall.
    const int busy = host.presents - before;
    EXPECT_GE(busy, 5);
    EXPECT_LE(busy, 8) << "about one present per 16 ms frame";
    until_idle();
    EXPECT_EQ(host.shown_pixel(99, 0), 4) << "the last key is shown once the loop waits";
}

// A tick routine that draws on its 5th tick and says so.
std::uint64_t drawer_ticks = 0;
platform::tick_routine drawer_chained = nullptr;
// Draws on ticks 5, 10, 15 and so on, in colours 1, 2, 3, so the colour on the screen tells which
// of them was the last to draw. It passes every tick on, so the system's count goes on.
void drawer() {
    if (++drawer_ticks % 5 == 0)
        platform::putpixel(0, 1, static_cast<int>(drawer_ticks / 5 % 16));
    drawer_chained();
}
// Gives the number of ticks until the next drawing, from 1 to 5: 5 at the start, 2 after three
// ticks, and 5 again right after a drawing.
std::uint64_t drawer_schedule() {
    return 5 - drawer_ticks % 5;
}
// A routine with no schedule: the poll must wake for each of its ticks.
void unscheduled() {
    drawer_chained();
}

TEST_F(FramedPollTest, AnIdleWaitLastsUntilTheNextDueTickOfWork) {
    // Only the system's tick, which counts: nothing is due, the longest wait.
    until_idle();
    EXPECT_EQ(host.waits.back(), 1'000'000u);
    // A routine without a schedule: the next tick.
    drawer_chained = platform::install_tick_routine(unscheduled);
    until_idle();
    // The clock stands still during waits here, so host.now is still the time at which the wait
    // was asked for and the expected length can be worked out afterwards.
    EXPECT_EQ(host.waits.back(),
              platform::tick_time_us(platform::ticks_delivered() + 1) - host.now);
    platform::restore_tick_routine(drawer_chained);
    // A routine with a schedule: its next tick of work.
    drawer_ticks = 0;
    drawer_chained = platform::install_tick_routine(drawer);
    platform::set_tick_schedule(drawer, drawer_schedule);
    until_idle();
    EXPECT_EQ(host.waits.back(),
              platform::tick_time_us(platform::ticks_delivered() + 5) - host.now);
    // Three ticks bring drawer_ticks to 3 and the schedule to 5 - 3 = 2, so the wait has to shrink
    // with it.
    host.now = platform::tick_time_us(platform::ticks_delivered() + 3);
    key_pass(); // three ticks run
    until_idle();
    EXPECT_EQ(host.waits.back(),
              platform::tick_time_us(platform::ticks_delivered() + 2) - host.now);
    platform::set_tick_schedule(drawer, nullptr);
    until_idle();
    EXPECT_EQ(host.waits.back(), platform::tick_time_us(platform::ticks_delivered() + 1) - host.now)
        << "without its schedule, every tick";
}

TEST_F(FramedPollTest, TicksSleptThroughAllRunOnWakingAndTheirDrawingIsShown) {
    drawer_ticks = 0;
    drawer_chained = platform::install_tick_routine(drawer);
    // Work every 15 ticks, more than the catch-up limit: none of them is dropped.
    platform::set_tick_schedule(drawer, [] { return std::uint64_t{15} - drawer_ticks % 15; });
    host.sleeps = true;
    host.catch_up = 5;
    const auto seen = platform::system_ticks_seen();
    const auto presents = host.presents;
    until_idle();
    EXPECT_EQ(platform::system_ticks_seen() - seen, 15u);
    EXPECT_EQ(drawer_ticks, 15u);
    EXPECT_EQ(platform::clock(), static_cast<long>(platform::ticks_delivered()));
    // The 15th tick draws in colour 15 / 5 = 3; ticks 5 and 10 used 1 and 2 on the same pixel.
    EXPECT_EQ(host.shown_pixel(0, 1), 3) << "the 15th tick's drawing is shown on waking";
    EXPECT_GT(host.presents, presents);
    // TearDown restores the tick routine but does not touch the schedule, so it is taken off here.
    platform::set_tick_schedule(drawer, nullptr);
}

TEST_F(FramedPollTest, TicksAfterALongStallAreDroppedBeyondTheCatchUpLimit) {
    const auto before = platform::system_ticks_seen();
    // A minute holds 1092 ticks at 18.2 a second, but just the limit of 18 reach the routine.
    // Running them all would hold the program up further. The clock and the count of delivered
    // ticks must still agree afterwards.
    host.now += 60'000'000; // a minute without polls
    platform::kbhit();
    EXPECT_EQ(platform::system_ticks_seen() - before, 18u);
    EXPECT_EQ(platform::clock(), static_cast<long>(platform::ticks_delivered()));
}

} // namespace
