// The engine's cipher: its settings and construction keying, EncryptTextToHex
// and the token key built by put nono / put lulu.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "engine/EngineCipher.h"
#include "layers/DecimalText.h"
#include "kova_settings.h"
#include "platform/linux/IconvCodec.h"
#include "tests/unit/TestEngine.h"

namespace kova::test {
namespace {

class EngineCipherTest : public ::testing::Test {
protected:
    void SetUp() override { InstallPlatformCodec(); }
    TestEngine t;
    const std::string table = settings::kKeyTable;

    // The hex of `plain` under a fresh cipher keyed like the engine's.
    std::string ReferenceHex(const std::string& key, const std::string& plain) {
        CRijndael aes;
        KeyCipherWithText(aes, Text::Ascii(key), Text::Ascii(settings::kChainText));
        std::vector<std::uint8_t> out(plain.size());
        aes.Encrypt(reinterpret_cast<const std::uint8_t*>(plain.data()), out.data(), plain.size(), CRijndael::ECB);
        std::string hex;
        for (auto b : out) {
            static const char* digits = "0123456789ABCDEF";
            hex.push_back(digits[b >> 4]);
            hex.push_back(digits[b & 15]);
        }
        return hex;
    }

    std::string KeyOf(std::initializer_list<int> indexes) {
        std::string key;
        for (int i : indexes) key.push_back(table.at(static_cast<std::size_t>(i)));
        return key;
    }

    std::string CipherKey() { return t.engine.CipherKeyText.Utf8(); }
};

TEST_F(EngineCipherTest, SettingsHaveTheirForms) {
    const std::string bank = settings::kBankCode;
    ASSERT_EQ(bank.size(), 4u);
    for (char c : bank) EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(c))) << bank;
    ASSERT_EQ(table.size(), 1000u);
    for (char c : table) EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(c)));
    const std::string chain = settings::kChainText;
    ASSERT_EQ(chain.size(), 16u);
    for (char c : chain) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << chain;
}

TEST_F(EngineCipherTest, ConstructionSetsTheTextsAndKeysWithTheEmptyKey) {
    const CardEngine& e = t.engine;
    EXPECT_EQ(e.CipherKeyText, Text::Ascii(""));
    EXPECT_EQ(e.KeyTable, Text::Ascii(settings::kKeyTable));
    EXPECT_EQ(e.ChainText, Text::Ascii(settings::kChainText));
    EXPECT_TRUE(e.Cipher.IsKeyed());
    EXPECT_EQ(e.Cipher.KeyLength(), 16);
    EXPECT_EQ(e.Cipher.BlockSize(), 16);
    // The empty key text is completed with zero bytes.
    EXPECT_EQ(t.engine.EncryptTextToHex(Text::Ascii("ABCDEFGHIJKLMNOP")).Utf8(),
              ReferenceHex(std::string(16, '\0'), "ABCDEFGHIJKLMNOP"));
}

TEST_F(EngineCipherTest, KeyTextsAreCutOrCompletedToSixteenBytes) {
    const std::string plain = "0123456789012345";
    struct Case {
        std::string keyText, keyBytes;
    };
    const Case cases[] = {
        {"short", std::string("short") + std::string(11, '\0')},
        {"exactly16bytes!!", "exactly16bytes!!"},
        {"longer than sixteen bytes", "longer than sixt"},
    };
    for (const auto& c : cases) {
        KeyCipherWithText(t.engine.Cipher, Text::Ascii(c.keyText), t.engine.ChainText);
        EXPECT_EQ(t.engine.EncryptTextToHex(Text::Ascii(plain)).Utf8(), ReferenceHex(c.keyBytes, plain)) << c.keyText;
    }
}

TEST_F(EngineCipherTest, EncryptTextToHexFillsWithZeroDigitsToWholeBlocks) {
    const std::string key = "SessionKey123456";
    KeyCipherWithText(t.engine.Cipher, Text::Ascii(key), t.engine.ChainText);
    struct Case {
        const char* name;
        Text text;
        std::string encrypted;  // the bytes the cipher sees
    };
    const std::string s16 = "1234567890123456";
    const std::string s17 = s16 + "7";
    const std::string s32 = s16 + s16;
    const Case cases[] = {
        {"16 characters", Text::Ascii(s16), s16},
        {"17 characters", Text::Ascii(s17), s17 + std::string(15, '0')},
        {"32 characters", Text::Ascii(s32), s32},
        {"1 character", Text::Ascii("A"), "A" + std::string(15, '0')},
        // 7 Chinese characters are 14 bytes of code page 950.
        {"Chinese, counted in bytes", Text::FromUtf8("請在讀卡機插入"), Text::FromUtf8("請在讀卡機插入").Ansi() + "00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Text hex = t.engine.EncryptTextToHex(c.text);
        ASSERT_FALSE(hex.IsNull());
        EXPECT_EQ(hex.Length(), 2 * c.encrypted.size());
        EXPECT_EQ(hex.Utf8(), ReferenceHex(key, c.encrypted));
    }
}

TEST_F(EngineCipherTest, EncryptTextToHexOfNothingIsEmptyAndOverTheWorkAreaIsRefused) {
    EXPECT_EQ(t.engine.EncryptTextToHex(Text::Ascii("")), Text::Ascii(""));
    EXPECT_EQ(t.engine.EncryptTextToHex(Text::Null()), Text::Ascii(""));

    const Text full = Text::Ascii(std::string(kTextWorkAreaBytes, 'x'));
    EXPECT_EQ(t.engine.EncryptTextToHex(full).Length(), 2 * kTextWorkAreaBytes);
    EXPECT_TRUE(t.engine.EncryptTextToHex(Text::Ascii(std::string(kTextWorkAreaBytes + 1, 'x'))).IsNull());
    // 5121 Chinese characters fit 10240 characters but not 10240 bytes.
    std::string chinese;
    for (int i = 0; i < 5121; ++i) chinese += "中";
    EXPECT_TRUE(t.engine.EncryptTextToHex(Text::FromUtf8(chinese)).IsNull());
}

TEST_F(EngineCipherTest, CipherRefusalBecomesANullResultNotAnException) {
    t.engine.Cipher = CRijndael();  // never keyed
    Text hex;
    EXPECT_NO_THROW(hex = t.engine.EncryptTextToHex(Text::Ascii("1234567890123456")));
    EXPECT_TRUE(hex.IsNull());
}

// ---- put nono / put lulu ----

TEST_F(EngineCipherTest, NonoPicksSixteenTableLettersByThreeDigitGroups) {
    struct Case {
        const char* name;
        std::string text;
        std::string key;
    };
    const Case cases[] = {
        // Even positions of the two 24-character halves exchanged, the
        // groups read 001, 002, ..., 016.
        {"groups after the exchange", "009012001014003016005018001000013002015004017006",
         KeyOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})},
        {"halves of 0 and 9", std::string(24, '0') + std::string(24, '9'),
         KeyOf({909, 90, 909, 90, 909, 90, 909, 90, 90, 909, 90, 909, 90, 909, 90, 909})},
        // Groups " 12" "+07" "4x5" "x45" " -0" "  9" "999" "000" "123" "5 6"
        // "+ 1" "\t42" "0 0" "007" "070" "700" read like strtol.
        {"blanks, signs and stops", "113+ 7+x1x450-0 09090000 225064 5\t42  00 7979700",
         KeyOf({12, 7, 4, 0, 0, 9, 999, 0, 123, 5, 0, 42, 0, 7, 70, 700})},
        // A short text: the positions past its end are zero bytes, which end
        // a group; only group 8 ("1", 0, "3") reads a digit.
        {"short text", "123", KeyOf({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0})},
        {"empty text", "", std::string(16, table[0])},
        {"only the first 48 characters count", std::string(24, '0') + std::string(24, '9') + "123456789",
         KeyOf({909, 90, 909, 90, 909, 90, 909, 90, 90, 909, 90, 909, 90, 909, 90, 909})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* member : {"nono", "lulu"}) {
            t.engine.CipherKeyText = Text::Ascii("before");
            t.Put(member, Text::Ascii(c.text));
            EXPECT_EQ(CipherKey(), c.key) << member;
        }
    }
}

TEST_F(EngineCipherTest, NonoNullTextIsTheEmptyText) {
    t.Put("lulu", Text::Null());
    EXPECT_EQ(CipherKey(), std::string(16, table[0]));
}

TEST_F(EngineCipherTest, NonoIgnoresLongTextsAndIndexesOutsideTheTable) {
    const std::string good = std::string(24, '0') + std::string(24, '9');
    struct Case {
        const char* name;
        Text text;
        bool used;
    };
    const Case cases[] = {
        {"200 bytes", Text::Ascii(good + std::string(152, ' ')), true},
        {"201 bytes", Text::Ascii(good + std::string(153, ' ')), false},
        // 100 Chinese characters are 200 bytes; 101 are 202 bytes.
        {"200 bytes of Chinese", Text::FromUtf8([] { std::string s; for (int i = 0; i < 100; ++i) s += "中"; return s; }()), true},
        {"202 bytes of Chinese", Text::FromUtf8([] { std::string s; for (int i = 0; i < 101; ++i) s += "中"; return s; }()), false},
        // Group 5 reads -1: an index before the table.
        {"negative index", Text::Ascii("001001001001001-01001001001001001001001001001001"), false},
        {"minus zero is zero", Text::Ascii("001001001001001-00001001001001001001001001001001"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* member : {"nono", "lulu"}) {
            t.engine.CipherKeyText = Text::Ascii("earlier key text");
            t.Put(member, c.text);
            if (c.used)
                EXPECT_EQ(CipherKey().size(), 16u) << member;
            else
                EXPECT_EQ(CipherKey(), "earlier key text") << member;
        }
    }
}

// ---- the strtol-like reading shared with put Amount ----

TEST(DecimalTextTest, ReadsLikeStrtolInBaseTen) {
    struct Case {
        std::string text;
        std::int32_t value;
    };
    const Case cases[] = {
        {"", 0},
        {"1000", 1000},
        {"  \t\n\v\f\r42x", 42},
        {"+7", 7},
        {"-15", -15},
        {"12.5", 12},
        {"abc", 0},
        {"- 1", 0},
        {"+-1", 0},
        {std::string("4\0" "5", 3), 4},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"99999999999999999999999", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-2147483649", -2147483647 - 1},
        {"0000000000000000000000012", 12},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadDecimal(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace kova::test
