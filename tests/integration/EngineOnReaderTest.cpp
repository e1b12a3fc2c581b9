// The engine's PC/SC members, the same bodies on every card layer: the
// in-memory reader with the card model (fast) and the real pcscd with the
// vpcd emulator.
#include "tests/integration/EngineOnReader.h"

#include "engine/ResultCodes.h"
#include "pcsc/Transmit.h"

namespace kova::bench {

namespace {

const Bytes kSelectFisc = {0x00, 0xA4, 0x04, 0x00, 0x08, 0xA0, 0x00, 0x00, 0x01, 0x72, 0x95, 0x00, 0x01, 0x00};
const Bytes kReadCardNumber = {0x00, 0xB0, 0x00, 0x00, 0x10};

TEST_P(EngineOnReader, ContextOpensClosesAndTheSecondReleaseFails) {
    EXPECT_EQ(engine->ConnectDriver(), 0);
    EXPECT_EQ(ErrorInfo(), "Command successful. (0)");
    EXPECT_NE(process.SCardContext, 0u);
    EXPECT_EQ(engine->DisconnectDriver(), 0);
    EXPECT_EQ(engine->DisconnectDriver(), scard::kInvalidHandle);
    EXPECT_EQ(ErrorInfo(), "The supplied handle was invalid. (80100003)");
    // Calls on the released context fail with the mapped code.
    SetReaderName(bench->CardReader());
    EXPECT_EQ(engine->CheckCardInsert(), scard::kInvalidHandle);
    process.SCardContext = 0;
}

TEST_P(EngineOnReader, ListsTheReadersInOrderAndClearsTheSlotAfterThem) {
    ASSERT_EQ(engine->ConnectDriver(), 0);
    const std::vector<std::string> readers = bench->Readers();
    const std::size_t n = readers.size();
    ASSERT_LT(n + 1, engine->Reader.size());
    engine->Reader[n] = kova::Text::Ascii("old");
    engine->Reader[n + 1] = kova::Text::Ascii("older");

    EXPECT_EQ(engine->ListReadersName(), 0);
    EXPECT_EQ(engine->ReaderCount, static_cast<std::int32_t>(n));
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(engine->Reader[i].Utf8(), readers[i]);
    EXPECT_EQ(engine->Reader[n].Utf8(), "");
    EXPECT_EQ(engine->Reader[n + 1].Utf8(), "older");
}

TEST_P(EngineOnReader, ReaderInsertShowsTheCardInAndOut) {
    ASSERT_EQ(engine->ConnectDriver(), 0);
    SetReaderName(bench->CardReader());
    EXPECT_EQ(engine->CheckCardInsert(), 0);
    EXPECT_EQ(Text("ReaderInsert"), "Y");

    SetReaderName(bench->EmptyReader());
    EXPECT_EQ(engine->CheckCardInsert(), 0);
    EXPECT_EQ(Text("ReaderInsert"), "N");

    SetReaderName(bench->CardReader());
    bench->Pull();
    EXPECT_EQ(engine->CheckCardInsert(), 0);
    EXPECT_EQ(Text("ReaderInsert"), "N");
    bench->Insert();
    EXPECT_EQ(engine->CheckCardInsert(), 0);
    EXPECT_EQ(Text("ReaderInsert"), "Y");

    SetReaderName("No such reader 00 00");
    EXPECT_EQ(engine->CheckCardInsert(), code::kNoThisReader);
    EXPECT_EQ(Text("ReaderInsert"), "Y");
}

TEST_P(EngineOnReader, ConnectCardRefusesBadNamesUnknownAndEmptyReaders) {
    ASSERT_EQ(engine->ConnectDriver(), 0);
    SetReaderName("P");
    EXPECT_EQ(engine->ConnectCard(), code::kReaderNameInvalid);
    EXPECT_EQ(ErrorInfo(), "ReaderName is not valid. (5041)");

    SetReaderName("No such reader 00 00");
    EXPECT_EQ(engine->ConnectCard(), code::kNoThisReader);
    EXPECT_EQ(ErrorInfo(), "No this reader. (5012)");

    SetReaderName(bench->EmptyReader());
    EXPECT_EQ(engine->ConnectCard(), code::kCardNotInserted);
    EXPECT_EQ(ErrorInfo(), "Fisc card is not inserted. (5013)");

    SetReaderName(bench->CardReader());
    bench->Pull();
    EXPECT_EQ(engine->ConnectCard(), code::kCardNotInserted);
    EXPECT_EQ(ErrorInfo(), "Fisc card is not inserted. (5013)");
    EXPECT_TRUE(bench->Commands().empty());
}

TEST_P(EngineOnReader, ConnectCardSelectsTheFiscApplication) {
    ConnectTheCard();
    EXPECT_EQ(ErrorInfo(), "Command successful. (0)");
    EXPECT_EQ(engine->ActiveProtocol, scard::kProtocolT1);
    EXPECT_EQ(Text("shSW12"), "9000");
    EXPECT_EQ(bench->Commands(), std::vector<Bytes>{kSelectFisc});

    // The card is held exclusively: another connection is refused.
    ScardContext other = 0;
    ScardHandle handle = 0;
    std::uint32_t protocol = 0;
    ASSERT_EQ(bench->Layer().EstablishContext(scard::kScopeUser, other), 0);
    EXPECT_EQ(bench->Layer().Connect(other, bench->CardReader(), scard::kShareShared, 3, handle, protocol),
              scard::kSharingViolation);
    bench->Layer().ReleaseContext(other);
}

TEST_P(EngineOnReader, TransmitPutsTheExactBytesOnTheWire) {
    ConnectTheCard();
    struct Case {
        const char* what;
        const char *cla, *ins, *p1, *p2, *lc, *data, *le;
        Bytes sent;
    };
    const Case cases[] = {
        {"Le only", "00", "B0", "00", "00", nullptr, nullptr, "10", kReadCardNumber},
        {"empty Lc, no Le", "00", "A4", "04", "00", "", nullptr, nullptr, {0x00, 0xA4, 0x04, 0x00, 0x00}},
        {"Lc, data and Le", "00", "A4", "04", "00", "08", "A000000172950001", "00", kSelectFisc},
        {"data shorter than Lc", "00", "D2", "03", "04", "04", "1122", nullptr,
         {0x00, 0xD2, 0x03, 0x04, 0x04, 0x11, 0x22, 0x00, 0x00}},
        {"empty Le", "00", "B2", "01", "04", nullptr, nullptr, "", {0x00, 0xB2, 0x01, 0x04, 0x00}},
        {"header only", "80", "CA", "00", "00", nullptr, nullptr, nullptr, {0x80, 0xCA, 0x00, 0x00}},
    };
    std::vector<Bytes> expected = bench->Commands();
    for (const auto& c : cases) {
        engine->Transmit(c.cla, c.ins, c.p1, c.p2, c.lc, c.data, c.le);
        expected.push_back(c.sent);
    }
    EXPECT_EQ(bench->Commands(), expected);
}

TEST_P(EngineOnReader, TransmitTurnsStatusWordsIntoCodes) {
    ConnectTheCard();
    struct Case {
        const char* what;
        std::optional<std::uint16_t> sw;  // else `raw`
        Bytes raw;
        std::int32_t result;
        const char* shSW12;
        const char* text;  // nullptr: ErrorText untouched
    };
    const Case cases[] = {
        {"66 02", 0x6602, {}, 0, "6602", nullptr},
        {"6A 82", 0x6A82, {}, 0x6A82, "6A82", "Other Error! (6a82)"},
        {"66 08", 0x6608, {}, code::kPinError, "6608", "PIN Error. (5031)"},
        // Only the status word counts: data that begin with 66 02 are data.
        {"data beginning with 66 02", std::nullopt, {0x66, 0x02, 0x01, 0x6A, 0x82}, 0x6A82, "6A82",
         "Other Error! (6a82)"},
        {"data 66 02, status 66 08", std::nullopt, {0x66, 0x02, 0x66, 0x08}, code::kPinError, "6608",
         "PIN Error. (5031)"},
        {"data then 66 02", std::nullopt, {0x01, 0x02, 0x66, 0x02}, 0, "6602", nullptr},
        {"data then 90 00", std::nullopt, {0x01, 0x02, 0x90, 0x00}, 0, "9000", "Command successful. (0)"},
    };
    for (const auto& c : cases) {
        if (c.sw)
            bench->AnswerNextStatus(*c.sw);
        else
            bench->AnswerNextRaw(c.raw);
        engine->MapResult(5040);  // a text to see untouched
        EXPECT_EQ(engine->Transmit("00", "B0", "00", "00", nullptr, nullptr, "10"), c.result) << c.what;
        EXPECT_EQ(Text("shSW12"), c.shSW12) << c.what;
        EXPECT_EQ(ErrorInfo(), c.text ? c.text : "Other Error! (13b0)") << c.what;
    }
}

TEST_P(EngineOnReader, TransmitRefusesAnswersThatAreNoResponse) {
    ConnectTheCard();
    constexpr std::int32_t kCommDataLost = static_cast<std::int32_t>(0x8010002Fu);
    Bytes full(270, 0x5A);
    full.insert(full.end(), {0x90, 0x00});
    Bytes over(271, 0x5A);
    over.insert(over.end(), {0x90, 0x00});
    struct Case {
        const char* what;
        Bytes raw;
        std::int32_t result;
        std::uint32_t length;
    };
    const Case cases[] = {
        {"one byte", {0x66}, kCommDataLost, 0},
        {"272 bytes", full, 0, 272},
        {"273 bytes", over, scard::kInsufficientBuffer, 0},
    };
    for (const auto& c : cases) {
        bench->AnswerNextRaw(c.raw);
        EXPECT_EQ(engine->Transmit("00", "B2", "01", "04", nullptr, nullptr, "00"), c.result) << c.what;
        // A refused answer leaves nothing to read, not even the length the
        // card layer claimed.
        EXPECT_EQ(engine->RecvLength, c.length) << c.what;
        EXPECT_EQ(card::LastResponse(*engine).has_value(), c.result == 0) << c.what;
    }
    // The card still answers afterwards.
    EXPECT_EQ(engine->Transmit("00", "B0", "00", "00", nullptr, nullptr, "10"), 0);
    EXPECT_EQ(engine->RecvLength, 18u);
}

// 66 02 in front of the data is no status word: a VERIFY answered with data
// 66 02 and status 66 08 is a wrong PIN. Only 90 00 verifies a PIN; a 66 02
// status is refused as the second-generation reader's dialog refuses it.
TEST_P(EngineOnReader, OnlyNinetyZeroZeroVerifiesThePin) {
    ConnectTheCard();
    engine->ReaderType = 1;
    struct Case {
        const char* what;
        Bytes raw;
        std::int32_t result;
        const char* text;
    };
    const Case cases[] = {
        {"data 66 02, status 66 08", {0x66, 0x02, 0x66, 0x08}, code::kPinError, "PIN Error. (5031)"},
        {"status 66 02", {0x66, 0x02}, 0x6602, "Other Error! (6602)"},
        {"data, then status 66 02", {0x01, 0x66, 0x02}, 0x6602, "Other Error! (6602)"},
    };
    for (const auto& c : cases) {
        bench->AnswerNextRaw(c.raw);
        EXPECT_EQ(engine->VerifyPIN(kova::Text::Ascii("1234")), c.result) << c.what;
        EXPECT_EQ(ErrorInfo(), c.text) << c.what;
        EXPECT_FALSE(process.PinVerified) << c.what;
    }
    // The card itself accepts the right PIN.
    EXPECT_EQ(engine->VerifyPIN(kova::Text::Ascii("1234")), 0);
    EXPECT_TRUE(process.PinVerified);
}

// A read answered with data 66 02 and an error status fills nothing.
TEST_P(EngineOnReader, CheckCardChangeTakesNoNumberFromAnErrorAnswer) {
    ConnectTheCard();
    // Sized first: an initializer-list vector grown by insert meets a false
    // -Warray-bounds of GCC 12 at -O3 (the release preset).
    Bytes answer(18, 0x11);
    answer[0] = 0x66, answer[1] = 0x02, answer[16] = 0x6A, answer[17] = 0x82;
    bench->AnswerNextRaw(answer);
    EXPECT_EQ(engine->CheckCardChange(), 0x6A82);
    EXPECT_EQ(ErrorInfo(), "Other Error! (6a82)");
    EXPECT_TRUE(process.CardNo.IsEmpty());
    EXPECT_EQ(engine->CheckCardChange(), 0);
    EXPECT_EQ(process.CardNo.Utf8(), "4D415354455230303030303030303031");  // normal.card
}

TEST_P(EngineOnReader, CheckCardChangeAfterASwap) {
    ConnectTheCard();
    EXPECT_EQ(engine->CheckCardChange(), 0);
    EXPECT_EQ(Text("CardChange"), "N");
    const std::string first = process.CardNo.Utf8();
    EXPECT_EQ(first, "4D415354455230303030303030303031");  // normal.card
    EXPECT_EQ(bench->Commands().back(), kReadCardNumber);

    bench->Swap(CardFile("other.card"));
    // Without a new connection the handle sees a removed card.
    EXPECT_EQ(engine->CheckCardChange(), code::kCardChanged);
    EXPECT_EQ(ErrorInfo(), "Card is Changed or Remove. (5035)");
    EXPECT_EQ(Text("CardChange"), "N");

    ASSERT_EQ(engine->ConnectCard(), 0);
    EXPECT_EQ(engine->CheckCardChange(), 0);
    EXPECT_EQ(Text("CardChange"), "Y");
    EXPECT_EQ(process.CardNo.Utf8(), first);
}

TEST_P(EngineOnReader, DisconnectCardEjectsAndTheHandleGoesStale) {
    ConnectTheCard();
    EXPECT_EQ(engine->DisconnectCard(), 0);
    EXPECT_EQ(engine->DisconnectCard(), scard::kInvalidHandle);
    EXPECT_EQ(engine->Transmit("00", "B0", "00", "00", nullptr, nullptr, "10"), scard::kInvalidHandle);
    // The card is still there for the next connection.
    EXPECT_EQ(engine->ConnectCard(), 0);
}

// A whole activation: the card's random number, the answer to it as Key,
// the PIN and the card data written; pulled, inserted and connected again,
// the card takes the new PIN and shows the new accounts.
TEST_P(EngineOnReader, AnActivatedPinAndCardDataStayOnTheCard) {
    ConnectTheCard();
    engine->ReaderType = 1;
    ASSERT_EQ(bench->Steer("random 0102030405060708").substr(0, 2), "OK");
    EXPECT_EQ(engine->DoActiveTAC(), 0);
    EXPECT_EQ(Text("RandomNo"), "0102030405060708");

    // The answer for that random number under the card's key (normal.card).
    engine->PutKey(kova::Text::Ascii("5DC8D5A6AF38131B"));
    engine->PutAPIN(kova::Text::Ascii("5678FFFFFFFFFFFF"));
    engine->PutASetData(kova::Text::Ascii("Y"));
    engine->PutAAccountNo(0, kova::Text::Ascii("0050000011112222"));
    engine->PutAAccountNo(1, kova::Text::Ascii("0050000033334444"));
    engine->PutAAuthInAccountNo(2, kova::Text::Ascii("009000000000555566667777"));
    EXPECT_EQ(engine->SetCardActive(), 0) << ErrorInfo();
    Bytes lastWrite{0x00, 0xD2, 0x08, 0x04, 0x18};  // in-account 7, the default twenty-four '0'
    lastWrite.insert(lastWrite.end(), 24, '0');
    EXPECT_EQ(bench->Commands().back(), lastWrite);

    bench->Pull();
    bench->Insert();
    ASSERT_EQ(engine->ConnectCard(), 0);
    EXPECT_EQ(engine->VerifyPIN(kova::Text::Ascii("1234")), code::kPinError);
    EXPECT_EQ(engine->VerifyPIN(kova::Text::Ascii("5678")), 0) << ErrorInfo();
    ASSERT_EQ(engine->ReadBasicData(), 0) << ErrorInfo();
    EXPECT_EQ(Text("AccountNo0"), "0050000011112222");
    EXPECT_EQ(Text("AccountNo1"), "0050000033334444");
    EXPECT_EQ(Text("AccountNo2"), "0000000000000000");  // was 0050987654321098
    EXPECT_EQ(engine->AccountCount, 2);
    ASSERT_EQ(engine->ReadAuthInAcctNo(), 0) << ErrorInfo();
    EXPECT_EQ(engine->AuthInCount, 1);
    EXPECT_EQ(Text("AuthInBankNo2"), "00900000");
    EXPECT_EQ(Text("AuthInAccountNo2"), "0000555566667777");
}

// SetCardData reads back what it wrote. One random number, and so one Key,
// serves SetPinActive and SetCardData in the same connection.
TEST_P(EngineOnReader, SetCardDataShowsWhatTheCardNowHolds) {
    ConnectTheCard();
    ASSERT_EQ(bench->Steer("random 1122334455667788").substr(0, 2), "OK");
    ASSERT_EQ(engine->DoActiveTAC(), 0);
    engine->PutKey(kova::Text::Ascii("46B3FC715E3BD567"));
    engine->PutAPIN(kova::Text::Ascii("4321FFFFFFFFFFFF"));
    EXPECT_EQ(engine->SetPinActive(), 0) << ErrorInfo();
    engine->PutAAccountNo(5, kova::Text::Ascii("0050999988887777"));
    EXPECT_EQ(engine->SetCardData(), 0) << ErrorInfo();
    EXPECT_EQ(Text("AccountNo5"), "0050999988887777");
    EXPECT_EQ(Text("AccountNo0"), "0000000000000000");
    EXPECT_EQ(engine->AccountCount, 1);
    EXPECT_EQ(engine->AuthInCount, 0);
    EXPECT_EQ(engine->VerifyPIN(kova::Text::Ascii("4321")), 0) << ErrorInfo();
}

}  // namespace
}  // namespace kova::bench
