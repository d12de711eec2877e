/*
 * Posts key pairs, named keys and text to the test host and compares what the keyboard object
 * makes of them. The usual path is post, then check(), which takes one waiting key and sets
 * key_char and key_code for the questions that follow. Other tests go around check(): they write
 * key_code by hand, set the shift flags in the platform, or read with key_hit, get_key and
 * get_press_state, which work on the same queue of waiting keys.
 */
#include "devices/keyboard.h"

#include "device_state.h"
#include "foundation/genutil.h"

#include <cstring>
#include <set>

namespace {

using KeyboardTest = morvane_test::DeviceTest;

// With ch 0 the scan code decides: 72 stays 72, while 71 comes out as 199, that is 71 + 128. Scan
// codes 74 and 76 give the characters 43 and 53, '+' and '5', and no key code.
struct KeyCase {
    std::uint8_t ch, scan;
    short key_char, key_code;
};

// One BIOS pair per kind of key, and the two fields check() makes of it.
const KeyCase key_cases[] = {
    {'a', 30, 'a', 0}, {' ', 57, ' ', 0}, {'5', 6, '5', 0}, {1, 30, 1, 0}, // Ctrl+A
    {8, 14, 0, 14},    {9, 15, 0, 15},    {13, 28, 0, 28},  {27, 1, 0, 1},  {0, 71, 0, 199},
    {0, 72, 0, 72},    {0, 73, 0, 201},   {0, 74, 43, 0},   {0, 75, 0, 75}, {0, 76, 53, 0},
    {0, 77, 0, 77},    {0, 78, 0, 78},    {0, 79, 0, 207},  {0, 80, 0, 80}, {0, 81, 0, 209},
    {0, 82, 0, 210},   {0, 83, 0, 211},   {0, 59, 0, 59},   {0, 15, 0, 15}, {0, 117, 0, 117},
    {0, 119, 0, 119},  {0, 21, 0, 21},    {0, 134, 0, 134},
};

TEST_F(KeyboardTest, CheckTurnsEachKeyIntoCharacterAndCode) {
    for (const KeyCase& c : key_cases) {
        SCOPED_TRACE(testing::Message() << "pair " << int(c.ch) << "/" << int(c.scan));
        host.post_pair(c.ch, c.scan);
        keyboard.check();
        EXPECT_EQ(keyboard.key_char, c.key_char);
        EXPECT_EQ(keyboard.key_code, c.key_code);
        // Nothing is waiting now, so this pass also shows that the first one took both halves of
        // the pair and leaves no key to the next case.
        keyboard.check();
        EXPECT_EQ(keyboard.key_char, 0) << "a pass without a key clears the key";
        EXPECT_EQ(keyboard.key_code, 0);
    }
}

// Typed letters beyond ASCII arrive as their code page 437 bytes.
TEST_F(KeyboardTest, LettersOfCodePage437AreCharacters) {
    host.post_text("\xC3\xA9\xC3\x96\xC3\x9F");
    // These values lie above 127. A key_char that had passed through a signed char would be
    // negative, -126 instead of 0x82.
    for (const short expected : {0x82, 0x99, 0xE1}) {
        keyboard.check();
        EXPECT_EQ(keyboard.key_char, expected);
        EXPECT_EQ(keyboard.key_code, 0);
        EXPECT_EQ(keyboard.get_text_char(), expected);
    }
}

// What a text may take: characters from 32 up, never a key with Ctrl or Alt.
TEST_F(KeyboardTest, TextCharactersLeaveOutControlAndModifiedKeys) {
    const struct {
        const char* key;
        short text_char;
    } cases[] = {
        {"a", 'a'},
        {"Shift+a", 'A'},
        {"Space", ' '},
        {"~", '~'},
        {"Num+KP5", '5'},
        {"KPPlus", '+'},
        {"Ctrl+a", 0},
        {"Ctrl+z", 0},
        {"Alt+a", 0},
        {"Alt+1", 0},
        {"Ctrl+2", 0},
        {"Ctrl+[", 0},
        {"Enter", 0},
        {"Backspace", 0},
        {"Tab", 0},
        {"Esc", 0},
        {"F1", 0},
        {"Del", 0},
        {"Ctrl+Backspace", 0},
    };
    for (const auto& c : cases) {
        // This has to be an ASSERT: if the key were not posted, check() would find nothing, and
        // the rows that expect 0 would pass without testing their key.
        ASSERT_TRUE(host.post_key(c.key)) << c.key;
        keyboard.check();
        EXPECT_EQ(keyboard.get_text_char(), c.text_char) << c.key;
    }
}

// A character the console cannot hold gives no key; the check that follows
// its typing reports it, the next one no longer.
TEST_F(KeyboardTest, ARefusedCharacterIsReportedByOneCheck) {
    host.post_text("a\xE2\x82\xAC");
    keyboard.check();
    EXPECT_EQ(keyboard.key_char, 'a');
    EXPECT_EQ(keyboard.refused_char, 0U);
    keyboard.check();
    EXPECT_EQ(keyboard.key_char, 0) << "no key for it";
    // refused_char holds the code point, not the UTF-8 bytes: E2 82 AC carries the bits 2, 02 and
    // 2C, which make 0x2000 + 0x80 + 0x2C = 0x20AC.
    EXPECT_EQ(static_cast<std::uint32_t>(keyboard.refused_char), 0x20ACU);
    keyboard.check();
    EXPECT_EQ(keyboard.refused_char, 0U);
    // A key typed right behind it may come with the same check.
    host.post_text("b\xE2\x82\xAC");
    host.post_text("c");
    // The first pass takes 'b', the second takes 'c' and carries the refusal of the character
    // between them.
    keyboard.check();
    keyboard.check();
    EXPECT_EQ(keyboard.key_char, 'c');
    EXPECT_EQ(static_cast<std::uint32_t>(keyboard.refused_char), 0x20ACU);
    keyboard.refused_char = 'x';
    keyboard.destroy();
    EXPECT_EQ(keyboard.refused_char, 0U);
}

TEST_F(KeyboardTest, OneKeyPerCheckInTypingOrder) {
    host.post_pair('a', 30);
    host.post_pair(0, 72);
    host.post_pair('b', 48);
    const std::pair<short, short> expected[] = {{'a', 0}, {0, 72}, {'b', 0}, {0, 0}};
    for (const auto& [ch, code] : expected) {
        keyboard.check();
        EXPECT_EQ(keyboard.key_char, ch);
        EXPECT_EQ(keyboard.key_code, code);
    }
}

TEST_F(KeyboardTest, PredicatesAnswerForTheirCodesOnly) {
    using Predicate = short (KEYBOARD_TYPE::*)() const;
    struct Row {
        const char* name;
        Predicate predicate;
        // The codes that must answer 1; the rest of the range must answer 0. Home, for example,
        // accepts 71 and also 199, the code check() gives for scan code 71.
        std::set<short> codes;
    };
    const Row rows[] = {
        {"del", &KEYBOARD_TYPE::get_del_state, {211, 83}},
        {"bs", &KEYBOARD_TYPE::get_bs_state, {14}},
        {"bksp", &KEYBOARD_TYPE::get_bksp_state, {14}},
        {"enter", &KEYBOARD_TYPE::get_enter_state, {28, 156}},
        {"up", &KEYBOARD_TYPE::get_up_state, {72}},
        {"down", &KEYBOARD_TYPE::get_down_state, {80}},
        {"left", &KEYBOARD_TYPE::get_left_state, {75}},
        {"right", &KEYBOARD_TYPE::get_right_state, {77}},
        {"home", &KEYBOARD_TYPE::get_home_state, {71, 199}},
        {"end", &KEYBOARD_TYPE::get_end_state, {79, 207}},
        {"pgup", &KEYBOARD_TYPE::get_pgup_state, {73, 201}},
        {"pgdn", &KEYBOARD_TYPE::get_pgdn_state, {81, 209}},
        {"esc", &KEYBOARD_TYPE::get_esc_state, {1}},
        {"ctrlhome", &KEYBOARD_TYPE::get_ctrlhome_state, {119}},
        {"ctrlend", &KEYBOARD_TYPE::get_ctrlend_state, {117}},
    };
    for (const Row& row : rows) {
        for (short code = -1; code < 300; ++code) {
            keyboard.key_code = code;
            EXPECT_EQ((keyboard.*row.predicate)(), row.codes.count(code) ? 1 : 0)
                << row.name << " with code " << code;
        }
    }
}

TEST_F(KeyboardTest, ModifierStatesFollowTheShiftFlags) {
    struct Row {
        // Two or more flag bits stand for each modifier: 1 and 2 for shift, 4, 256 and 1024 for
        // ctrl, 8, 512 and 2048 for alt. The bits 16, 32, 64 and 128 must not count as any of
        // them.
        std::uint16_t flags;
        short alt, ctrl, shift;
    };
    const Row rows[] = {
        {0, 0, 0, 0},    {1, 0, 0, 1},
        {2, 0, 0, 1},    {4, 0, 1, 0},
        {8, 1, 0, 0},    {256, 0, 1, 0},
        {512, 1, 0, 0},  {1024, 0, 1, 0},
        {2048, 1, 0, 0}, {16 | 32 | 64, 0, 0, 0},
        {128, 0, 0, 0},  {3 | 4 | 8, 1, 1, 1},
    };
    for (const Row& row : rows) {
        platform::set_shift_flags(row.flags);
        EXPECT_EQ(keyboard.get_alt_state(), row.alt) << row.flags;
        EXPECT_EQ(keyboard.get_ctrl_state(), row.ctrl) << row.flags;
        EXPECT_EQ(keyboard.get_shift_state(), row.shift) << row.flags;
    }
}

TEST_F(KeyboardTest, ShiftTabAndAltYAreToldApartFromTheirPlainKeys) {
    ASSERT_TRUE(host.post_key("Shift+Tab"));
    keyboard.check();
    EXPECT_EQ(keyboard.key_code, 15);
    // Tab and Shift+Tab both leave key_code 15, so the code alone cannot separate them;
    // get_shift_key needs the matching code and the shift state together.
    EXPECT_EQ(keyboard.get_shift_key(15), 1);

    ASSERT_TRUE(host.post_key("Tab"));
    keyboard.check();
    EXPECT_EQ(keyboard.key_code, 15);
    EXPECT_EQ(keyboard.get_shift_key(15), 0);

    ASSERT_TRUE(host.post_key("Alt+Y"));
    keyboard.check();
    EXPECT_EQ(keyboard.key_code, 21);
    EXPECT_EQ(keyboard.get_alt_key(21), 1);
    EXPECT_EQ(keyboard.get_ctrl_key(21), 0);
    EXPECT_EQ(keyboard.get_alt_key(22), 0);
}

TEST_F(KeyboardTest, PressStateTakesTheWaitingKey) {
    EXPECT_EQ(keyboard.get_press_state('x'), 0) << "no key waiting";

    host.post_pair('x', 45);
    EXPECT_EQ(keyboard.get_press_state('x'), 1);
    EXPECT_EQ(keyboard.key_hit(), 0) << "the key was taken";

    host.post_pair('y', 21);
    // A key that does not match is taken all the same, so the 'y' is lost to later readers.
    EXPECT_EQ(keyboard.get_press_state('x'), 0);
    EXPECT_EQ(keyboard.key_hit(), 0);

    host.post_pair(0, 83);
    // With character 0 the scan code is compared instead. Both halves must be read, or the 83
    // would stay behind and look like a key of its own.
    EXPECT_EQ(keyboard.get_press_state(83), 1) << "scan code of a key without character";
    EXPECT_EQ(keyboard.key_hit(), 0) << "both halves of the key were taken";
}

TEST_F(KeyboardTest, GetKeyReadsTheScanCodeAfterZero) {
    host.post_pair(0, 80);
    EXPECT_EQ(keyboard.key_hit(), 1);
    EXPECT_EQ(keyboard.get_key(), 0);
    // One key takes two calls here. The caller must remember the 0 before it, because 80 alone is
    // also the character 'P'.
    EXPECT_EQ(keyboard.get_key(), 80);
    EXPECT_EQ(keyboard.key_char, 80);
}

void handler_one(...) {}
void handler_two(...) {}

TEST_F(KeyboardTest, InstallAndDestroyKeepTheFirstRoutineAndLog) {
    morvane_test::LogCapture log;
    KEYBOARD_TYPE board;
    EXPECT_EQ(board.install(nullptr), 0);
    EXPECT_EQ(board.installed, 0);

    EXPECT_EQ(board.install(handler_one), 1);
    const keyboard_isr first = board.old_isr;
    ASSERT_NE(first, nullptr);
    // The second install replaces new_isr only. Saving the old routine again would put handler_one
    // in old_isr and lose the one that was there first.
    EXPECT_EQ(board.install(handler_two), 1);
    EXPECT_EQ(board.old_isr, first) << "a second install keeps the routine saved first";
    EXPECT_EQ(board.new_isr, handler_two);
    EXPECT_EQ(board.installed, 1);

    board.key_char = 'q';
    board.destroy();
    EXPECT_EQ(board.installed, 0);
    EXPECT_EQ(board.key_char, 0);
    board.destroy();

    const std::string text = log.text();
    auto count = [&](const std::string& line) {
        std::size_t n = 0;
        for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++n;
        return n;
    };
    // The line break belongs to the search text: without it the longer line about the original
    // routine would be counted too. Two installs with a handler give two lines, install(nullptr)
    // none, and the second destroy() adds no further restore line.
    EXPECT_EQ(count("- Replacing Keyboard Interrupt\n"), 2u);
    EXPECT_EQ(count("- Replacing Keyboard Interrupt with Original Routine\n"), 1u);
}

} // namespace
