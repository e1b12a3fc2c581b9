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

// A card whose EF 1001 holds the bank 00812345, the remark "REMARK" and the
// given account fields in records 3 to 10 (sixteen spaces elsewhere), with
// `records` laid over whole (no bytes: a record that answers 90 00 with no
// data).
std::string BasicData(std::map<int, Bytes> accounts, std::map<int, Bytes> records = {}) {
    std::map<int, Bytes> all;
    for (int r = 3; r <= 10; ++r) all[r] = Record({accounts.count(r) ? accounts[r] : Spaces(16)});
    for (auto& [r, bytes] : records) all[r] = bytes;
    std::string text = "issuer-bank 00812345\nremark 52454D41524B" + std::string(48, '0') + "\n";
    for (const auto& [r, bytes] : all) text += RecordLine("1001", r, bytes);
    return CardText(text);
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
    SwapTo(BasicData({{3, Chars("1111222233334444")}, {5, Chars("5555666677778888")}}));
    ASSERT_EQ(t.Call("ReadBasicData", MemberKind::Method), Value(0));
    EXPECT_EQ(Slots(), (std::vector<std::string>{"1111222233334444", kZeros16, "5555666677778888", kZeros16, kZeros16,
                                                 kZeros16, kZeros16, kZeros16}));
    EXPECT_EQ(t.Get("AccountCount"), Value(2));
    EXPECT_EQ(t.GetText("MasterAccountNo"), "1111222233334444");
    EXPECT_EQ(t.GetText("IssuerBankNo"), "00812345");
    EXPECT_EQ(t.GetText("CardRemark"), "52454D41524B" + std::string(48, '0'));
    EXPECT_EQ(t.GetText("CardNo"), "0102030405060708090A0B0C0D0E0F10");
    EXPECT_EQ(t.ErrorInfo(), "Command successful. (0)");
    EXPECT_EQ(Sent(),
              (std::vector<std::string>{"00A40200021001", "00B2010400", "00B2020400", "00B2030400", "00B2040400",
                                        "00B2050400", "00B2060400", "00B2070400", "00B2080400", "00B2090400",
                                        "00B20A0400", "00B0000010"}));
}

TEST_F(ReadBasicDataTest, SixteenSpacesInRecordThreeKeepTheMasterAccount) {
    SwapTo(BasicData({{3, Chars("1111222233334444")}}));
    ASSERT_EQ(engine().ReadBasicData(), 0);
    SwapTo(BasicData({{4, Chars("9999000011112222")}}));
    ASSERT_EQ(engine().ReadBasicData(), 0);
    EXPECT_EQ(Slots()[0], kZeros16);
    EXPECT_EQ(Slots()[1], "9999000011112222");
    EXPECT_EQ(t.GetText("MasterAccountNo"), "1111222233334444");
    EXPECT_EQ(t.Get("AccountCount"), Value(1));
}

TEST_F(ReadBasicDataTest, ZeroCharactersAndSpacesTogetherArePresent) {
    SwapTo(BasicData({{3, Concat({Chars("00000000"), Spaces(8)})}}));
    ASSERT_EQ(engine().ReadBasicData(), 0);
    EXPECT_EQ(Slots()[0], "00000000        ");
    EXPECT_EQ(t.Get("AccountCount"), Value(1));
}

TEST_F(ReadBasicDataTest, ThirtyZeroRemarkBytesGiveSixtyZeroDigits) {
    SwapTo(BasicData({}, {{2, Record({ZeroBytes(30)})}}));
    ASSERT_EQ(engine().ReadBasicData(), 0);
    EXPECT_EQ(t.GetText("CardRemark"), std::string(60, '0'));
}

TEST_F(ReadBasicDataTest, FailingRecordSixKeepsWhatWasReadAndTheCount) {
    SwapTo(BasicData({{3, Chars("1111222233334444")}}));
    ASSERT_EQ(engine().ReadBasicData(), 0);
    ASSERT_EQ(t.Get("AccountCount"), Value(1));
    SwapTo(BasicData({{3, Chars("AAAA222233334444")},
                      {4, Chars("BBBB222233334444")},
                      {5, Chars("CCCC222233334444")},
                      {7, Chars("DDDD222233334444")}}));
    card().AnswerNext(0x6A83, {.ins = 0xB2, .p1 = 0x06});
    EXPECT_EQ(t.Call("ReadBasicData", MemberKind::Method), Value(0x6A83));
    EXPECT_EQ(t.ErrorInfo(), "Other Error! (6a83)");
    EXPECT_EQ(Slots(), (std::vector<std::string>{"AAAA222233334444", "BBBB222233334444", "CCCC222233334444", kZeros16,
                                                 kZeros16, kZeros16, kZeros16, kZeros16}));
    EXPECT_EQ(t.Get("AccountCount"), Value(1));
    EXPECT_EQ(Sent().size(), 7u);  // select, records 1 to 6; nothing after the failure
}

TEST_F(ReadBasicDataTest, TwiceInARowGivesTheSameAndClearsAccountsThatWentAway) {
    SwapTo(BasicData({{3, Chars("1111222233334444")}, {10, Chars("7777666655554444")}}));
    ASSERT_EQ(engine().ReadBasicData(), 0);
    const auto first = Slots();
    ASSERT_EQ(engine().ReadBasicData(), 0);
    EXPECT_EQ(Slots(), first);
    EXPECT_EQ(t.Get("AccountCount"), Value(2));
    SwapTo(BasicData({{3, Chars("1111222233334444")}}));
    ASSERT_EQ(engine().ReadBasicData(), 0);
    EXPECT_EQ(Slots()[7], kZeros16);
    EXPECT_EQ(t.Get("AccountCount"), Value(1));
}

// The fields are rewritten in place: once the 8-bit forms were read (as the
// transactions read them), a card with other values shows the new ones in
// both forms.
TEST_F(ReadBasicDataTest, ValuesThatChangeShowTheNewValueInBothForms) {
    const auto ansi = [&] {
        const CardEngine& e = engine();
        return std::vector<std::string>{e.IssuerBankNo.Ansi(), e.CardRemark.Ansi(), e.AccountNoSlot[0].Ansi(),
                                        e.AccountNoSlot[1].Ansi(), e.MasterAccountNo.Ansi(), t.process.CardNo.Ansi()};
    };
    SwapTo(BasicData({{3, Chars("1111222233334444")}}));
    ASSERT_EQ(engine().ReadBasicData(), 0);
    ansi();
    SwapTo(BasicData({{3, Chars("5555666677778888")}, {4, Chars("12")}},
                     {{1, Record({Hex("A578C657")})}, {2, Record({Hex("ABCD")})}}));
    card().AnswerNextRaw({0xCA, 0xFE, 0x90, 0x00}, {.ins = 0xB0});
    ASSERT_EQ(engine().ReadBasicData(), 0);
    EXPECT_EQ(ansi(), (std::vector<std::string>{"\xA5\x78\xC6\x57", "ABCD" + std::string(56, '0'),
                                                "5555666677778888", "12", "5555666677778888",
                                                "CAFE" + std::string(28, '0')}));
    EXPECT_EQ(t.GetText("IssuerBankNo"), "台灣");
}

TEST_F(ReadBasicDataTest, RecordWithoutDataLeavesItsFieldAndIsNotAnError) {
    SwapTo(BasicData({{3, Chars("1111222233334444")}}));
    ASSERT_EQ(engine().ReadBasicData(), 0);
    SwapTo(BasicData({}, {{1, {}}, {2, {}}, {3, {}}}));
    card().AnswerNextRaw({0x90, 0x00}, {.ins = 0xB0});  // READ BINARY without data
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
    SwapTo(BasicData({{3, Chars("1111222233334444")}},
                     {{1, Record({Chars("951")})},
                      {2, Record({Hex("ABCD")})},
                      {4, Record({Chars("12")})},
                      {5, {0x01}},                        // one data byte: the account field is all padding
                      {6, Record({Chars("0000")})}}));  // '0' characters, then padding zero bytes
    card().AnswerNextRaw({0xCA, 0xFE, 0x90, 0x00}, {.ins = 0xB0});  // a two-byte card number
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
    SwapTo(BasicData({{3, Concat({Chars("12"), ZeroBytes(1), Chars("9999999999999")})}},
                     {{1, Record({Hex("A578C657"), Chars("AB"), ZeroBytes(1), Chars("C")})}}));
    ASSERT_EQ(engine().ReadBasicData(), 0);
    EXPECT_EQ(t.GetText("IssuerBankNo"), "台灣AB");
    EXPECT_EQ(Slots()[0], "12");
}

TEST_F(ReadBasicDataTest, FailingSelectStopsWithTheMappedCode) {
    SwapTo(BasicData({{3, Chars("1111222233334444")}}));
    ASSERT_EQ(engine().ReadBasicData(), 0);
    bench.Pull();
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

// A card whose EF 1002 holds `records` (records of blanks elsewhere).
std::string InAccounts(std::map<int, Bytes> records) {
    std::string text;
    for (int r = 1; r <= 8; ++r) text += RecordLine("1002", r, records.count(r) ? records[r] : Record({Spaces(8), Spaces(16)}));
    return CardText(text);
}

class ReadAuthInTest : public ::testing::Test, public CardFixture {
protected:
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
    SwapTo(InAccounts({{1, Record({Chars("00400001"), Chars("1234567890123456")})},
                       {4, Record({Chars("00800002"), Chars("6543210987654321")})}}));
    ASSERT_EQ(t.Call("ReadAuthInAcctNo", MemberKind::Method), Value(0));
    const std::string z8 = "00000000";
    EXPECT_EQ(Banks(), (std::vector<std::string>{"00400001", z8, z8, "00800002", z8, z8, z8, z8}));
    EXPECT_EQ(Accounts(), (std::vector<std::string>{"1234567890123456", kZeros16, kZeros16, "6543210987654321",
                                                    kZeros16, kZeros16, kZeros16, kZeros16}));
    EXPECT_EQ(t.Get("AuthInCount"), Value(2));
    EXPECT_EQ(Sent().front(), "00A40200021002");
    EXPECT_EQ(Sent().back(), "00B2080400");
    EXPECT_EQ(Sent().size(), 9u);
}

TEST_F(ReadAuthInTest, AbsentAccountStoresNoBankNumber) {
    SwapTo(InAccounts({{2, Record({Chars("00400001"), Chars("0000000000000000")})}}));
    ASSERT_EQ(engine().ReadAuthInAcctNo(), 0);
    EXPECT_EQ(Banks()[1], "00000000");
    EXPECT_EQ(Accounts()[1], kZeros16);
    EXPECT_EQ(t.Get("AuthInCount"), Value(0));
}

TEST_F(ReadAuthInTest, FailingRecordThreeKeepsSlotsReadAndTheCount) {
    SwapTo(InAccounts({{1, Record({Chars("00400001"), Chars("1234567890123456")})},
                       {3, Record({Chars("00400003"), Chars("3333333333333333")})}}));
    ASSERT_EQ(engine().ReadAuthInAcctNo(), 0);
    SwapTo(InAccounts({{1, Record({Chars("00400001"), Chars("1234567890123456")})},
                       {2, Record({Chars("00400002"), Chars("2222222222222222")})},
                       {3, Record({Chars("00400003"), Chars("3333333333333333")})}}));
    card().AnswerNext(0x6A83, {.ins = 0xB2, .p1 = 0x03});
    EXPECT_EQ(engine().ReadAuthInAcctNo(), 0x6A83);
    EXPECT_EQ(Accounts()[0], "1234567890123456");
    EXPECT_EQ(Accounts()[1], "2222222222222222");
    EXPECT_EQ(Accounts()[2], kZeros16);
    EXPECT_EQ(Banks()[2], "00000000");
    EXPECT_EQ(t.Get("AuthInCount"), Value(2));
}

TEST_F(ReadAuthInTest, ShortRecordCutsTheAccountAtTheData) {
    SwapTo(InAccounts({{1, Record({Chars("00400001"), Chars("12345")})}, {2, Record({Chars("004")})}}));
    ASSERT_EQ(engine().ReadAuthInAcctNo(), 0);
    EXPECT_EQ(Banks()[0], "00400001");
    EXPECT_EQ(Accounts()[0], "12345");
    EXPECT_EQ(Banks()[1], "00000000");  // no account bytes at all: absent
    EXPECT_EQ(t.Get("AuthInCount"), Value(1));
}

// ---- TAC log ----

// A card whose TAC log holds `records`.
std::string TacLog(std::map<int, Bytes> records) {
    std::string text;
    for (const auto& [r, bytes] : records) text += RecordLine("1080", r, bytes);
    return CardText(text);
}

std::map<int, Bytes> EachRecordItsNumber() {
    std::map<int, Bytes> records;
    for (int r = 1; r <= 10; ++r) records[r] = Bytes(28, static_cast<std::uint8_t>(r));
    return records;
}

class ReadTacLogTest : public ::testing::Test, public CardFixture {
protected:
    ReadTacLogTest() : CardFixture(TacLog(EachRecordItsNumber())) {}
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
    EXPECT_EQ(Sent().front(), "00A40200021080");
    EXPECT_EQ(Sent().back(), "00B20A0400");
}

TEST_F(ReadTacLogTest, AnInquiryAloneOpensTheLog) {
    t.process.InquiryDone = true;
    EXPECT_EQ(engine().ReadTACLog(), 0);
}

TEST_F(ReadTacLogTest, EmptyRecordKeepsItsEntryAndFailureKeepsTheRest) {
    t.process.PinVerified = true;
    ASSERT_EQ(engine().ReadTACLog(), 0);
    std::map<int, Bytes> records;
    for (int r = 1; r <= 10; ++r) records[r] = Bytes(3, 0xA0);
    records[2] = {};
    SwapTo(TacLog(records));
    card().AnswerNext(0x6A83, {.ins = 0xB2, .p1 = 0x05});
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
        CardFixture f(BasicData({{3, Chars("1111222233334444")}}));
        f.card().AnswerNextRaw(Hex("6602" "39393939383838383737373736363636" "6A83"), {.ins = 0xB2, .p1 = 0x03});
        EXPECT_EQ(f.engine().ReadBasicData(), 0x6A83);
        EXPECT_EQ(f.engine().AccountNoSlot[0].Utf8(), kZeros16);
        EXPECT_EQ(f.t.Get("AccountCount"), Value(0));
    }
    {
        CardFixture f(TacLog({{1, Bytes(28, 0x01)}}));
        f.t.process.PinVerified = true;
        f.card().AnswerNextRaw(Hex("6602ABABABAB" "6A83"), {.ins = 0xB2, .p1 = 0x01});
        EXPECT_EQ(f.engine().ReadTACLog(), 0x6A83);
        EXPECT_TRUE(f.engine().TACLog[0].IsNull());
    }
    {
        CardFixture f(BasicData({}));
        f.card().AnswerNextRaw(Hex("0310" "39393939383838383737373736363636" "6602"), {.ins = 0xB2, .p1 = 0x03});
        EXPECT_EQ(f.engine().ReadBasicData(), 0);
        EXPECT_EQ(f.engine().AccountNoSlot[0].Utf8(), "9999888877776666");
        EXPECT_EQ(f.t.Get("AccountCount"), Value(1));
    }
}

}  // namespace
}  // namespace kova::test
