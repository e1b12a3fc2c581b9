// The put members of the transaction inputs, through the scriptable surface:
// every setter at its limit, one byte over it, with a null text and with
// Chinese text counted in bytes of code page 950; then the formatting of
// Amount, ID and CTelNo.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "kova_settings.h"
#include "platform/linux/IconvCodec.h"
#include "tests/unit/TestEngine.h"

namespace kova::test {
namespace {

constexpr std::size_t kNoLimit = 0;

// What a formatting setter stores for each probe of the limit test, written
// out from the bank's rules (`nullptr` in a row: the text is stored as given,
// a null text as null).
struct Formatted {
    std::string sevensAtLimit;   // "7" limit times
    std::string eightsOverLimit;  // "8" limit + 1 times: dropped, it would store this
    std::string null;
    std::string chineseAtLimit;  // "中" limit / 2 times
    std::string chineseOver;     // "中" limit / 2 + 1 times: dropped, it would store this
};

struct SetterRow {
    const char* member;
    std::size_t limit;  // bytes of the ANSI form; kNoLimit: any length
    const Formatted* stores;
    Text (*field)(TestEngine&);
};

std::string Repeated(const char* utf8, std::size_t count) {
    std::string s;
    for (std::size_t i = 0; i < count; ++i) s += utf8;
    return s;
}

// Amount: twelve positions of whole units (a shorter text is "0"-filled in
// front; these all have 12 bytes or more), then "00".
const Formatted kAmount{Repeated("7", 50) + "00", Repeated("8", 51) + "00", "00000000000000", Repeated("中", 25) + "00",
                        Repeated("中", 26) + "00"};
// ID: 16 bytes, cut on a whole character and blank-filled.
const Formatted kId{"7777777777777777", "8888888888888888", "                ", "中中中中中中中中",
                    "中中中中中中中中"};
// CTelNo: the same in 10 bytes.
const Formatted kCTelNo{"7777777777", "8888888888", "          ", "中中中中中", "中中中中中"};
// nono / lulu: 16 letters of the key table; a text of one digit d
// throughout reads every group as ddd, a null or Chinese text as 0.
const Formatted kTokenKey{std::string(16, settings::kKeyTable[777]), std::string(16, settings::kKeyTable[888]),
                          std::string(16, settings::kKeyTable[0]), std::string(16, settings::kKeyTable[0]),
                          std::string(16, settings::kKeyTable[0])};

template <auto Member>
Text Field(TestEngine& t) {
    return t.engine.*Member;
}
template <std::size_t Slot>
Text AAccountNo(TestEngine& t) {
    return t.engine.aAccountNo[Slot];
}
template <std::size_t Slot>
Text AAuthInAccountNo(TestEngine& t) {
    return t.engine.aAuthInAccountNo[Slot];
}
Text SessionKey(TestEngine& t) { return t.process.SessionKey; }

const SetterRow kSetters[] = {
    {"SessionKey", 50, nullptr, &SessionKey},
    {"PCode", 50, nullptr, &Field<&CardEngine::PCode>},
    {"FdId", 50, nullptr, &Field<&CardEngine::FdId>},
    {"FdChkCode", 50, nullptr, &Field<&CardEngine::FdChkCode>},
    {"AccountNo", 50, nullptr, &Field<&CardEngine::AccountNo>},
    {"InBankNo", 50, nullptr, &Field<&CardEngine::InBankNo>},
    {"InAccountNo", 50, nullptr, &Field<&CardEngine::InAccountNo>},
    {"ServerDateTime", 50, nullptr, &Field<&CardEngine::ServerDateTime>},
    {"Amount", 50, &kAmount, &Field<&CardEngine::Amount>},
    {"FeeType", 50, nullptr, &Field<&CardEngine::FeeType>},
    {"FeeName", kNoLimit, nullptr, &Field<&CardEngine::FeeName>},
    {"MerchantId", 50, nullptr, &Field<&CardEngine::MerchantId>},
    {"AgentBankNo", 50, nullptr, &Field<&CardEngine::AgentBankNo>},
    {"Kind", 50, nullptr, &Field<&CardEngine::Kind>},
    {"AccountName", 50, nullptr, &Field<&CardEngine::AccountName>},
    {"IdNo", 100, nullptr, &Field<&CardEngine::IdNo>},
    {"ID", 50, &kId, &Field<&CardEngine::ID>},
    {"CTelNo", 50, &kCTelNo, &Field<&CardEngine::CTelNo>},
    {"nono", 200, &kTokenKey, &Field<&CardEngine::CipherKeyText>},
    {"lulu", 200, &kTokenKey, &Field<&CardEngine::CipherKeyText>},
    {"aPIN", 50, nullptr, &Field<&CardEngine::aPIN>},
    {"Key", 50, nullptr, &Field<&CardEngine::Key>},
    {"aSetData", 50, nullptr, &Field<&CardEngine::aSetData>},
    {"aAccountNo0", 50, nullptr, &AAccountNo<0>},
    {"aAccountNo1", 50, nullptr, &AAccountNo<1>},
    {"aAccountNo2", 50, nullptr, &AAccountNo<2>},
    {"aAccountNo3", 50, nullptr, &AAccountNo<3>},
    {"aAccountNo4", kNoLimit, nullptr, &AAccountNo<4>},
    {"aAccountNo5", 50, nullptr, &AAccountNo<5>},
    {"aAccountNo6", 50, nullptr, &AAccountNo<6>},
    {"aAccountNo7", 50, nullptr, &AAccountNo<7>},
    {"aAuthInAccountNo0", 50, nullptr, &AAuthInAccountNo<0>},
    {"aAuthInAccountNo1", 50, nullptr, &AAuthInAccountNo<1>},
    {"aAuthInAccountNo2", 50, nullptr, &AAuthInAccountNo<2>},
    {"aAuthInAccountNo3", 50, nullptr, &AAuthInAccountNo<3>},
    {"aAuthInAccountNo4", 50, nullptr, &AAuthInAccountNo<4>},
    {"aAuthInAccountNo5", 50, nullptr, &AAuthInAccountNo<5>},
    {"aAuthInAccountNo6", 50, nullptr, &AAuthInAccountNo<6>},
    {"aAuthInAccountNo7", 50, nullptr, &AAuthInAccountNo<7>},
};

// The texts the probes put.
const char* const kSeven = "7";
const char* const kEight = "8";
const char* const kChinese = "中";  // 2 bytes in code page 950

// What `row` stores for the probe `given` (null: a null text) and, for a
// formatting setter, the value written out for it.
Text Expected(const SetterRow& row, const char* given, std::size_t count, const std::string Formatted::*value) {
    if (row.stores) return Text::FromUtf8((*row.stores).*value);
    return given ? Text::FromUtf8(Repeated(given, count)) : Text::Null();
}

class InputSettersTest : public ::testing::Test {
protected:
    void SetUp() override { InstallPlatformCodec(); }
};

TEST_F(InputSettersTest, EverySetterKeepsToItsByteLimit) {
    for (const auto& row : kSetters) {
        SCOPED_TRACE(row.member);
        TestEngine t;
        const std::size_t limit = row.limit == kNoLimit ? 300 : row.limit;
        auto put = [&](const char* given, std::size_t count) {
            t.Put(row.member, given ? Text::FromUtf8(Repeated(given, count)) : Text::Null());
        };

        // At the limit: stored.
        put(kSeven, limit);
        EXPECT_EQ(row.field(t), Expected(row, kSeven, limit, &Formatted::sevensAtLimit)) << "at the limit";

        // One byte over: dropped, the field keeps its value.
        const Text before = row.field(t);
        const Text wouldBe = Expected(row, kEight, limit + 1, &Formatted::eightsOverLimit);
        put(kEight, limit + 1);
        if (row.limit == kNoLimit) {
            EXPECT_EQ(row.field(t), wouldBe) << "any length is stored";
        } else {
            ASSERT_NE(wouldBe, before) << "the over-long text must differ from the kept one";
            EXPECT_EQ(row.field(t), before) << "one byte over the limit";
        }

        // Null: accepted as the empty text.
        put(nullptr, 0);
        EXPECT_EQ(row.field(t), Expected(row, nullptr, 0, &Formatted::null)) << "null";

        // Chinese counts two bytes a character: limit / 2 characters fit,
        // one more does not, though it has fewer characters than the limit.
        put(kChinese, limit / 2);
        EXPECT_EQ(row.field(t), Expected(row, kChinese, limit / 2, &Formatted::chineseAtLimit)) << "Chinese at the limit";
        put(kSeven, limit);
        const Text kept = row.field(t);
        const Text chineseWouldBe = Expected(row, kChinese, limit / 2 + 1, &Formatted::chineseOver);
        put(kChinese, limit / 2 + 1);
        if (row.limit == kNoLimit) {
            EXPECT_EQ(row.field(t), chineseWouldBe) << "any length is stored";
        } else {
            ASSERT_NE(chineseWouldBe, kept);
            EXPECT_EQ(row.field(t), kept) << "Chinese one character over";
        }
    }
}

TEST_F(InputSettersTest, AmountIsRightAlignedInTwelveZerosThenHundredths) {
    struct Case {
        Text given;
        const char* amount;
        std::int32_t value;
    };
    const Case cases[] = {
        {Text::Ascii("1000"), "00000000100000", 1000},
        {Text::Ascii(""), "00000000000000", 0},
        {Text::Null(), "00000000000000", 0},
        {Text::Ascii("12.5"), "0000000012.500", 12},
        {Text::Ascii("-5"), "0000000000-500", -5},
        {Text::Ascii(" 42"), "000000000 4200", 42},
        {Text::Ascii("abc"), "000000000abc00", 0},
        {Text::Ascii("999999999999"), "99999999999900", INT_MAX},
        {Text::Ascii("1234567890123"), "123456789012300", INT_MAX},  // 15 characters: every transaction refuses it
        {Text::FromUtf8("一百"), "00000000一百00", 0},                 // 4 bytes fill 4 positions
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.Utf8());
        TestEngine t;
        t.Put("Amount", c.given);
        EXPECT_EQ(t.engine.Amount.Utf8(), c.amount);
        EXPECT_EQ(t.engine.AmountValue, c.value);
    }
}

TEST_F(InputSettersTest, IdAndCTelNoAreBlankFilledAndCutOnBytes) {
    struct Case {
        const char* member;
        const char* given;
        const char* stored;
    };
    const Case cases[] = {
        {"ID", "A123456789", "A123456789      "},
        {"ID", "12345678901234567890", "1234567890123456"},
        {"ID", "", "                "},
        {"ID", "王小明", "王小明          "},  // 6 bytes, 10 blanks
        // Byte 16 would be the first half of 中: it is left out and blank-filled.
        {"ID", "123456789012345中", "123456789012345 "},
        {"CTelNo", "0223456789012", "0223456789"},
        {"CTelNo", "", "          "},
        {"CTelNo", "02-2345", "02-2345   "},
        {"CTelNo", "123456789中", "123456789 "},
        {"CTelNo", "電話12345678", "電話123456"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + c.given);
        TestEngine t;
        t.Put(c.member, T(c.given));
        const Text& stored = std::string(c.member) == "ID" ? t.engine.ID : t.engine.CTelNo;
        EXPECT_EQ(stored.Utf8(), c.stored);
        EXPECT_EQ(stored.AnsiLength(), std::string(c.member) == "ID" ? 16u : 10u);
    }
}

TEST_F(InputSettersTest, DroppedTextLeavesTheEarlierValueInForce) {
    TestEngine t;
    t.Put("PCode", T("2521"));
    t.Put("PCode", Text::Ascii(std::string(51, '1')));
    EXPECT_EQ(t.engine.PCode.Utf8(), "2521");

    const std::string token(32, 'A');
    t.Put("SessionKey", Text::Ascii(token));
    t.Put("SessionKey", Text::Ascii(std::string(51, 'B')));
    EXPECT_EQ(t.process.SessionKey.Utf8(), token);

    t.Put("Amount", T("1000"));
    t.Put("Amount", Text::Ascii(std::string(51, '9')));
    EXPECT_EQ(t.engine.Amount.Utf8(), "00000000100000");
    EXPECT_EQ(t.engine.AmountValue, 1000);
}

}  // namespace
}  // namespace kova::test
