// Card activation on the in-memory reader with the FISC card model: the
// exact commands of each member from the card's log, what the card holds
// afterwards, and the inputs refused before anything is sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "engine/ResultCodes.h"
#include "tests/unit/CardFixture.h"

namespace kova::test {
namespace {

// The card key of CardText() and the answer EXTERNAL AUTHENTICATE accepts
// for the random number 01 02 03 04 05 06 07 08 (the first eight bytes of
// AES under the card key of the random number and eight zero bytes).
constexpr const char* kRandom = "0102030405060708";
constexpr const char* kKey = "5DC8D5A6AF38131B";
constexpr const char* kNewPin = "5678";
constexpr const char* kNewPinBlock = "5678FFFFFFFFFFFF";

const std::string kAuthenticate = "0082001808" "5DC8D5A6AF38131B";
const std::string kSelectPin = "00A402000200C2";
const std::string kUnblock = "002C00000200C2";
const std::string kWritePin = "00D2010408" "5678FFFFFFFFFFFF";
const std::string kSelectBasic = "00A40200021001";
const std::string kSelectAuthIn = "00A40200021002";

const char* const kAccounts[8] = {
    "0050111122223330", "0050111122223331", "0050111122223332", "0050111122223333",
    "0050111122223334", "0050111122223335", "0050111122223336", "0050111122223337",
};
const char* const kInAccounts[8] = {
    "008123450000999988887770", "008123450000999988887771", "008123450000999988887772",
    "008123450000999988887773", "008123450000999988887774", "008123450000999988887775",
    "008123450000999988887776", "008123450000999988887777",
};

std::string HexOf(std::string_view text) { return fisc::ToHex(Chars(text)); }

// The WRITE RECORDs of the card data, as the card must receive them.
std::vector<std::string> CardDataWrites(const char* const (&accounts)[8], const char* const (&inAccounts)[8]) {
    const char* const accountP1[8] = {"03", "04", "05", "06", "07", "08", "09", "0A"};
    const char* const inAccountP1[8] = {"01", "02", "03", "04", "05", "06", "07", "08"};
    std::vector<std::string> out{kSelectBasic};
    for (int k = 0; k < 8; ++k) out.push_back("00D2" + std::string(accountP1[k]) + "0410" + HexOf(accounts[k]));
    out.push_back(kSelectAuthIn);
    for (int k = 0; k < 8; ++k) out.push_back("00D2" + std::string(inAccountP1[k]) + "0418" + HexOf(inAccounts[k]));
    return out;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

bool AllZero(const std::array<std::uint8_t, kApduBufferSize>& b) {
    return std::all_of(b.begin(), b.end(), [](std::uint8_t x) { return x == 0; });
}

// A card on a plain reader, its random number drawn, Key and aPIN set; the
// card's log cleared.
class ActivationTest : public ::testing::Test, public CardFixture {
protected:
    explicit ActivationTest(const std::string& description = CardText()) : CardFixture(description) {}
    void SetUp() override {
        engine().ReaderType = 1;
        Draw();
        t.Put("Key", T(kKey));
        t.Put("aPIN", T(kNewPinBlock));
    }
    void Draw() {
        ASSERT_EQ(bench.Steer(std::string("random ") + kRandom).substr(0, 2), "OK");
        ASSERT_EQ(Call("DoActiveTAC"), Value(0));
        card().ClearLog();
    }
    Value Call(const char* member) { return t.Call(member, MemberKind::Method); }
    void PutCardData() {
        for (int k = 0; k < 8; ++k) {
            t.Put(("aAccountNo" + std::to_string(k)).c_str(), T(kAccounts[k]));
            t.Put(("aAuthInAccountNo" + std::to_string(k)).c_str(), T(kInAccounts[k]));
        }
    }
    std::optional<Bytes> Record(std::uint16_t file, int n) { return card().Application().Record(file, n); }
    // Every record of EF 1001 and EF 1002, in order.
    std::vector<std::optional<Bytes>> DataRecords() {
        std::vector<std::optional<Bytes>> out;
        for (int n = 1; n <= 10; ++n) out.push_back(Record(0x1001, n));
        for (int n = 1; n <= 8; ++n) out.push_back(Record(0x1002, n));
        return out;
    }
};

class LockedCardActivationTest : public ActivationTest {
protected:
    LockedCardActivationTest() : ActivationTest(CardText("tries-left 0\n")) {}
};

TEST(ActivationRandom, RandomNoIsWhatTheCardAnswered) {
    struct Case {
        const char* what;
        std::optional<Bytes> raw;  // else the card's own answer to "random 1122334455667788"
        std::int32_t result;
        const char* randomNo;
        const char* text;
    };
    const Case cases[] = {
        {"the card's random number", std::nullopt, 0, "1122334455667788", "Command successful. (0)"},
        {"more than eight bytes", Hex("0102030405060708090A 9000"), 0, "0102030405060708", "Command successful. (0)"},
        {"four bytes", Hex("A1A2A3A4 9000"), 0, "A1A2A3A4", "Command successful. (0)"},
        // Counted as success by the exchange, but no random number.
        {"66 02", Hex("6602"), 0x6602, "earlier", "Other Error! (6602)"},
        {"6A 82", Hex("6A82"), 0x6A82, "earlier", "Other Error! (6a82)"},
    };
    for (const auto& c : cases) {
        CardFixture f;
        f.engine().RandomNo = Text::Ascii("earlier");
        ASSERT_EQ(f.bench.Steer("random 1122334455667788").substr(0, 2), "OK");
        if (c.raw) f.card().AnswerNextRaw(*c.raw);
        EXPECT_EQ(f.t.Call("DoActiveTAC", MemberKind::Method), Value(c.result)) << c.what;
        EXPECT_EQ(f.t.GetText("RandomNo"), c.randomNo) << c.what;
        EXPECT_EQ(f.t.ErrorInfo(), c.text) << c.what;
        EXPECT_EQ(f.Sent(), (std::vector<std::string>{"0086000008"})) << c.what;
    }
}

// Anything but exactly "Y" writes the PIN alone.
TEST_F(ActivationTest, SetCardActiveWithoutYWritesOnlyThePin) {
    const auto before = DataRecords();
    for (const char* setData : {"N", "", "y", "Y ", "YES"}) {
        card().ClearLog();
        t.Put("aSetData", T(setData));
        EXPECT_EQ(Call("SetCardActive"), Value(0)) << setData;
        EXPECT_EQ(Sent(), (std::vector<std::string>{kAuthenticate, kSelectPin, kWritePin})) << setData;
    }
    EXPECT_EQ(PinBlock(), kNewPinBlock);
    EXPECT_EQ(DataRecords(), before);
    EXPECT_TRUE(AllZero(engine().SendBuffer));

    // The card takes the new PIN and refuses the old one.
    EXPECT_EQ(t.Call("VerifyPIN", MemberKind::Method, {T("1234")}), Value(code::kPinError));
    EXPECT_EQ(t.Call("VerifyPIN", MemberKind::Method, {T(kNewPin)}), Value(0));
}

TEST_F(ActivationTest, SetCardActiveWithYWritesThePinThenEveryRecordInOrder) {
    PutCardData();
    t.Put("aSetData", T("Y"));
    EXPECT_EQ(Call("SetCardActive"), Value(0));
    EXPECT_EQ(t.ErrorInfo(), "Command successful. (0)");
    EXPECT_EQ(Sent(), Join({{kAuthenticate, kSelectPin, kWritePin}, CardDataWrites(kAccounts, kInAccounts)}));
    EXPECT_EQ(PinBlock(), kNewPinBlock);
    EXPECT_EQ(Record(0x1001, 3), Concat({{0x03, 0x10}, Chars(kAccounts[0])}));
    EXPECT_EQ(Record(0x1001, 10), Concat({{0x0A, 0x10}, Chars(kAccounts[7])}));
    EXPECT_EQ(Record(0x1002, 1), Concat({{0x01, 0x18}, Chars(kInAccounts[0])}));
    EXPECT_EQ(Record(0x1002, 8), Concat({{0x08, 0x18}, Chars(kInAccounts[7])}));
    // The bank number and the remark are not written.
    EXPECT_EQ(Record(0x1001, 1), Concat({{0x01, 0x08}, Chars("00000000")}));
}

TEST_F(ActivationTest, DefaultCardDataWritesZeroCharacters) {
    t.Put("aSetData", T("Y"));
    EXPECT_EQ(Call("SetCardActive"), Value(0));
    const char* const zeros16[8] = {"0000000000000000", "0000000000000000", "0000000000000000", "0000000000000000",
                                    "0000000000000000", "0000000000000000", "0000000000000000", "0000000000000000"};
    const char* const zeros24[8] = {"000000000000000000000000", "000000000000000000000000", "000000000000000000000000",
                                    "000000000000000000000000", "000000000000000000000000", "000000000000000000000000",
                                    "000000000000000000000000", "000000000000000000000000"};
    EXPECT_EQ(Sent(), Join({{kAuthenticate, kSelectPin, kWritePin}, CardDataWrites(zeros16, zeros24)}));
    for (int n = 3; n <= 10; ++n)
        EXPECT_EQ(Record(0x1001, n), Concat({{static_cast<std::uint8_t>(n), 0x10}, Chars(zeros16[0])})) << n;
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(Record(0x1002, n), Concat({{static_cast<std::uint8_t>(n), 0x18}, Chars(zeros24[0])})) << n;
}

TEST_F(ActivationTest, SetPinActiveWritesThePinAndNothingElse) {
    PutCardData();
    t.Put("aSetData", T("Y"));
    const auto before = DataRecords();
    EXPECT_EQ(Call("SetPinActive"), Value(0));
    EXPECT_EQ(Sent(), (std::vector<std::string>{kAuthenticate, kSelectPin, kWritePin}));
    EXPECT_EQ(PinBlock(), kNewPinBlock);
    EXPECT_EQ(DataRecords(), before);
}

// The record writes of SetCardData, then ReadBasicData and ReadAuthInAcctNo;
// no PIN, whatever aSetData and aPIN hold.
TEST_F(ActivationTest, SetCardDataWritesThenReadsBothFilesBack) {
    const char* const accounts[8] = {"0050222233334444", "0000000000000000", "0050555566667777", "0000000000000000",
                                     "0000000000000000", "0000000000000000", "0000000000000000", "0000000000000000"};
    const char* const inAccounts[8] = {"000000000000000000000000", "007000000000123412341234",
                                       "000000000000000000000000", "000000000000000000000000",
                                       "000000000000000000000000", "000000000000000000000000",
                                       "000000000000000000000000", "000000000000000000000000"};
    for (int k = 0; k < 8; ++k) {
        t.Put(("aAccountNo" + std::to_string(k)).c_str(), T(accounts[k]));
        t.Put(("aAuthInAccountNo" + std::to_string(k)).c_str(), T(inAccounts[k]));
    }
    t.Put("aSetData", T("N"));
    t.Put("aPIN", T("short"));
    EXPECT_EQ(Call("SetCardData"), Value(0));

    const std::vector<std::string> reads = {
        kSelectBasic, "00B2010400", "00B2020400", "00B2030400", "00B2040400", "00B2050400", "00B2060400",
        "00B2070400", "00B2080400", "00B2090400", "00B20A0400", "00B0000010",
        kSelectAuthIn, "00B2010400", "00B2020400", "00B2030400", "00B2040400", "00B2050400", "00B2060400",
        "00B2070400", "00B2080400"};
    EXPECT_EQ(Sent(), Join({{kAuthenticate}, CardDataWrites(accounts, inAccounts), reads}));
    EXPECT_EQ(PinBlock(), "1234FFFFFFFFFFFF");
    EXPECT_EQ(engine().AccountCount, 2);
    EXPECT_EQ(t.GetText("AccountNo0"), "0050222233334444");
    EXPECT_EQ(t.GetText("AccountNo2"), "0050555566667777");
    EXPECT_EQ(t.GetText("MasterAccountNo"), "0050222233334444");
    EXPECT_EQ(engine().AuthInCount, 1);
    EXPECT_EQ(t.GetText("AuthInBankNo1"), "00700000");
    EXPECT_EQ(t.GetText("AuthInAccountNo1"), "0000123412341234");
}

TEST_F(ActivationTest, SetCardDataEndsWithTheCodeOfTheReadThatFailed) {
    PutCardData();
    card().AnswerNext(0x6A83, {.ins = 0xB2, .p1 = 0x06});
    EXPECT_EQ(Call("SetCardData"), Value(0x6A83));
    EXPECT_EQ(t.ErrorInfo(), "Other Error! (6a83)");
    EXPECT_EQ(Sent().back(), "00B2060400");
    EXPECT_EQ(Record(0x1002, 8), Concat({{0x08, 0x18}, Chars(kInAccounts[7])}));

    // The fourth selection: the in-account file's, for the read.
    card().AnswerNext(0x6A82, {.ins = 0xA4, .p1 = 0x02, .pass = 3});
    EXPECT_EQ(Call("SetCardData"), Value(0x6A82));
    EXPECT_EQ(Sent().back(), kSelectAuthIn);
    EXPECT_EQ(t.GetText("AccountNo7"), kAccounts[7]);  // the basic data were read
}

TEST_F(LockedCardActivationTest, TheLockedPinFileIsUnblockedBeforeTheWrite) {
    EXPECT_EQ(Call("SetPinActive"), Value(0));
    EXPECT_EQ(Sent(), (std::vector<std::string>{kAuthenticate, kSelectPin, kUnblock, kSelectPin, kWritePin}));
    EXPECT_EQ(card().Application().TriesLeft(), 3);
    EXPECT_EQ(PinBlock(), kNewPinBlock);
    EXPECT_EQ(t.Call("VerifyPIN", MemberKind::Method, {T(kNewPin)}), Value(0));
}

TEST(LockedPinFile, AFailedUnblockOrSecondSelectionWritesNoPin) {
    struct Case {
        const char* what;
        std::uint16_t sw;
        fisc::CommandMatch match;
        std::int32_t result;
        const char* text;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"unblock refused", 0x6982, {.ins = 0x2C}, 0x6982, "Other Error! (6982)",
         {kAuthenticate, kSelectPin, kUnblock}},
        {"unblock answered 66 02", 0x6602, {.ins = 0x2C}, 0x6602, "Other Error! (6602)",
         {kAuthenticate, kSelectPin, kUnblock}},
        // Unblocked once per call: a second 66 20 ends it.
        {"still locked", 0x6620, {.ins = 0xA4, .pass = 1}, code::kFiscCardLocked,
         "FISC Card Locked (over error try 3 times). (5032)", {kAuthenticate, kSelectPin, kUnblock, kSelectPin}},
        {"second selection fails", 0x6A82, {.ins = 0xA4, .pass = 1}, 0x6A82, "Other Error! (6a82)",
         {kAuthenticate, kSelectPin, kUnblock, kSelectPin}},
    };
    for (const char* member : {"SetPinActive", "SetCardActive"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << member << ", " << c.what);
            CardFixture f(CardText("tries-left 0\n"));
            ASSERT_EQ(f.bench.Steer(std::string("random ") + kRandom).substr(0, 2), "OK");
            ASSERT_EQ(f.t.Call("DoActiveTAC", MemberKind::Method), Value(0));
            f.card().ClearLog();
            f.t.Put("Key", T(kKey));
            f.t.Put("aPIN", T(kNewPinBlock));
            f.t.Put("aSetData", T("Y"));
            f.card().AnswerNext(c.sw, c.match);
            EXPECT_EQ(f.t.Call(member, MemberKind::Method), Value(c.result));
            EXPECT_EQ(f.t.ErrorInfo(), c.text);
            EXPECT_EQ(f.Sent(), c.sent);
            EXPECT_EQ(f.PinBlock(), "1234FFFFFFFFFFFF");
        }
    }
}

// SetCardActive with "Y": a refusal at each of its 21 commands ends the call
// with that code; the commands before it were carried out (the PIN and the
// records written before it hold the new values), none after it was sent.
// 66 02, which the exchange counts as success, is a refusal here too.
TEST_F(ActivationTest, AFailureAtEveryPositionKeepsWhatWasWrittenAndSendsNothingMore) {
    PutCardData();
    t.Put("aSetData", T("Y"));
    const std::vector<std::string> sequence =
        Join({{kAuthenticate, kSelectPin, kWritePin}, CardDataWrites(kAccounts, kInAccounts)});
    ASSERT_EQ(sequence.size(), 21u);
    // Where each record of EF 1001 (records 3 ... 10) and EF 1002 is written.
    struct Written {
        std::uint16_t file;
        int record;
        std::size_t at;
        const char* text;
    };
    std::vector<Written> writes;
    for (int k = 0; k < 8; ++k) writes.push_back({0x1001, k + 3, 4 + static_cast<std::size_t>(k), kAccounts[k]});
    for (int k = 0; k < 8; ++k) writes.push_back({0x1002, k + 1, 13 + static_cast<std::size_t>(k), kInAccounts[k]});

    for (std::uint16_t sw : {std::uint16_t{0x6581}, std::uint16_t{0x6602}}) {
        for (std::size_t at = 0; at < sequence.size(); ++at) {
            SCOPED_TRACE(testing::Message() << std::hex << sw << " at command " << std::dec << at);
            SwapTo(CardText());
            Draw();
            const auto before = DataRecords();
            // The command `at` by its INS and P1, after as many like it.
            const auto end = sequence.begin() + static_cast<std::ptrdiff_t>(at);
            const Bytes failing = Hex(sequence[at]);
            const auto like = [&](const std::string& s) {
                const Bytes b = Hex(s);
                return b[1] == failing[1] && b[2] == failing[2];
            };
            const auto pass = static_cast<unsigned>(std::count_if(sequence.begin(), end, like));
            card().AnswerNext(sw, {.ins = failing[1], .p1 = failing[2], .pass = pass});

            EXPECT_EQ(Call("SetCardActive"), Value(static_cast<std::int32_t>(sw)));
            EXPECT_EQ(t.ErrorInfo(), sw == 0x6581 ? "Other Error! (6581)" : "Other Error! (6602)");
            EXPECT_EQ(Sent(), std::vector<std::string>(sequence.begin(), end + 1));
            EXPECT_EQ(PinBlock(), at > 2 ? kNewPinBlock : "1234FFFFFFFFFFFF");
            for (const auto& w : writes) {
                const std::size_t index = w.file == 0x1001 ? static_cast<std::size_t>(w.record - 1)
                                                           : static_cast<std::size_t>(10 + w.record - 1);
                const std::uint8_t length = w.file == 0x1001 ? 0x10 : 0x18;
                const std::optional<Bytes> expected =
                    w.at < at ? Concat({{static_cast<std::uint8_t>(w.record), length}, Chars(w.text)}) : before[index];
                EXPECT_EQ(Record(w.file, w.record), expected) << w.file << " record " << w.record;
            }
        }
    }
}

TEST(ActivationAuthentication, NothingIsWrittenWhenTheCardRefusesOrIsActivated) {
    struct Case {
        const char* what;
        const char* extra;  // card description lines
        const char* key;
        std::int32_t result;
        const char* text;
    };
    const Case cases[] = {
        // An activated card authenticates nothing and says 66 02.
        {"activated card", "activated yes\n", kKey, 0x6602, "Other Error! (6602)"},
        {"wrong key", "", "0000000000000000", 0x6300, "Other Error! (6300)"},
    };
    for (const char* member : {"SetPinActive", "SetCardActive", "SetCardData"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << member << ", " << c.what);
            CardFixture f(CardText(c.extra));
            ASSERT_EQ(f.bench.Steer(std::string("random ") + kRandom).substr(0, 2), "OK");
            ASSERT_EQ(f.t.Call("DoActiveTAC", MemberKind::Method), Value(0));
            f.card().ClearLog();
            f.t.Put("Key", T(c.key));
            f.t.Put("aPIN", T(kNewPinBlock));
            f.t.Put("aSetData", T("Y"));
            f.t.Put("aAccountNo1", T(kAccounts[1]));
            EXPECT_EQ(f.t.Call(member, MemberKind::Method), Value(c.result));
            EXPECT_EQ(f.t.ErrorInfo(), c.text);
            EXPECT_EQ(f.Sent(), (std::vector<std::string>{std::string("0082001808") + c.key}));
            EXPECT_EQ(f.PinBlock(), "1234FFFFFFFFFFFF");
            EXPECT_EQ(f.card().Application().Record(0x1001, 4), Concat({{0x04, 0x10}, Bytes(16, 0)}));
            EXPECT_TRUE(AllZero(f.engine().SendBuffer));
        }
    }
}

// A value the member would write that is too short, or a Key or aPIN that
// does not begin with 16 hex digits, refuses the call before any command.
TEST(ActivationInputs, ShortOrNonHexValuesAreRefusedBeforeAnyCommand) {
    struct Case {
        const char* member;
        const char* property;
        std::optional<const char*> value;  // nullopt: a null text
    };
    const Case cases[] = {
        {"SetPinActive", "Key", "5DC8D5A6AF38131"},
        {"SetPinActive", "Key", "5DC8D5A6AF38131G"},
        {"SetPinActive", "Key", " 5DC8D5A6AF38131B"},
        {"SetPinActive", "Key", std::nullopt},
        {"SetPinActive", "aPIN", "5678FFFFFFFFFFF"},
        {"SetPinActive", "aPIN", "5678"},
        {"SetPinActive", "aPIN", "56-78FFFFFFFFFFFF"},
        {"SetCardActive", "Key", ""},
        {"SetCardActive", "aPIN", "5678FFFFFFFFFFF"},
        {"SetCardActive", "aAccountNo3", "005011112222333"},
        {"SetCardActive", "aAccountNo0", ""},
        {"SetCardActive", "aAccountNo7", std::nullopt},
        {"SetCardActive", "aAuthInAccountNo7", "00812345000099998888777"},
        {"SetCardData", "Key", "5DC8D5A6AF38131"},
        {"SetCardData", "aAccountNo4", "005011112222333"},
        {"SetCardData", "aAuthInAccountNo0", "00812345000099998888777"},
        {"SetCardData", "aAuthInAccountNo5", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.member << ", " << c.property << " = " << c.value.value_or("null"));
        CardFixture f;
        f.engine().ReaderType = 1;
        f.t.Put("Key", T(kKey));
        f.t.Put("aPIN", T(kNewPinBlock));
        f.t.Put("aSetData", T("Y"));
        f.t.Put(c.property, c.value ? T(*c.value) : Value(Text::Null()));
        f.t.card.ClearCalls();
        EXPECT_EQ(f.t.Call(c.member, MemberKind::Method), Value(code::kParaInputError));
        EXPECT_EQ(f.t.ErrorInfo(), " para input error. (6002)");
        EXPECT_TRUE(f.t.card.Calls().empty());
        EXPECT_TRUE(f.Sent().empty());
    }
}

// Only the values a member writes are checked.
TEST(ActivationInputs, ValuesTheMemberDoesNotWriteAreNotChecked) {
    struct Case {
        const char* member;
        const char* setData;
        const char* property;
        const char* value;
    };
    const Case cases[] = {
        {"SetPinActive", "Y", "aAccountNo3", "short"},
        {"SetCardActive", "N", "aAuthInAccountNo2", "short"},
        {"SetCardData", "Y", "aPIN", "short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.member << ", " << c.property);
        CardFixture f;
        ASSERT_EQ(f.bench.Steer(std::string("random ") + kRandom).substr(0, 2), "OK");
        ASSERT_EQ(f.t.Call("DoActiveTAC", MemberKind::Method), Value(0));
        f.t.Put("Key", T(kKey));
        f.t.Put("aPIN", T(kNewPinBlock));
        f.t.Put("aSetData", T(c.setData));
        f.t.Put(c.property, T(c.value));
        EXPECT_EQ(f.t.Call(c.member, MemberKind::Method), Value(0));
    }
}

// Key and aPIN: their first 16 characters, lower-case digits as upper-case
// ones; the accounts: their first 16 (in-accounts 24) characters.
TEST_F(ActivationTest, LongerTextsAreCutAndLowerCaseHexIsTakenAsHex) {
    PutCardData();
    t.Put("Key", T("5dc8d5a6af38131bFFFF"));
    t.Put("aPIN", T("5678ffffffffffff00"));
    t.Put("aAccountNo4", T("005011112222333444445555566666777778888899999000001111122222"));  // 60 characters
    t.Put("aAuthInAccountNo0", T("008123450000999988887770XXXXXX"));
    t.Put("aSetData", T("Y"));
    EXPECT_EQ(Call("SetCardActive"), Value(0));
    const std::vector<std::string> sent = Sent();
    ASSERT_EQ(sent.size(), 21u);
    EXPECT_EQ(sent[0], kAuthenticate);
    EXPECT_EQ(sent[2], kWritePin);
    EXPECT_EQ(sent[8], "00D2070410" + HexOf("0050111122223334"));
    EXPECT_EQ(sent[13], "00D2010418" + HexOf("008123450000999988887770"));
    EXPECT_EQ(PinBlock(), kNewPinBlock);
}

}  // namespace
}  // namespace kova::test
