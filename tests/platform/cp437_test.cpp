/*
 * Checks the conversions between code page 437 bytes, Unicode characters and UTF-8 text, first for
 * single characters, then for whole strings, then for the small-letter mapping. The two directions
 * are tested against each other, so a wrong entry in one shows up as a failed round trip, and
 * fixed pairs catch a mistake that both directions share. Failing conversions return false or -1,
 * and the string conversion also reports the byte offset where it stopped.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using platform::cp437_to_unicode;
using platform::cp437_to_utf8;
using platform::unicode_to_cp437;
using platform::utf8_take;
using platform::utf8_to_cp437;

// One expected pair, used in both directions by the test below.
struct KNOWN {
    unsigned char byte;
    char32_t character;
};

TEST(Cp437, KnownBytesAndTheirCharacters) {
    const KNOWN known[] = {
        {0x00, 0x0000}, {0x01, 0x263A}, {0x1F, 0x25BC}, {0x20, 0x0020}, {'A', 'A'},
        {0x7E, 0x007E}, {0x7F, 0x2302}, {0x80, 0x00C7}, {0x82, 0x00E9}, {0x94, 0x00F6},
        {0xA4, 0x00F1}, {0xB3, 0x2502}, {0xE1, 0x00DF}, {0xFB, 0x221A}, {0xFF, 0x00A0},
    };
    for (const KNOWN& k : known) {
        EXPECT_EQ(cp437_to_unicode(k.byte), k.character) << int{k.byte};
        EXPECT_EQ(unicode_to_cp437(k.character), int{k.byte}) << int{k.byte};
    }
}

TEST(Cp437, EveryByteHasOneCharacterAndBack) {
    for (int b = 0; b < 256; ++b) {
        const char32_t c = cp437_to_unicode(static_cast<unsigned char>(b));
        EXPECT_EQ(unicode_to_cp437(c), b) << b;
    }
}

// The control characters fail because bytes such as 0x1F and 0x7F stand for pictures here: 0x1F
// gives U+25BC, so nothing maps back to U+001F.
TEST(Cp437, CharactersWithoutAByteAreRefused) {
    for (char32_t c : {char32_t{0x01}, char32_t{0x09}, char32_t{0x1F}, char32_t{0x7F},
                       char32_t{0x100}, char32_t{0x20AC}, char32_t{0x1F600}, char32_t{0xAD}})
        EXPECT_EQ(unicode_to_cp437(c), -1) << static_cast<unsigned>(c);
}

TEST(Cp437, TextRoundTripsThroughUtf8) {
    std::string all;
    // Byte 0 is left out here; the per-byte test above covers it.
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    std::string back;
    ASSERT_TRUE(utf8_to_cp437(cp437_to_utf8(all), back));
    EXPECT_EQ(back, all);
    // Bytes 0x94 and 0x82 each grow to two UTF-8 bytes, so the seven bytes become nine.
    EXPECT_EQ(cp437_to_utf8("Fr\x94st\x82"), "Fr\xC3\xB6st\xC3\xA9");
}

TEST(Cp437, BadUtf8AndMissingCharactersGiveTheirOffset) {
    struct CASE {
        std::string_view text;
        std::size_t at;
    };
    const CASE cases[] = {
        {"ab\xC0\x80", 2},        // overlong
        {"a\xED\xA0\x80", 1},     // surrogate
        {"abc\xE2\x82", 3},       // cut short
        {"\xC3(", 0},             // bad continuation
        {"x\xF4\x90\x80\x80", 1}, // past U+10FFFF
        {"ok \xE2\x82\xAC", 3},   // the euro sign has no byte
        {"\xFF", 0},              // not a lead byte
    };
    for (const CASE& c : cases) {
        std::string bytes;
        // 99 lies beyond every text in the table, so a call that leaves the offset unwritten is
        // noticed.
        std::size_t at = 99;
        EXPECT_FALSE(utf8_to_cp437(c.text, bytes, &at)) << c.text;
        EXPECT_EQ(at, c.at) << c.text;
    }
}

TEST(Cp437, Utf8TakeLeavesTheTextOnFailure) {
    // The first two bytes of a three-byte sequence: the view must keep its size of 2 after the
    // refusal.
    std::string_view text = "\xE2\x82";
    char32_t c = 0;
    EXPECT_FALSE(utf8_take(text, c));
    EXPECT_EQ(text.size(), 2U);
    // A four-byte character followed by one more letter; success moves the view past exactly those
    // four bytes.
    text = "\xF0\x9F\x98\x80z";
    ASSERT_TRUE(utf8_take(text, c));
    EXPECT_EQ(c, char32_t{0x1F600});
    EXPECT_EQ(text, "z");
}

// Capitals fold to their small letters where the code page holds both;
// everything else stays.
TEST(Cp437, LowerFoldsTheCapitalsThatHaveASmallLetter) {
    const struct {
        unsigned char byte, lower;
    } cases[] = {
        {'A', 'a'},   {'Z', 'z'},   {'a', 'a'},   {'@', '@'},   {'[', '['},   {0x80, 0x87},
        {0x8E, 0x84}, {0x8F, 0x86}, {0x90, 0x82}, {0x92, 0x91}, {0x99, 0x94}, {0x9A, 0x81},
        {0xA5, 0xA4}, {0x82, 0x82}, {0xE1, 0xE1}, {0xE2, 0xE2}, {0xB3, 0xB3}, {0x00, 0x00},
    };
    int folded = 0;
    for (const auto& c : cases)
        EXPECT_EQ(int{platform::cp437_lower(c.byte)}, int{c.lower}) << std::hex << int{c.byte};
    // Counting over all bytes catches a fold that the table above does not list.
    for (int b = 0; b < 256; ++b)
        folded += platform::cp437_lower(static_cast<unsigned char>(b)) != b ? 1 : 0;
    EXPECT_EQ(folded, 26 + 8) << "A-Z and eight accented capitals";
}

} // namespace
