#include <gtest/gtest.h>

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
