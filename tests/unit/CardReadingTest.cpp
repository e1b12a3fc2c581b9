#include <gtest/gtest.h>

#include "card/wire/RecordFields.h"
#include "engine/ResultCodes.h"
#include "platform/linux/IconvCodec.h"
#include "tests/unit/CardFixture.h"

namespace kova::test {
namespace {

const std::string kZeros16 = "0000000000000000";

Bytes Spaces(std::size_t n) { return Bytes(n, ' '); }
Bytes ZeroBytes(std::size_t n) { return Bytes(n, 0); }

// EF 1001 of a card with the given account fields in records 3 to 10
// (an empty Bytes: the record answers 90 00 with no data).
std::map<int, Bytes> BasicData(std::map<int, Bytes> accounts) {
    std::map<int, Bytes> records{
        {1, Record({Chars("00812345")})},
        {2, Record({Chars("REMARK"), ZeroBytes(24)})},
    };
    for (int r = 3; r <= 10; ++r) records[r] = Record({Spaces(16)});
    for (auto& [r, field] : accounts) records[r] = Record({field});
    return records;
}

class ReadBasicDataTest : public ::testing::Test, public CardFixture {
protected:
    void SetUp() override { InstallPlatformCodec(); }
    std::vector<std::string> Slots() {
        std::vector<std::string> out;
        for (const auto& s : engine().AccountNoSlot) out.push_back(s.Utf8());
        return out;
    }
};

TEST_F(ReadBasicDataTest, AccountsInRecordsThreeAndFiveStayInTheirSlots) {
    card->files["1001"] = BasicData({{3, Chars("1111222233334444")}, {5, Chars("5555666677778888")}});
    ASSERT_EQ(t.Call("ReadBasicData", MemberKind::Method), Value(0));
    EXPECT_EQ(Slots(), (std::vector<std::string>{"1111222233334444", kZeros16, "5555666677778888", kZeros16, kZeros16,
                                                 kZeros16, kZeros16, kZeros16}));
    EXPECT_EQ(t.Get("AccountCount"), Value(2));
    EXPECT_EQ(t.GetText("MasterAccountNo"), "1111222233334444");
    EXPECT_EQ(t.GetText("IssuerBankNo"), "00812345");
    EXPECT_EQ(t.GetText("CardRemark"), "52454D41524B" + std::string(48, '0'));
    EXPECT_EQ(t.GetText("CardNo"), "0102030405060708090A0B0C0D0E0F10");
    EXPECT_EQ(t.ErrorInfo(), "Command successful. (0)");
    EXPECT_EQ(card->SeenHex(),
              (std::vector<std::string>{"00A40200021001", "00B2010400", "00B2020400", "00B2030400", "00B2040400",
                                        "00B2050400", "00B2060400", "00B2070400", "00B2080400", "00B2090400",
                                        "00B20A0400", "00B0000010"}));
}

TEST_F(ReadBasicDataTest, SixteenSpacesInRecordThreeKeepTheMasterAccount) {
    card->files["1001"] = BasicData({{3, Chars("1111222233334444")}});
    ASSERT_EQ(engine().ReadBasicData(), 0);
    card->files["1001"] = BasicData({{4, Chars("9999000011112222")}});
    ASSERT_EQ(engine().ReadBasicData(), 0);
    EXPECT_EQ(Slots()[0], kZeros16);
    EXPECT_EQ(Slots()[1], "9999000011112222");
    EXPECT_EQ(t.GetText("MasterAccountNo"), "1111222233334444");
    EXPECT_EQ(t.Get("AccountCount"), Value(1));
}

TEST_F(ReadBasicDataTest, ZeroCharactersAndSpacesTogetherArePresent) {
    card->files["1001"] = BasicData({{3, Concat({Chars("00000000"), Spaces(8)})}});
    ASSERT_EQ(engine().ReadBasicData(), 0);
    EXPECT_EQ(Slots()[0], "00000000        ");
    EXPECT_EQ(t.Get("AccountCount"), Value(1));
}

TEST_F(ReadBasicDataTest, ThirtyZeroRemarkBytesGiveSixtyZeroDigits) {
    card->files["1001"] = BasicData({});
    card->files["1001"][2] = Record({ZeroBytes(30)});
    ASSERT_EQ(engine().ReadBasicData(), 0);
    EXPECT_EQ(t.GetText("CardRemark"), std::string(60, '0'));
}

TEST_F(ReadBasicDataTest, FailingRecordSixKeepsWhatWasReadAndTheCount) {
    card->files["1001"] = BasicData({{3, Chars("1111222233334444")}});
    ASSERT_EQ(engine().ReadBasicData(), 0);
    ASSERT_EQ(t.Get("AccountCount"), Value(1));
    card->files["1001"] = BasicData({{3, Chars("AAAA222233334444")},
                                     {4, Chars("BBBB222233334444")},
                                     {5, Chars("CCCC222233334444")},
                                     {7, Chars("DDDD222233334444")}});
    card->AnswerTo("00B20604", "6A83");
    card->seen.clear();
    EXPECT_EQ(t.Call("ReadBasicData", MemberKind::Method), Value(0x6A83));
    EXPECT_EQ(t.ErrorInfo(), "Other Error! (6a83)");
    EXPECT_EQ(Slots(), (std::vector<std::string>{"AAAA222233334444", "BBBB222233334444", "CCCC222233334444", kZeros16,
                                                 kZeros16, kZeros16, kZeros16, kZeros16}));
    EXPECT_EQ(t.Get("AccountCount"), Value(1));
    EXPECT_EQ(card->seen.size(), 7u);  // select, records 1 to 6; nothing after the failure
}

TEST_F(ReadBasicDataTest, TwiceInARowGivesTheSameAndClearsAccountsThatWentAway) {
    card->files["1001"] = BasicData({{3, Chars("1111222233334444")}, {10, Chars("7777666655554444")}});
    ASSERT_EQ(engine().ReadBasicData(), 0);
    const auto first = Slots();
    ASSERT_EQ(engine().ReadBasicData(), 0);
    EXPECT_EQ(Slots(), first);
    EXPECT_EQ(t.Get("AccountCount"), Value(2));
    card->files["1001"][10] = Record({Spaces(16)});
    ASSERT_EQ(engine().ReadBasicData(), 0);
    EXPECT_EQ(Slots()[7], kZeros16);
    EXPECT_EQ(t.Get("AccountCount"), Value(1));
}

TEST_F(ReadBasicDataTest, RecordWithoutDataLeavesItsFieldAndIsNotAnError) {
    card->files["1001"] = BasicData({{3, Chars("1111222233334444")}});
    ASSERT_EQ(engine().ReadBasicData(), 0);
    card->files["1001"][1] = {};
    card->files["1001"][2] = {};
    card->files["1001"][3] = {};
    card->cardNumber = {};
    ASSERT_EQ(engine().ReadBasicData(), 0);
    EXPECT_EQ(t.GetText("IssuerBankNo"), "00812345");
    EXPECT_EQ(t.GetText("CardRemark"), "52454D41524B" + std::string(48, '0'));
    EXPECT_EQ(Slots()[0], kZeros16);
    EXPECT_EQ(t.GetText("MasterAccountNo"), "1111222233334444");
    EXPECT_EQ(t.Get("AccountCount"), Value(0));
    EXPECT_EQ(t.GetText("CardNo"), "0102030405060708090A0B0C0D0E0F10");
}

// A record shorter than its layout reads as if zero bytes followed: texts end
// where the data end, hex fields keep their width.
TEST_F(ReadBasicDataTest, ShortRecordsReadAsIfZeroBytesFollowed) {
    // Each short record follows a longer response whose bytes stay behind it
    // in the receive buffer; none of them may show.
    card->files["1001"] = BasicData({{3, Chars("1111222233334444")}});
    card->files["1001"][1] = Record({Chars("951")});
    card->files["1001"][2] = Record({FromHex("ABCD")});
    card->files["1001"][4] = Record({Chars("12")});
    card->files["1001"][5] = {0x01};  // one data byte: the account field is all padding
    card->files["1001"][6] = Record({Chars("0000")});  // '0' characters, then padding zero bytes
    card->cardNumber = FromHex("CAFE");
    ASSERT_EQ(engine().ReadBasicData(), 0);
    EXPECT_EQ(t.GetText("IssuerBankNo"), "951");
    EXPECT_EQ(t.GetText("CardRemark"), "ABCD" + std::string(56, '0'));
    EXPECT_EQ(Slots()[1], "12");
    EXPECT_EQ(Slots()[2], kZeros16);
    EXPECT_EQ(Slots()[3], "0000");
    EXPECT_EQ(t.GetText("CardNo"), "CAFE" + std::string(28, '0'));
    EXPECT_EQ(t.Get("AccountCount"), Value(3));
}

TEST_F(ReadBasicDataTest, FieldsAreCodePageTextEndingAtTheFirstZeroByte) {
    // "台灣" in code page 950, then a zero byte and bytes after it.
    card->files["1001"] = BasicData({{3, Concat({Chars("12"), ZeroBytes(1), Chars("9999999999999")})}});
    card->files["1001"][1] = Record({FromHex("A578C657"), Chars("AB"), ZeroBytes(1), Chars("C")});
    ASSERT_EQ(engine().ReadBasicData(), 0);
    EXPECT_EQ(t.GetText("IssuerBankNo"), "台灣AB");
    EXPECT_EQ(Slots()[0], "12");
}

TEST_F(ReadBasicDataTest, FailingSelectStopsWithTheMappedCode) {
    card->files["1001"] = BasicData({{3, Chars("1111222233334444")}});
    ASSERT_EQ(engine().ReadBasicData(), 0);
    t.card.Pull(kReader);
    EXPECT_EQ(engine().ReadBasicData(), code::kCardChanged);
    EXPECT_EQ(t.ErrorInfo(), "Card is Changed or Remove. (5035)");
    EXPECT_EQ(Slots()[0], kZeros16);
    EXPECT_EQ(t.Get("AccountCount"), Value(1));
    EXPECT_EQ(t.GetText("MasterAccountNo"), "1111222233334444");
}

TEST(IsAccountPresent, OnlyOneKindThroughoutIsAbsent) {
    struct Case {
        Bytes field;
        bool present;
    };
    const Case cases[] = {
        {Spaces(16), false},
        {ZeroBytes(16), false},
        {Chars("0000000000000000"), false},
        {Concat({Chars("00000000"), Spaces(8)}), true},
        {Concat({Spaces(15), ZeroBytes(1)}), true},
        {Concat({ZeroBytes(8), Chars("00000000")}), true},
        {Chars("000000000000000A"), true},
        {Chars("1234567890123456"), true},
        {Concat({Spaces(8), Chars("1"), Spaces(7)}), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(card::IsAccountPresent(std::span<const std::uint8_t, 16>(c.field.data(), 16)), c.present)
            << ToHexText(c.field);
}

// ---- In-accounts ----

class ReadAuthInTest : public ::testing::Test, public CardFixture {
protected:
    void SetUp() override {
        InstallPlatformCodec();
        for (int r = 1; r <= 8; ++r) card->files["1002"][r] = Record({Spaces(8), Spaces(16)});
    }
    std::vector<std::string> Banks() {
        std::vector<std::string> out;
        for (const auto& s : engine().AuthInBankNo) out.push_back(s.Utf8());
        return out;
    }
    std::vector<std::string> Accounts() {
        std::vector<std::string> out;
        for (const auto& s : engine().AuthInAccountNo) out.push_back(s.Utf8());
        return out;
    }
};

TEST_F(ReadAuthInTest, InAccountsInRecordsOneAndFour) {
    card->files["1002"][1] = Record({Chars("00400001"), Chars("1234567890123456")});
    card->files["1002"][4] = Record({Chars("00800002"), Chars("6543210987654321")});
    ASSERT_EQ(t.Call("ReadAuthInAcctNo", MemberKind::Method), Value(0));
    const std::string z8 = "00000000";
    EXPECT_EQ(Banks(), (std::vector<std::string>{"00400001", z8, z8, "00800002", z8, z8, z8, z8}));
    EXPECT_EQ(Accounts(), (std::vector<std::string>{"1234567890123456", kZeros16, kZeros16, "6543210987654321",
                                                    kZeros16, kZeros16, kZeros16, kZeros16}));
    EXPECT_EQ(t.Get("AuthInCount"), Value(2));
    EXPECT_EQ(card->SeenHex().front(), "00A40200021002");
    EXPECT_EQ(card->SeenHex().back(), "00B2080400");
    EXPECT_EQ(card->seen.size(), 9u);
}

TEST_F(ReadAuthInTest, AbsentAccountStoresNoBankNumber) {
    card->files["1002"][2] = Record({Chars("00400001"), Chars("0000000000000000")});
    ASSERT_EQ(engine().ReadAuthInAcctNo(), 0);
    EXPECT_EQ(Banks()[1], "00000000");
    EXPECT_EQ(Accounts()[1], kZeros16);
    EXPECT_EQ(t.Get("AuthInCount"), Value(0));
}

TEST_F(ReadAuthInTest, FailingRecordThreeKeepsSlotsReadAndTheCount) {
    card->files["1002"][1] = Record({Chars("00400001"), Chars("1234567890123456")});
    card->files["1002"][3] = Record({Chars("00400003"), Chars("3333333333333333")});
    ASSERT_EQ(engine().ReadAuthInAcctNo(), 0);
    card->files["1002"][2] = Record({Chars("00400002"), Chars("2222222222222222")});
    card->AnswerTo("00B20304", "6A83");
    EXPECT_EQ(engine().ReadAuthInAcctNo(), 0x6A83);
    EXPECT_EQ(Accounts()[0], "1234567890123456");
    EXPECT_EQ(Accounts()[1], "2222222222222222");
    EXPECT_EQ(Accounts()[2], kZeros16);
    EXPECT_EQ(Banks()[2], "00000000");
    EXPECT_EQ(t.Get("AuthInCount"), Value(2));
}

TEST_F(ReadAuthInTest, ShortRecordCutsTheAccountAtTheData) {
    card->files["1002"][1] = Record({Chars("00400001"), Chars("12345")});
    card->files["1002"][2] = Record({Chars("004")});
    ASSERT_EQ(engine().ReadAuthInAcctNo(), 0);
    EXPECT_EQ(Banks()[0], "00400001");
    EXPECT_EQ(Accounts()[0], "12345");
    EXPECT_EQ(Banks()[1], "00000000");  // no account bytes at all: absent
    EXPECT_EQ(t.Get("AuthInCount"), Value(1));
}

// ---- TAC log ----

class ReadTacLogTest : public ::testing::Test, public CardFixture {
protected:
    void SetUp() override {
        for (int r = 1; r <= 10; ++r) card->files["1080"][r] = Bytes(28, static_cast<std::uint8_t>(r));
    }
};

TEST_F(ReadTacLogTest, UnverifiedHolderGets5033AndTheCardIsUntouched) {
    t.card.ClearCalls();
    EXPECT_EQ(t.Call("ReadTACLog", MemberKind::Method), Value(code::kPinNotVerified));
    EXPECT_EQ(t.ErrorInfo(), "PIN is not verifyed. (5033)");
    EXPECT_TRUE(t.card.CallsOf("SCardTransmit").empty());
    EXPECT_TRUE(t.engine.TACLog[0].IsNull());
}

TEST_F(ReadTacLogTest, TwentyEightByteRecordsGiveFiftySixDigitsEach) {
    t.process.PinVerified = true;
    ASSERT_EQ(engine().ReadTACLog(), 0);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(engine().TACLog[k].Utf8(), ToHexText(Bytes(28, k + 1))) << k;
    EXPECT_EQ(card->SeenHex().front(), "00A40200021080");
    EXPECT_EQ(card->SeenHex().back(), "00B20A0400");
}

TEST_F(ReadTacLogTest, AnInquiryAloneOpensTheLog) {
    t.process.InquiryDone = true;
    EXPECT_EQ(engine().ReadTACLog(), 0);
}

TEST_F(ReadTacLogTest, EmptyRecordKeepsItsEntryAndFailureKeepsTheRest) {
    t.process.PinVerified = true;
    ASSERT_EQ(engine().ReadTACLog(), 0);
    for (int r = 1; r <= 10; ++r) card->files["1080"][r] = Bytes(3, 0xA0);
    card->files["1080"][2] = {};
    card->AnswerTo("00B20504", "6A83");
    EXPECT_EQ(engine().ReadTACLog(), 0x6A83);
    EXPECT_EQ(engine().TACLog[0].Utf8(), "A0A0A0");
    EXPECT_EQ(engine().TACLog[1].Utf8(), ToHexText(Bytes(28, 2)));
    EXPECT_EQ(engine().TACLog[3].Utf8(), "A0A0A0");
    for (int k = 4; k < 10; ++k) EXPECT_EQ(engine().TACLog[k].Utf8(), ToHexText(Bytes(28, k + 1))) << k;
}

// 66 02 in front of a record's data is data, not a status word: an error
// answer fills nothing, a 66 02 status behind data counts as success.
TEST(ReadingAnswers, OnlyTheStatusWordDecides) {
    InstallPlatformCodec();
    {
        CardFixture f;
        f.card->files["1001"] = BasicData({{3, Chars("1111222233334444")}});
        f.card->AnswerTo("00B20304", "6602" "39393939383838383737373736363636" "6A83");
        EXPECT_EQ(f.engine().ReadBasicData(), 0x6A83);
        EXPECT_EQ(f.engine().AccountNoSlot[0].Utf8(), kZeros16);
        EXPECT_EQ(f.t.Get("AccountCount"), Value(0));
    }
    {
        CardFixture f;
        f.t.process.PinVerified = true;
        f.card->files["1080"][1] = Bytes(28, 0x01);
        f.card->AnswerTo("00B20104", "6602ABABABAB" "6A83");
        EXPECT_EQ(f.engine().ReadTACLog(), 0x6A83);
        EXPECT_TRUE(f.engine().TACLog[0].IsNull());
    }
    {
        CardFixture f;
        f.card->files["1001"] = BasicData({});
        f.card->AnswerTo("00B20304", "0310" "39393939383838383737373736363636" "6602");
        EXPECT_EQ(f.engine().ReadBasicData(), 0);
        EXPECT_EQ(f.engine().AccountNoSlot[0].Utf8(), "9999888877776666");
        EXPECT_EQ(f.t.Get("AccountCount"), Value(1));
    }
}

}  // namespace
}  // namespace kova::test
