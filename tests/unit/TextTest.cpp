#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "layers/Text.h"
#include "platform/linux/IconvCodec.h"

namespace kova {
namespace {

class TextTest : public ::testing::Test {
protected:
    void SetUp() override { InstallPlatformCodec(); }
};

TEST_F(TextTest, NullIsDistinctFromEmpty) {
    EXPECT_TRUE(Text().IsNull());
    EXPECT_FALSE(Text::Ascii("").IsNull());
    EXPECT_FALSE(Text() == Text::Ascii(""));
    EXPECT_EQ(Text().Ansi(), "");
}

TEST_F(TextTest, ChineseIsTwoBytesInCodePage950) {
    const Text t = Text::FromUtf8("請在A");
    EXPECT_EQ(t.Length(), 3u);
    EXPECT_EQ(t.AnsiLength(), 5u);
    EXPECT_EQ(t.Ansi(), std::string("\xBD\xD0\xA6\x62" "A"));
    EXPECT_EQ(Text::FromAnsi(t.Ansi()).Utf8(), "請在A");
}

TEST_F(TextTest, InvalidInputBecomesQuestionMarks) {
    // An unpaired surrogate and a character outside code page 950.
    const Text t = Text::Wide(std::u16string{u'A', char16_t(0xD800), u'B', u'\u00E9'});
    EXPECT_EQ(t.Ansi(), "A?B?");
    // A lead byte without its trail byte, and a byte 950 does not define.
    EXPECT_EQ(Text::FromAnsi(std::string("\xA4", 1)).Utf8(), "?");
    EXPECT_EQ(Text::FromAnsi(std::string("x\xFFy", 3)).Utf8(), "x?y");
}

// The codec keeps its iconv descriptors for the process: a conversion that
// stopped inside a character leaves nothing for the next one, and threads
// converting at once each get their own text.
TEST_F(TextTest, EveryConversionStartsAfreshOnTheKeptCodec) {
    const IconvCodec codec("CP950");
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(codec.FromAnsi(std::string("\xA4", 1)), u"?");
        EXPECT_EQ(codec.FromAnsi(std::string("\xA4\x40" "A", 3)), u"\u4E00A");
        EXPECT_EQ(codec.ToAnsi(u"A\xD800"), "A?");
        EXPECT_EQ(codec.ToAnsi(u"\u8ACB\u5728"), std::string("\xBD\xD0\xA6\x62"));
        EXPECT_EQ(codec.AnsiLength(u"\u8ACB\u5728A"), 5u);
    }
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i)
                if (codec.FromAnsi(codec.ToAnsi(u"\u8ACB\u5728A")) != u"\u8ACB\u5728A") ++wrong;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Written in place, a text holds what a new one would: from null, over a
// different value (its 8-bit form made before must not survive), over the
// same value, and a text longer than the in-place conversion takes.
TEST_F(TextTest, AssignedInPlaceEqualsAFreshText) {
    const std::string chinese("\xA5\x78\xC6\x57" "AB", 6);  // 台灣AB in code page 950
    const std::string longText = std::string(300, 'x') + "\xA5\x78";
    const struct {
        std::string before;  // "" with null: a null text
        bool null;
        std::string ansi;
    } kCases[] = {{"", true, chinese}, {"1111222233334444", false, chinese}, {chinese, false, chinese},
                  {"12", false, longText}, {longText, false, "x\xFFy"}, {"9", false, ""}};
    for (const auto& c : kCases) {
        Text t = c.null ? Text() : Text::FromAnsi(c.before);
        (void)t.Ansi();  // the 8-bit form made and kept
        t.AssignAnsi(c.ansi);
        const Text fresh = Text::FromAnsi(c.ansi);
        EXPECT_TRUE(t == fresh) << c.ansi;
        EXPECT_EQ(t.Ansi(), fresh.Ansi()) << c.ansi;
    }
    for (const char* ascii : {"", "9000", "0102030405060708090A0B0C0D0E0F10"}) {
        Text t = Text::Ascii("6A82");
        (void)t.Ansi();
        t.AssignAscii(ascii);
        EXPECT_TRUE(t == Text::Ascii(ascii)) << ascii;
        EXPECT_EQ(t.Ansi(), ascii);
        Text null;
        null.AssignAscii(ascii);
        EXPECT_FALSE(null.IsNull());
        EXPECT_EQ(null.Ansi(), ascii);
    }
}

// Converting into the caller's buffer gives the allocating conversion's
// units, and says so when they do not fit.
TEST_F(TextTest, ConversionIntoABufferKnowsWhenItDoesNotFit) {
    const IconvCodec codec("CP950");
    std::array<char16_t, 3> units{};
    EXPECT_EQ(codec.FromAnsi(std::string("\xA4\x40" "A\xFF", 4), units), 3u);
    EXPECT_EQ(std::u16string(units.data(), 3), u"\u4E00A?");
    EXPECT_EQ(codec.FromAnsi("ABCD", units), AnsiCodec::kDoesNotFit);
}

TEST_F(TextTest, EightBitFormEndsAtTheFirstNul) {
    const Text t = Text::Wide(std::u16string{u'1', u'\0', u'2'});
    EXPECT_EQ(t.Length(), 3u);
    EXPECT_EQ(t.Ansi(), "1");
}

TEST_F(TextTest, Utf8RoundTripsAstralCharacters) {
    const std::string s = "a\xF0\x9F\x98\x80z";
    EXPECT_EQ(Text::FromUtf8(s).Length(), 4u);
    EXPECT_EQ(Text::FromUtf8(s).Utf8(), s);
    EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xDC00)}), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace kova
