#include "hosts/kova-host/DukText.h"

#include <gtest/gtest.h>

#include "layers/Text.h"
#include "platform/linux/IconvCodec.h"

namespace kova::host {
namespace {

TEST(DukText, EveryUtf16UnitCrossesUnchanged) {
    const std::u16string cases[] = {u"", u"ASCII", u"\u8b80\u5361\u6a5f", u"\U0001F600", u"\xD800", u"a\xDC00z",
                                    std::u16string(u"nul\0inside", 10)};
    for (const auto& wide : cases) EXPECT_EQ(FromEngineText(ToEngineText(wide)), wide);
}

TEST(DukText, FourByteSequencesBecomeSurrogatePairs) {
    EXPECT_EQ(FromEngineText("\xF0\x9F\x98\x80"), u"\U0001F600");
}

TEST(DukText, BytesThatSpellNothingBecomeReplacementCharacters) {
    EXPECT_EQ(FromEngineText("a\xFF\xC3z"), u"a\uFFFD\uFFFDz");
    EXPECT_EQ(FromEngineText("\xE8\xAE"), u"\uFFFD\uFFFD");
}

TEST(DukText, ScriptFilesInTheirEncodings) {
    InstallPlatformCodec();
    const std::u16string chinese = u"var s = \"\u8b80\u5361\u6a5f\";";
    EXPECT_EQ(ScriptFileText(Utf16ToUtf8(chinese)), chinese);
    EXPECT_EQ(ScriptFileText("\xEF\xBB\xBF" + Utf16ToUtf8(chinese)), chinese);
    EXPECT_EQ(ScriptFileText(Text::Wide(chinese).Ansi()), chinese);  // Big5
    std::string utf16le = "\xFF\xFE";
    for (char16_t c : chinese) utf16le += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    EXPECT_EQ(ScriptFileText(utf16le), chinese);
    SetAnsiCodec(nullptr);
}

TEST(DukText, Utf8Validity) {
    EXPECT_TRUE(IsValidUtf8("plain \xE8\xAE\x80"));
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // a surrogate is no UTF-8
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));      // overlong
    EXPECT_FALSE(IsValidUtf8("\xBD\x54"));      // Big5
}

}  // namespace
}  // namespace kova::host
