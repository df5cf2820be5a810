/*
 * Checks the engine's UTF-8 helpers against tables of byte strings: measuring one sequence,
 * encoding and decoding, converting to UTF-16 and cutting to a byte limit. Expected values are
 * spelled out as bytes, so an encoder and a decoder with the same mistake can't hide it from each
 * other.
 */
#include "engine/core/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8, StrictSequencesAreMeasuredAndBrokenOnesPointAtTheirBadByte) {
    struct Case {
        std::string bytes;
        std::size_t length;  // 0: refused
        // An offset from the start of the string. For a sequence cut short it equals the size, one
        // past the last byte.
        std::size_t bad_at;  // for refused ones
    };
    const Case cases[] = {
        {"\xC3\xA9", 2, 0},           // é
        {"\xE2\x82\xAC", 3, 0},       // €
        {"\xF0\x9F\x90\x91", 4, 0},   // a sheep, beyond the basic plane
        {"\xF4\x8F\xBF\xBF", 4, 0},   // U+10FFFF, the last code point
        {"\xC0\xAF", 0, 0},           // overlong two-byte form
        {"\xE0\x80\xAF", 0, 1},       // overlong three-byte form
        {"\xED\xA0\x80", 0, 1},       // a surrogate
        {"\xF4\x90\x80\x80", 0, 1},   // beyond U+10FFFF
        {"\xE2\x82", 0, 2},           // cut short
        {"\xE2\x28\xA1", 0, 1},       // a continuation byte missing
        {"\x80", 0, 0},               // a lone continuation byte
        {"\xFF", 0, 0},
    };
    for (const Case& c : cases) {
        const char* bad = nullptr;
        const char* begin = c.bytes.data();
        const std::size_t n = engine::utf8_sequence_length(begin, begin + c.bytes.size(), &bad);
        EXPECT_EQ(n, c.length) << testing::PrintToString(c.bytes);
        if (c.length == 0) {
            ASSERT_NE(bad, nullptr);
            EXPECT_EQ(static_cast<std::size_t>(bad - begin), c.bad_at) << testing::PrintToString(c.bytes);
        }
    }
}

TEST(Utf8, EncodesWhatItDecodesInEightAndSixteenBits) {
    const std::u32string points = {U'a', U'é', U'€', U'\U0001F411', U'\U0010FFFF'};
    std::string bytes;
    for (char32_t c : points) engine::append_utf8(bytes, c);
    EXPECT_EQ(bytes, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x90\x91\xF4\x8F\xBF\xBF");
    EXPECT_EQ(engine::decode_utf8(bytes), points);
    // Code points above U+FFFF become surrogate pairs: 0x1F411 - 0x10000 is 0xF411, whose upper
    // bits 0x3D give 0xD83D and whose lower ten bits 0x11 give 0xDC11.
    EXPECT_EQ(engine::utf16_from_utf8(bytes), (std::u16string{u'a', u'é', u'€', 0xD83D, 0xDC11, 0xDBFF, 0xDFFF}));
    // The literal is split because a hex escape would otherwise take the a as another digit.
    EXPECT_EQ(engine::utf16_from_utf8("\xFF" "a"), (std::u16string{0xFFFD, u'a'})) << "malformed bytes";
}

TEST(Utf8, CutsBeforeAWholeCharacter) {
    struct Case {
        std::string text;
        std::size_t max_bytes;
        std::string expected;
    };
    // A limit of 3 falls inside the second é, so only the first one's 2 bytes remain.
    const Case cases[] = {
        {"abc", 5, "abc"},
        {"abc", 2, "ab"},
        {"a\xE2\x82\xAC", 2, "a"},  // inside the euro sign
        {"a\xE2\x82\xAC", 4, "a\xE2\x82\xAC"},
        {"\xC3\xA9\xC3\xA9", 3, "\xC3\xA9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::utf8_cut(c.text, c.max_bytes), c.expected) << c.text << " to " << c.max_bytes;
}

}  // namespace
