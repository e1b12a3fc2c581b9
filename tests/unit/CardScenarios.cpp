// The card data and PIN scenarios, on any card bench: the same bodies run on
// the in-memory reader (CardScenariosInMemory.cpp) and on the real pcscd with
// the emulator. The card is the FISC card model, steered by its text
// commands; what it saw is read back from its log.
#include <gtest/gtest.h>

#include "card/wire/CardCommands.h"
#include "dialogs/ReaderInstructionTexts.h"
#include "dialogs/TwoReaderShow1.h"
#include "dialogs/TwoReaderShowN.h"
#include "engine/CardEngine.h"
#include "engine/ResultCodes.h"
#include "platform/linux/IconvCodec.h"
#include "platform/memory/ScriptedDialogLayer.h"
#include "tests/unit/CardScenarios.h"

namespace kova::test {
namespace {

const std::string kZeros16 = "0000000000000000";
const char* kTodos0 = "Todos eCode Connectable 0";

// The card the scenarios start from; each adds or overrides lines.
std::string CardText(const std::string& extra, const std::string& pin = "1234") {
    return bench::CardText("issuer-bank 00500000\n" + extra, pin, "4D415354455230303030303030303031");
}

std::string SecondGen(const std::string& extra = "") { return CardText("reader second-gen\n" + extra); }

}  // namespace

void CardScenario::SetUp() {
    InstallPlatformCodec();
    EngineOnReader::SetUp();
}

void CardScenario::Start(const std::string& cardText, int readerType, const std::string& reader) {
    CloseHandles();
    bench->Reset();
    if (!reader.empty()) bench->NameCardReader(reader);
    bench->SwapDescription(cardText);
    process = ProcessState{};
    engine.emplace(bench->Layer(), dialogs, process);
    engine->ReaderType = readerType;
    ConnectTheCard();
    ClearLog();
}

void CardScenario::Swap(const std::string& cardText) {
    bench->SwapDescription(cardText);
    ASSERT_EQ(engine->ConnectCard(), 0);
    ClearLog();
}

void CardScenario::Steer(const std::string& line) { ASSERT_EQ(bench->Steer(line).substr(0, 2), "OK") << line; }
void CardScenario::ClearLog() { Steer("clear-log"); }
std::vector<std::string> CardScenario::Seen() { return bench->CommandLines(); }

std::vector<std::string> CardScenario::Slots() {
    std::vector<std::string> out;
    for (const auto& s : engine->AccountNoSlot) out.push_back(s.Utf8());
    return out;
}

// ---- Basic data ----

TEST_P(CardScenario, AccountsInRecordsThreeAndFive) {
    Start(CardText("account 3 0050123456789012\naccount 5 0050987654321098\n"));
    ASSERT_EQ(engine->ReadBasicData(), 0);
    EXPECT_EQ(Slots(), (std::vector<std::string>{"0050123456789012", kZeros16, "0050987654321098", kZeros16, kZeros16,
                                                 kZeros16, kZeros16, kZeros16}));
    EXPECT_EQ(engine->AccountCount, 2);
    EXPECT_EQ(engine->MasterAccountNo.Utf8(), "0050123456789012");
    EXPECT_EQ(engine->IssuerBankNo.Utf8(), "00500000");
    EXPECT_EQ(process.CardNo.Utf8(), "4D415354455230303030303030303031");
    EXPECT_EQ(Seen().size(), 12u);
}

TEST_P(CardScenario, SixteenSpacesInRecordThree) {
    Start(CardText("account 3 0050123456789012\n"));
    ASSERT_EQ(engine->ReadBasicData(), 0);
    Swap(CardText("account 3 \"                \"\naccount 4 0050000000000004\n"));
    ASSERT_EQ(engine->ReadBasicData(), 0);
    EXPECT_EQ(Slots()[0], kZeros16);
    EXPECT_EQ(Slots()[1], "0050000000000004");
    EXPECT_EQ(engine->MasterAccountNo.Utf8(), "0050123456789012");
    EXPECT_EQ(engine->AccountCount, 1);
}

TEST_P(CardScenario, ZeroCharactersAndSpacesMixedArePresent) {
    Start(CardText("account 3 \"00000000        \"\n"));
    ASSERT_EQ(engine->ReadBasicData(), 0);
    EXPECT_EQ(Slots()[0], "00000000        ");
    EXPECT_EQ(engine->AccountCount, 1);
}

TEST_P(CardScenario, ThirtyZeroRemarkBytes) {
    Start(CardText("remark " + std::string(60, '0') + "\n"));
    ASSERT_EQ(engine->ReadBasicData(), 0);
    EXPECT_EQ(engine->CardRemark.Utf8(), std::string(60, '0'));
}

TEST_P(CardScenario, FailingReadRecordSix) {
    Start(CardText("account 3 0050000000000003\naccount 4 0050000000000004\naccount 5 0050000000000005\n"
                   "account 6 0050000000000006\naccount 7 0050000000000007\n"));
    ASSERT_EQ(engine->ReadBasicData(), 0);
    ASSERT_EQ(engine->AccountCount, 5);
    Steer("answer-next 6A83 ins=B2 p1=06");
    EXPECT_EQ(engine->ReadBasicData(), 0x6A83);
    EXPECT_EQ(Slots(), (std::vector<std::string>{"0050000000000003", "0050000000000004", "0050000000000005", kZeros16,
                                                 kZeros16, kZeros16, kZeros16, kZeros16}));
    EXPECT_EQ(engine->AccountCount, 5);
    EXPECT_EQ(engine->GetErrorInfo().Utf8(), "Other Error! (6a83)");
}

TEST_P(CardScenario, TwiceInARow) {
    Start(CardText("account 3 0050123456789012\naccount 10 0050987654321098\n"));
    ASSERT_EQ(engine->ReadBasicData(), 0);
    const auto first = Slots();
    const kova::Text remark = engine->CardRemark;
    ASSERT_EQ(engine->ReadBasicData(), 0);
    EXPECT_EQ(Slots(), first);
    EXPECT_EQ(engine->CardRemark, remark);
    EXPECT_EQ(engine->AccountCount, 2);
    // Another card without the account of record 10: its slot is cleared.
    Swap(CardText("account 3 0050123456789012\n"));
    ASSERT_EQ(engine->ReadBasicData(), 0);
    EXPECT_EQ(Slots()[7], kZeros16);
    EXPECT_EQ(engine->AccountCount, 1);
}

// ---- In-accounts and log ----

TEST_P(CardScenario, InAccountsInRecordsOneAndFour) {
    Start(CardText("in-account 1 00812345 0000111122223333\nin-account 4 00700000 0000444455556666\n"));
    ASSERT_EQ(engine->ReadAuthInAcctNo(), 0);
    EXPECT_EQ(engine->AuthInBankNo[0].Utf8(), "00812345");
    EXPECT_EQ(engine->AuthInAccountNo[0].Utf8(), "0000111122223333");
    EXPECT_EQ(engine->AuthInBankNo[3].Utf8(), "00700000");
    EXPECT_EQ(engine->AuthInAccountNo[3].Utf8(), "0000444455556666");
    for (int k : {1, 2, 4, 5, 6, 7}) {
        EXPECT_EQ(engine->AuthInBankNo[k].Utf8(), "00000000") << k;
        EXPECT_EQ(engine->AuthInAccountNo[k].Utf8(), kZeros16) << k;
    }
    EXPECT_EQ(engine->AuthInCount, 2);
}

TEST_P(CardScenario, LogNeedsAVerifiedHolderAndGivesEachRecordWhole) {
    std::string log;
    for (int r = 1; r <= 10; ++r) log += "log " + std::to_string(r) + " " + std::string(54, '3') + "0" + std::to_string(r % 10) + "\n";
    Start(CardText(log));
    EXPECT_EQ(engine->ReadTACLog(), code::kPinNotVerified);
    EXPECT_TRUE(Seen().empty());
    ASSERT_EQ(engine->VerifyPIN(kova::Text::Ascii("1234")), 0);
    ASSERT_EQ(engine->ReadTACLog(), 0);
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(engine->TACLog[k].Utf8().size(), 56u) << k;
        EXPECT_EQ(engine->TACLog[k].Utf8(), std::string(54, '3') + "0" + std::to_string((k + 1) % 10)) << k;
    }
}

// ---- PIN on a plain reader ----

TEST_P(CardScenario, VerifyBytesForFourAndSixteenDigits) {
    struct Case {
        const char* pin;
        const char* command;
    };
    const Case cases[] = {
        {"1234", "> 00 20 00 10 08 12 34 FF FF FF FF FF FF"},
        {"1234567890123456", "> 00 20 00 10 08 12 34 56 78 90 12 34 56"},
    };
    for (const auto& c : cases) {
        Start(CardText("", c.pin));
        EXPECT_EQ(engine->VerifyPIN(kova::Text::Ascii(c.pin)), 0);
        EXPECT_EQ(Seen(), (std::vector<std::string>{c.command}));
        EXPECT_TRUE(process.PinVerified);
    }
}

TEST_P(CardScenario, WrongPinThenThreeWrongPins) {
    Start(CardText(""));
    EXPECT_EQ(engine->VerifyPIN(kova::Text::Ascii("1111")), code::kPinError);
    EXPECT_EQ(engine->GetErrorInfo().Utf8(), "PIN Error. (5031)");
    EXPECT_EQ(engine->VerifyPIN(kova::Text::Ascii("2222")), code::kPinError);
    EXPECT_EQ(engine->VerifyPIN(kova::Text::Ascii("3333")), code::kFiscCardLocked);
    EXPECT_EQ(engine->VerifyPIN(kova::Text::Ascii("1234")), code::kFiscCardLocked);
    EXPECT_FALSE(process.PinVerified);
}

TEST_P(CardScenario, ChangePinOnAPlainReader) {
    Start(CardText(""));
    EXPECT_EQ(engine->ChangePIN(kova::Text::Ascii("4321"), kova::Text::Ascii("567890")), code::kPinError);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"> 00 A4 02 00 02 00 C2", "> 00 20 00 10 08 43 21 FF FF FF FF FF FF"}));
    ClearLog();
    EXPECT_EQ(engine->ChangePIN(kova::Text::Ascii("1234"), kova::Text::Ascii("567890")), 0);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"> 00 A4 02 00 02 00 C2", "> 00 20 00 10 08 12 34 FF FF FF FF FF FF",
                                                "> 00 D2 01 04 08 56 78 90 FF FF FF FF FF"}));
    ASSERT_EQ(engine->ConnectCard(), 0);
    EXPECT_EQ(engine->VerifyPIN(kova::Text::Ascii("567890")), 0);
}

// ---- PIN on a second-generation reader ----

TEST_P(CardScenario, TypeTwoKeypadCommandByReaderName) {
    struct Case {
        const char* reader;
        const char* command;
    };
    const Case cases[] = {
        {kTodos0, "> 00 20 00 10 08 FF FF FF FF FF FF FF FF"},
        {"Todos eCode Connectable II", "> 80 20 00 10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reader);
        Start(SecondGen(), 2, c.reader);
        const bool exactName = bench->CardReader() == kTodos0;
        if (std::string(c.reader) == kTodos0 && !exactName) continue;  // this bench cannot name a reader so
        Steer("user confirm pin=1234");
        EXPECT_EQ(engine->VerifyPIN(kova::Text::Ascii("")), 0);
        const std::string expected = exactName ? "> 00 20 00 10 08 FF FF FF FF FF FF FF FF" : "> 80 20 00 10";
        EXPECT_EQ(Seen(), (std::vector<std::string>{expected, "reader> 00 20 00 10 08 12 34 FF FF FF FF FF FF"}));
        EXPECT_TRUE(process.PinVerified);
        const auto& run = dialogs.Runs().back();
        EXPECT_EQ(run.dialogClass, DialogClass::CTwoReaderShow);
        EXPECT_EQ(run.title, kova::Text::FromUtf8(reader_text::kVerifyTitle).Ansi());
        EXPECT_EQ(run.timerMessages, 3);
    }
}

TEST_P(CardScenario, CancelLeavesTheFlag) {
    for (bool before : {false, true}) {
        Start(SecondGen(), 2);
        process.PinVerified = before;
        dialogs.PlanNext({UserStep::TimerMessage(1), UserStep::Press(kCommandCancel)});
        EXPECT_EQ(engine->VerifyPIN(kova::Text::Ascii("")), code::kUserCancel);
        EXPECT_EQ(engine->GetErrorInfo().Utf8(), "User Cancel to do Txn Tac. (5036)");
        EXPECT_EQ(process.PinVerified, before);
        EXPECT_TRUE(Seen().empty());
    }
}

TEST_P(CardScenario, CancelOnTheReaderIs5036) {
    Start(SecondGen(), 2);
    Steer("user cancel");
    EXPECT_EQ(engine->VerifyPIN(kova::Text::Ascii("")), code::kUserCancel);
    EXPECT_FALSE(process.PinVerified);
}

TEST_P(CardScenario, ChangePinOnTypeThree) {
    Start(SecondGen(), 3);
    EXPECT_EQ(engine->ChangePIN(kova::Text::Ascii("1234"), kova::Text::Ascii("567890")), 0);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"> 00 A4 02 00 02 00 C2", "> 00 20 00 10 08 12 34 FF FF FF FF FF FF",
                                                "> 00 D2 01 04 08 56 78 90 FF FF FF FF FF"}));
    EXPECT_TRUE(process.PinVerified);
    EXPECT_EQ(dialogs.Runs().back().title, kova::Text::FromUtf8(reader_text::kChangeTitle).Ansi());
    ASSERT_EQ(engine->ConnectCard(), 0);
    EXPECT_EQ(engine->VerifyPIN(kova::Text::Ascii("567890")), 0);
}

TEST_P(CardScenario, ChangePinOnTypeThreeWithAWrongOldPin) {
    Start(SecondGen(), 3);
    EXPECT_EQ(engine->ChangePIN(kova::Text::Ascii("9999"), kova::Text::Ascii("567890")), code::kPinError);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"> 00 A4 02 00 02 00 C2", "> 00 20 00 10 08 99 99 FF FF FF FF FF FF"}));
    EXPECT_FALSE(process.PinVerified);
}

// ---- The transaction dialogs with the card model as the reader ----

// An inquiry text of 28 bytes, as the TAC command carries it.
ApduText InquiryTac() {
    return card::TacCommand(0x1C, "32353030323032343031303231303330343541313233343536373839");
}

TEST_P(CardScenario, DetailedDialogTypeTwoPinOnTheReaderThenTac) {
    Start(SecondGen(), 2);
    Steer("user confirm pin=1234");
    Steer("user confirm");
    CTwoReaderShowN dialog(bench->Layer(), engine->RecvBuffer);
    dialog.ReaderType = 2;
    dialog.CardHandle = process.CardHandle;
    dialog.Command = InquiryTac();
    ASSERT_EQ(dialogs.RunModal(dialog), 0x9000);
    const auto seen = Seen();
    ASSERT_EQ(seen.size(), 4u) << ::testing::PrintToString(seen);
    EXPECT_EQ(seen[0], "> 00 20 00 10 08 FF FF FF FF FF FF FF FF");
    EXPECT_EQ(seen[1], "reader> 00 20 00 10 08 12 34 FF FF FF FF FF FF");
    EXPECT_EQ(seen[2].substr(0, 16), "> 00 E2 10 80 1C");
    EXPECT_EQ(seen[3].substr(0, 22), "reader> 00 E2 10 80 1C");
    EXPECT_EQ(dialog.RecvLength, 21u);  // 19 data bytes and 90 00
    EXPECT_EQ(engine->RecvBuffer[0], 0x12);
    EXPECT_EQ(dialogs.Runs().back().timerMessages, 3);
}

TEST_P(CardScenario, DetailedDialogPinCancelledOnTheReaderNeverSendsTheTac) {
    Start(SecondGen(), 2);
    Steer("user cancel");
    CTwoReaderShowN dialog(bench->Layer(), engine->RecvBuffer);
    dialog.ReaderType = 2;
    dialog.CardHandle = process.CardHandle;
    dialog.Command = InquiryTac();
    EXPECT_EQ(dialogs.RunModal(dialog), code::kConfirmTimeout);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"> 00 20 00 10 08 FF FF FF FF FF FF FF FF"}));
}

TEST_P(CardScenario, InstructionDialogTypeThreeAndTheReadersTimeout) {
    Start(SecondGen(), 3);
    Steer("user timeout");
    CTWOREADERSHOW1 dialog(bench->Layer(), engine->RecvBuffer);
    dialog.ReaderType = 3;
    dialog.CardHandle = process.CardHandle;
    dialog.Command = InquiryTac();
    dialog.PIN = PinCharacters(kova::Text::Ascii("1234"));
    EXPECT_EQ(dialogs.RunModal(dialog), code::kConfirmTimeout);
    const auto seen = Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "> 00 20 00 10 08 12 34 FF FF FF FF FF FF");
    EXPECT_EQ(seen[1].substr(0, 16), "> 00 E2 10 80 1C");
}

}  // namespace kova::test
