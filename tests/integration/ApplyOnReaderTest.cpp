// The application TAC on a bench (the TacOnReader fixture: normal.card,
// card key 2B7E...4F3C, sequence number 41), on the in-memory reader and on
// the real pcscd with the emulated card: the dialog choice, the input order,
// the 52 bytes the card signs, the card's TAC, EncID deciphered back, and a
// whole confirmation on a plain reader with the card pulled and put back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "card/wire/ApduText.h"
#include "dialogs/ReaderInstructionTexts.h"
#include "engine/CardEngine.h"
#include "engine/ResultCodes.h"
#include "kova_settings.h"
#include "layers/HexText.h"
#include "pcsc/Transmit.h"
#include "platform/memory/ScriptedDialogLayer.h"
#include "tac/ApplyTransaction.h"
#include "tests/integration/ApplyOnReader.h"
#include "tests/unit/SessionCipher.h"
#include "tools/fisc-card/FiscCrypto.h"

namespace kova::bench {
namespace {

using test::Decipher;
using test::MakeToken;

const std::string kTokenKey = "TokenKey-0123456";
const std::string kSession = std::string(settings::kBankCode) + "Session-Key1";
const fisc::CardKey kCardKey = {0x2B, 0x7E, 0x15, 0x16, 0x28, 0xAE, 0xD2, 0xA6,
                                0xAB, 0xF7, 0x15, 0x88, 0x09, 0xCF, 0x4F, 0x3C};
const Bytes kReadCardNumber = {0x00, 0xB0, 0x00, 0x00, 0x10};
const Bytes kKeypadVerify = {0x00, 0x20, 0x00, 0x10, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
const Bytes kVerify1234 = {0x00, 0x20, 0x00, 0x10, 0x08, 0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
const std::string kId = "A123456789      ";  // A123456789 as its setter stores it
const std::string kBlanks10(10, ' ');
// PCode, ID, FdChkCode, ServerDateTime, then CTelNo.
const std::string kSigned = "2590A123456789      CHK0000120240315093005";
const std::string kReaderII = "Todos eCode Connectable II 00 00";

kova::Text A(const std::string& ascii) { return kova::Text::Ascii(ascii); }
std::string Ansi(const char* utf8) { return kova::Text::FromUtf8(utf8).Ansi(); }

Bytes ApplyTacBytes(const std::string& telNo) {
    const std::string data = kSigned + telNo;
    // Sized first: an initializer-list vector grown by insert meets a false
    // -Warray-bounds of GCC 12 at -O3 (the release preset).
    Bytes b(5 + data.size());
    b[0] = 0x00, b[1] = 0xE2, b[2] = 0x10, b[3] = 0x80, b[4] = 0x34;
    std::copy(data.begin(), data.end(), b.begin() + 5);
    b.push_back(0x00);
    return b;
}

bool IsTacCommand(const Bytes& b) { return b.size() > 1 && b[1] == 0xE2; }

std::string CardTac(int sequence, const std::string& data) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    return ToHexText(
        fisc::ComputeTac(kCardKey, fisc::SequenceText(static_cast<std::uint32_t>(sequence)), std::span(bytes, data.size())));
}

// What the stand-in for the re-insert procedure was given.
struct ReinsertCall {
    DialogClass dialog;
    std::string title;
    std::array<std::string, 4> labels, values;
    Bytes command;
};
std::vector<ReinsertCall> calls;

std::int32_t StandInReinsert(CardEngine& engine, const PinText& pin, ReinsertDialog& dialog, const ApduText& command) {
    std::array<std::uint8_t, kMaxCommandApdu> bytes{};
    const std::uint32_t n = BuildCommandApdu(command, bytes);
    calls.push_back({dialog.Class(), dialog.Title, dialog.RowLabel, dialog.RowValue, Bytes(bytes.begin(), bytes.begin() + n)});
    if (std::int32_t r = engine.VerifyPIN(pin)) return r;
    return engine.MapResult(card::Send(engine, command));
}

}  // namespace

void ApplyOnReader::SetUp() {
    TacOnReader::SetUp();
    calls.clear();
    engine->PutPCode(A("2590"));
    engine->PutID(A("A123456789"));
    engine->EncID = A("old-enc-id");
}

std::vector<std::string> ApplyOnReader::AllOutputs() {
    std::vector<std::string> out = Outputs();
    out.push_back(engine->EncID.Utf8());
    return out;
}

void ApplyOnReader::ExpectSigned(int sequence, const std::string& telNo) {
    EXPECT_EQ(engine->IccSeqNo.Utf8(), fisc::SequenceText(static_cast<std::uint32_t>(sequence)));
    EXPECT_EQ(engine->TAC.Utf8(), CardTac(sequence, kSigned + telNo));
    EXPECT_EQ(Decipher(kSession, engine->EncID.Utf8()), kId);
    EXPECT_EQ(Decipher(kSession, engine->SessionTAC.Utf8()), kSession);
    EXPECT_EQ(engine->EncOutAccountNo.Utf8(), "old-enc-account");
}

namespace {

// ---- The dialog choice ----

enum class Name { Bench, ConnectableII, Short };

struct ChoiceCase {
    std::int32_t readerType;
    std::int32_t applyType;
    Name name;
    DialogClass dialog;
    int templateId;
    std::size_t rows;
    std::int32_t seconds;  // 0: the reader keeps the time
    const char* title;
};

const ChoiceCase kChoices[] = {
    {3, 1, Name::Bench, DialogClass::CDoApplyTACDlg152, 205, 2, 0, "晶片卡申請網銀"},
    {3, 2, Name::Bench, DialogClass::CDoApplyTACDlg151, 206, 3, 0, "解除網銀密碼鎖定之線上申請"},
    {3, 1, Name::ConnectableII, DialogClass::CDoApplyTACDlg152, 205, 2, 0, "晶片卡申請網銀"},
    {3, 4, Name::ConnectableII, DialogClass::CDoApplyTACDlg151, 206, 3, 0, "網銀非約定帳號轉帳"},
    {2, 1, Name::ConnectableII, DialogClass::CTWOREADERSHOW1, 105, 0, 0, "晶片卡申請網銀"},
    {2, 3, Name::ConnectableII, DialogClass::CTWOREADERSHOW1, 105, 0, 0, "網銀非約定帳號轉帳功能之申請/註銷"},
    {2, 7, Name::ConnectableII, DialogClass::CTWOREADERSHOW1, 105, 0, 0, "晶片卡轉帳"},
    {2, 1, Name::Short, DialogClass::CDoApplyTACDlg252, 208, 2, 0, "晶片卡申請網銀"},
    {2, 2, Name::Bench, DialogClass::CDoApplyTACDlg252, 208, 2, 0, "解除網銀密碼鎖定之線上申請"},
    {2, 3, Name::Bench, DialogClass::CDoApplyTACDlg251, 207, 3, 0, "網銀非約定帳號轉帳功能之申請/註銷"},
    {2, 0, Name::Short, DialogClass::CDoApplyTACDlg251, 207, 3, 0, "晶片卡轉帳"},
    {1, 1, Name::Bench, DialogClass::CDoApplyTACDlg1, 204, 2, 90, "晶片卡申請網銀"},
    {1, 2, Name::Bench, DialogClass::CDoApplyTACDlg1, 204, 2, 90, "解除網銀密碼鎖定之線上申請"},
    {1, 3, Name::Bench, DialogClass::CDoApplyTACDlg, 203, 3, 45, "網銀非約定帳號轉帳功能之申請/註銷"},
    {1, 4, Name::Bench, DialogClass::CDoApplyTACDlg, 203, 3, 45, "網銀非約定帳號轉帳"},
    {1, 5, Name::Bench, DialogClass::CDoApplyTACDlg, 203, 3, 45, "晶片卡轉帳"},
    {0, 2, Name::Bench, DialogClass::CDoApplyTACDlg1, 204, 2, 90, "解除網銀密碼鎖定之線上申請"},
    {0, 7, Name::Bench, DialogClass::CDoApplyTACDlg, 203, 3, 45, "晶片卡轉帳"},
    {4, 1, Name::Bench, DialogClass::CDoApplyTACDlg1, 204, 2, 90, "晶片卡申請網銀"},
    {-1, -1, Name::Bench, DialogClass::CDoApplyTACDlg, 203, 3, 45, "晶片卡轉帳"},
};

// The rows of the two- and three-row dialogs, label and value.
const std::array<const char*, 2> kTwoLabels = {"身分證號", "交易日期"};
const std::array<const char*, 3> kThreeLabels = {"身分證號", "手機號碼", "交易日期"};
const std::array<std::string, 2> kTwoValues = {kId, "2024/03/15 09:30:05"};
const std::array<std::string, 3> kThreeValues = {kId, "0912345678", "2024/03/15 09:30:05"};

// The labels and values of a two- or three-row dialog, no further row, and
// empty extra texts.
void ExpectRows(const ScriptedDialogLayer::Run& run, std::size_t rows) {
    for (std::size_t i = 0; i < 3; ++i) {
        const int label = 201 + static_cast<int>(i), value = 205 + static_cast<int>(i);
        if (i < rows) {
            EXPECT_EQ(run.texts.at(label), Ansi(rows == 2 ? kTwoLabels[i] : kThreeLabels[i])) << i;
            EXPECT_EQ(run.texts.at(value), rows == 2 ? kTwoValues[i] : kThreeValues[i]) << i;
        } else {
            EXPECT_EQ(run.texts.count(label), 0u) << i;
            EXPECT_EQ(run.texts.count(value), 0u) << i;
        }
    }
    EXPECT_EQ(run.texts.at(209), "");
    EXPECT_EQ(run.texts.at(210), "");
}

// Every case of the table through the engine: the re-insert pair shows its
// rows and counts down from its limit (Cancel after the first second: 5036);
// on a second-generation reader the dialog shows its rows (CTWOREADERSHOW1
// only the instruction), the reader takes the PIN step of its type and the
// card signs.
TEST_P(ApplyOnReader, TheDialogByReaderTypeApplyTypeAndReaderName) {
    engine->PutCTelNo(A("0912345678"));
    int sequence = 42;
    for (const ChoiceCase& c : kChoices) {
        const std::string name = c.name == Name::ConnectableII ? kReaderII
                                 : c.name == Name::Short       ? "Todos eCode Connectable I"
                                                               : bench->CardReader();
        SCOPED_TRACE("type " + std::to_string(c.readerType) + " ApplyType " + std::to_string(c.applyType) + " " + name);
        const ApplyDialogChoice choice = ChooseApplyDialog(c.readerType, c.applyType, name);
        EXPECT_EQ(choice.dialog, c.dialog);
        EXPECT_EQ(choice.rows, c.rows);
        EXPECT_EQ(choice.seconds, c.seconds);
        EXPECT_EQ(std::string(ApplyTitle(c.applyType)), c.title);

        const bool plain = c.readerType != 2 && c.readerType != 3;
        Steer(plain ? "reader plain" : "reader second-gen");
        engine->ReaderType = c.readerType;
        engine->PutApplyType(c.applyType);
        process.ReaderName = kova::Text::FromUtf8(name);
        const auto outputs = AllOutputs();
        const std::size_t runs = dialogs.Runs().size();
        const std::size_t before = bench->Commands().size();

        if (plain) {
            dialogs.PlanNext({UserStep::Seconds(), UserStep::Press(kCommandCancel)});
            const ScardContext watched = process.SCardContext;
            EXPECT_EQ(engine->DoApplyTAC(A("1234")), code::kUserCancel);
            bench->Layer().ReleaseContext(watched);
            ASSERT_EQ(dialogs.Runs().size(), runs + 1);
            const auto& run = dialogs.Runs().back();
            EXPECT_EQ(run.dialogClass, c.dialog);
            EXPECT_EQ(run.templateId, c.templateId);
            EXPECT_EQ(run.title, Ansi(c.title));
            EXPECT_EQ(run.During(1), (std::vector<std::string>{"text 213 " + std::to_string(c.seconds - 1)}));
            ExpectRows(run, c.rows);
            const auto sent = CommandsAfter(before);
            EXPECT_TRUE(std::none_of(sent.begin(), sent.end(), IsTacCommand));
            EXPECT_EQ(AllOutputs(), outputs);
        } else {
            // Type 2: the reader takes the PIN on its keypad (CTWOREADERSHOW1
            // with the TAC command itself, the others after an all-FF
            // VERIFY), then the confirmation; type 3: the script's PIN.
            const bool instructionOnly = c.dialog == DialogClass::CTWOREADERSHOW1;
            if (c.readerType == 2 && !instructionOnly) Steer("user confirm pin=1234");
            Steer(c.readerType == 2 && instructionOnly ? "user confirm pin=1234" : "user confirm");
            ASSERT_EQ(engine->DoApplyTAC(A(c.readerType == 3 ? "1234" : "")), 0) << ErrorInfo();
            EXPECT_EQ(ErrorInfo(), "Command successful. (0)");
            ASSERT_EQ(dialogs.Runs().size(), runs + 1);
            const auto& run = dialogs.Runs().back();
            EXPECT_EQ(run.dialogClass, c.dialog);
            EXPECT_EQ(run.templateId, c.templateId);
            EXPECT_EQ(run.title, Ansi(c.title));
            if (instructionOnly) {
                EXPECT_EQ(run.texts.at(210), Ansi(reader_text::kKeypadPin));
            } else {
                ExpectRows(run, c.rows);
            }
            const auto sent = CommandsAfter(before);
            ASSERT_GE(sent.size(), 2u);
            const Bytes& beforeTac = c.readerType == 3 ? kVerify1234 : instructionOnly ? kReadCardNumber : kKeypadVerify;
            EXPECT_EQ(sent[sent.size() - 2], beforeTac);
            EXPECT_EQ(sent.back(), ApplyTacBytes("0912345678"));
            EXPECT_EQ(std::count_if(sent.begin(), sent.end(), IsTacCommand), 1);
            ExpectSigned(sequence++, "0912345678");
        }
    }
}

// Escape on the application's reader dialogs is 5036, Enter 1; the
// reader's time-out 69 F0 is 5037, on type 2 already at the PIN step.
TEST_P(ApplyOnReader, CancelEnterAndTimeOutOnTheApplicationsReaderDialogs) {
    const struct {
        std::int32_t readerType;
        std::int32_t applyType;
        DialogClass dialog;
        int press;  // before the reader got anything; 0: the reader times out
        std::int32_t code;
        const char* text;
        bool tacSent;
    } cases[] = {
        {3, 2, DialogClass::CDoApplyTACDlg151, kCommandCancel, 5036, "User Cancel to do Txn Tac. (5036)", false},
        {2, 1, DialogClass::CDoApplyTACDlg252, kCommandCancel, 5036, "User Cancel to do Txn Tac. (5036)", false},
        {3, 1, DialogClass::CDoApplyTACDlg152, kCommandOk, 1, "Other Error! (1)", false},
        {3, 3, DialogClass::CDoApplyTACDlg151, 0, 5037, "User confirm time out (2nd gen reader input pin). (5037)", true},
        {2, 4, DialogClass::CDoApplyTACDlg251, 0, 5037, "User confirm time out (2nd gen reader input pin). (5037)",
         false},
    };
    engine->PutCTelNo(A("0912345678"));
    Steer("reader second-gen");
    const auto outputs = AllOutputs();
    for (const auto& c : cases) {
        SCOPED_TRACE(DialogClassName(c.dialog) + std::string(c.press ? " press" : " time-out"));
        engine->ReaderType = c.readerType;
        engine->PutApplyType(c.applyType);
        if (c.press)
            dialogs.PlanNext({UserStep::TimerMessage(1), UserStep::Press(c.press)});
        else
            Steer("user timeout");
        const std::size_t before = bench->Commands().size();
        EXPECT_EQ(engine->DoApplyTAC(A("1234")), c.code);
        EXPECT_EQ(ErrorInfo(), c.text);
        EXPECT_EQ(dialogs.Runs().back().dialogClass, c.dialog);
        const auto sent = CommandsAfter(before);
        EXPECT_EQ(std::any_of(sent.begin(), sent.end(), IsTacCommand), c.tacSent);
        EXPECT_EQ(AllOutputs(), outputs);
        Steer("user clear");
    }
}

// ---- Inputs ----

struct Breaker {
    const char* what;
    void (*apply)(CardEngine&);
    std::int32_t code;
    const char* text;
};

// The setters fit ID and CTelNo to their widths, so only a never-set ID or
// a field holding another length fails.
const Breaker kApplyOrder[] = {
    {"FdChkCode", [](CardEngine& e) { e.PutFdChkCode(A("CHK0001")); }, 5045, " FdChkCode is not valid. (5045)"},
    {"PCode", [](CardEngine& e) { e.PutPCode(A("259")); }, 5047, " PCode is not valid. (5047)"},
    {"ServerDateTime", [](CardEngine& e) { e.PutServerDateTime(A("2024031509300")); }, 5052,
     " ServerDateTime is not valid. (5052)"},
    {"ID", [](CardEngine& e) { e.ID = kova::Text::Null(); }, 6001, "Other Error! (1771)"},
    {"CTelNo", [](CardEngine& e) { e.CTelNo = A("091234567"); }, 6002, " para input error. (6002)"},
    {"SessionKey", [](CardEngine& e) { e.PutSessionKey(A(MakeToken(kTokenKey, kSession).substr(1))); }, 5043,
     " SessionKey is not valid. (5043)"},
};

TEST_P(ApplyOnReader, EveryInputInItsOrderAndTheFirstFailingWins) {
    engine->PutApplyType(3);
    const auto outputs = AllOutputs();
    for (auto b = std::rbegin(kApplyOrder); b != std::rend(kApplyOrder); ++b) {
        SCOPED_TRACE(b->what);
        b->apply(*engine);
        const std::size_t before = bench->Commands().size();
        EXPECT_EQ(engine->DoApplyTAC(A("1234")), b->code);
        EXPECT_EQ(ErrorInfo(), b->text);
        const auto sent = CommandsAfter(before);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), kReadCardNumber);
        EXPECT_EQ(AllOutputs(), outputs);
    }
    EXPECT_TRUE(dialogs.Runs().empty());
}

// The PIN text is checked up front on reader type 1 only; type 0 goes to the
// confirmation, where VerifyPIN refuses the long PIN.
TEST_P(ApplyOnReader, APinOverSixteenBytesOnTypeOneAndOnTypeZero) {
    const std::string pin = "12345678901234567";
    engine->ReaderType = 1;
    std::size_t before = bench->Commands().size();
    EXPECT_EQ(RunTransaction(*engine, ApplyPlan(*engine), A(pin), &StandInReinsert), code::kParaInputError);
    EXPECT_TRUE(CommandsAfter(before).empty());
    EXPECT_TRUE(calls.empty());

    engine->ReaderType = 0;
    before = bench->Commands().size();
    EXPECT_EQ(RunTransaction(*engine, ApplyPlan(*engine), A(pin), &StandInReinsert), code::kParaInputError);
    EXPECT_EQ(calls.size(), 1u);
    const auto sent = CommandsAfter(before);
    EXPECT_FALSE(sent.empty());
    EXPECT_TRUE(std::none_of(sent.begin(), sent.end(), IsTacCommand));
}

// ---- The signed text and the outputs ----

// A CTelNo the page never set is ten blanks: in the text at offset 42 and in
// the dialog's row; afterwards the field holds them.
TEST_P(ApplyOnReader, TheFiftyTwoBytesWithCTelNoAtOffsetFortyTwo) {
    const struct {
        const char* what;
        bool setTelNo;
        std::int32_t applyType;
        const char* title;
        std::string telNo;
    } cases[] = {
        {"CTelNo never set", false, 7, "晶片卡轉帳", kBlanks10},
        {"CTelNo set", true, 4, "網銀非約定帳號轉帳", "0912345678"},
    };
    int sequence = 42;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        if (c.setTelNo) engine->PutCTelNo(A("0912345678"));
        engine->PutApplyType(c.applyType);
        ASSERT_EQ(RunTransaction(*engine, ApplyPlan(*engine), A("1234"), &StandInReinsert), 0) << ErrorInfo();
        EXPECT_EQ(ErrorInfo(), "Command successful. (0)");
        ASSERT_EQ(calls.size(), 1u);
        const Bytes expected = ApplyTacBytes(c.telNo);
        EXPECT_EQ(calls[0].command, expected);
        EXPECT_EQ(std::string(calls[0].command.begin() + 5 + 42, calls[0].command.begin() + 5 + 52), c.telNo);
        EXPECT_EQ(bench->Commands().back(), expected);
        EXPECT_EQ(calls[0].dialog, DialogClass::CDoApplyTACDlg);
        EXPECT_EQ(calls[0].title, Ansi(c.title));
        EXPECT_EQ(calls[0].values[1], c.telNo);
        EXPECT_EQ(engine->CTelNo.Utf8(), c.telNo);
        ExpectSigned(sequence++, c.telNo);
    }
}

// The whole plain-reader path: the dialog counts down, the user pulls the
// card out and puts it back, presses OK; the procedure verifies the PIN,
// re-reads the card and the card signs.
TEST_P(ApplyOnReader, OnAPlainReaderWithTheCardPulledAndPutBackDuringTheCountdown) {
    const struct {
        std::int32_t applyType;
        DialogClass dialog;
        int seconds;
        std::size_t rows;
    } cases[] = {
        {1, DialogClass::CDoApplyTACDlg1, 90, 2},
        {3, DialogClass::CDoApplyTACDlg, 45, 3},
    };
    int sequence = 42;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.applyType);
        engine->PutApplyType(c.applyType);
        const ScardContext watched = process.SCardContext;
        dialogs.PlanNext({UserStep::Seconds(), UserStep::Act([this] { bench->Pull(); }), UserStep::Seconds(),
                          UserStep::Act([this] { bench->Insert(); }), UserStep::Seconds(),
                          UserStep::Press(kCommandOk)});
        const std::size_t before = bench->Commands().size();
        ASSERT_EQ(engine->DoApplyTAC(A("1234")), 0) << ErrorInfo();
        EXPECT_EQ(ErrorInfo(), "Command successful. (0)");
        bench->Layer().ReleaseContext(watched);

        const auto& run = dialogs.Runs().back();
        EXPECT_EQ(run.dialogClass, c.dialog);
        EXPECT_EQ(run.result, kCommandOk);
        EXPECT_EQ(run.During(1), (std::vector<std::string>{"text 213 " + std::to_string(c.seconds - 1)}));
        EXPECT_EQ(run.During(3), (std::vector<std::string>{"enable 1", "focus 1"}));
        EXPECT_EQ(run.texts.at(205), kId);
        EXPECT_EQ(run.texts.at(205 + static_cast<int>(c.rows) - 1), "2024/03/15 09:30:05");
        EXPECT_EQ(run.texts.count(207), c.rows == 3 ? 1u : 0u);

        const auto sent = CommandsAfter(before);
        EXPECT_NE(std::find(sent.begin(), sent.end(), kVerify1234), sent.end());
        EXPECT_EQ(std::count_if(sent.begin(), sent.end(), IsTacCommand), 1);
        EXPECT_EQ(sent.back(), ApplyTacBytes(kBlanks10));
        ExpectSigned(sequence++, kBlanks10);
    }
}

}  // namespace
}  // namespace kova::bench
