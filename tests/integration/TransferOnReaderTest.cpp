// The transfer and the NB transfer on a bench (the TacOnReader fixture:
// normal.card with card key 2B7E...4F3C, sequence number 41, AccountNo0
// 0050123456789012), on the in-memory reader and on the real pcscd. The card
// computes each TAC with its own key; the tests compare with what the card
// model computes over the 80 bytes they expect, and decipher EncOutAccountNo
// and SessionTAC with the session key as the bank would.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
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
#include "dialogs/TransferDlgNew.h"
#include "tac/TransferTransactions.h"
#include "tests/integration/TacOnReader.h"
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
const std::string kAccount = "0050123456789012";     // AccountNo0 of the card
const std::string kElsewhere = "9990000000000001";   // none of the card's accounts
const Bytes kReadCardNumber = {0x00, 0xB0, 0x00, 0x00, 0x10};
const Bytes kVerify1234 = {0x00, 0x20, 0x00, 0x10, 0x08, 0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
const Bytes kKeypadVerify = {0x00, 0x20, 0x00, 0x10, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

kova::Text A(const std::string& ascii) { return kova::Text::Ascii(ascii); }
std::string Ansi(const char* utf8) { return kova::Text::FromUtf8(utf8).Ansi(); }

using Member = std::int32_t (CardEngine::*)(const PinText&);
struct Transfer {
    const char* name;
    Member member;
    const TransactionPlan& (*plan)();
};
const Transfer kTransfer{"transfer", &CardEngine::DoTransferTAC, &TransferPlan};
const Transfer kNBTransfer{"NB transfer", &CardEngine::DoNBTransferTAC, &NBTransferPlan};
const Transfer* const kBoth[] = {&kTransfer, &kNBTransfer};

// The transfer's own inputs over the fixture's: receiving bank 008, an
// in-account ending in 579, 1,234,567 units.
void TransferInputs(CardEngine& e, const char* pcode) {
    e.PutPCode(A(pcode));
    e.PutInBankNo(A("00812345"));
    e.PutInAccountNo(A("1234567890123579"));
    e.PutAmount(A("1234567"));
}

// The 80 bytes: PCode, Amount, FdId, FdChkCode, ServerDateTime, InAccountNo,
// AccountNo.
std::string TransferData(const char* pcode, const std::string& account = kAccount) {
    return std::string(pcode) + "00000123456700" + "FD000001" + "CHK00001" + "20240315093005" + "1234567890123579" +
           account;
}

// 00 E2 10 80 50 data 00.
Bytes TransferCommand(const std::string& data) {
    // Sized first: an initializer-list vector grown by insert meets a false
    // -Warray-bounds of GCC 12 at -O3 (the release preset).
    Bytes b(5 + data.size());
    b[0] = 0x00, b[1] = 0xE2, b[2] = 0x10, b[3] = 0x80, b[4] = 0x50;
    std::copy(data.begin(), data.end(), b.begin() + 5);
    b.push_back(0x00);
    return b;
}

bool IsTacCommand(const Bytes& b) { return b.size() > 1 && b[1] == 0xE2; }
bool IsVerify(const Bytes& b) { return b.size() > 1 && b[1] == 0x20; }

std::string CardTac(const std::string& sequence, const std::string& data) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    return ToHexText(fisc::ComputeTac(kCardKey, sequence, std::span(bytes, data.size())));
}
std::string Sequence(int n) { return fisc::SequenceText(static_cast<std::uint32_t>(n)); }

// What the plain reader's confirmation got, kept by the stand-in procedure.
struct ReinsertCall {
    std::string title;
    std::array<std::string, 4> labels, values;
    std::array<std::string, 2> extra;
    Bytes command;
};
std::vector<ReinsertCall> reinsertCalls;

// Stands in for the re-insert procedure once the same card is back: keeps
// what it was given, verifies the PIN, sends the TAC command.
std::int32_t StandInReinsert(CardEngine& engine, const PinText& pin, ReinsertDialog& dialog,
                             const ApduText& command) {
    std::array<std::uint8_t, kMaxCommandApdu> bytes{};
    const std::uint32_t n = BuildCommandApdu(command, bytes);
    reinsertCalls.push_back(
        {dialog.Title, dialog.RowLabel, dialog.RowValue, dialog.ExtraText, Bytes(bytes.begin(), bytes.begin() + n)});
    if (std::int32_t r = engine.VerifyPIN(pin)) return r;
    return engine.MapResult(card::Send(engine, command));
}

struct Breaker {
    const char* what;
    void (*apply)(CardEngine&);
    std::int32_t code;
    const char* text;
};

const Breaker kFdId{"FdId", [](CardEngine& e) { e.PutFdId(kova::Text::Null()); }, 5044, " FdId is not valid. (5044)"};
const Breaker kFdChkCode{"FdChkCode", [](CardEngine& e) { e.PutFdChkCode(A("CHK000012")); }, 5045,
                         " FdChkCode is not valid. (5045)"};
const Breaker kPCode{"PCode", [](CardEngine& e) { e.PutPCode(A("252")); }, 5047, " PCode is not valid. (5047)"};
const Breaker kAmount{"Amount", [](CardEngine& e) { e.PutAmount(A("1234567890123")); }, 5051,
                      " Amount is not valid. (5051)"};
const Breaker kServerDateTime{"ServerDateTime", [](CardEngine& e) { e.PutServerDateTime(A("202403150930051")); },
                              5052, " ServerDateTime is not valid. (5052)"};
const Breaker kInAccountNo{"InAccountNo", [](CardEngine& e) { e.PutInAccountNo(A("123456789012357")); }, 5050,
                           " InAccountNo is not valid. (5050)"};
const Breaker kAccountNo{"AccountNo", [](CardEngine& e) { e.PutAccountNo(A("")); }, 5046,
                         " AccountNo is not valid. (5046)"};
const Breaker kNotOnCard{"AccountNo on the card", [](CardEngine& e) { e.PutAccountNo(A(kElsewhere)); }, 5038,
                         "No this AccountNo. (5038)"};
const Breaker kInBankNo{"InBankNo", [](CardEngine& e) { e.PutInBankNo(A("0081234")); }, 5049,
                        " InBankNo is not valid. (5049)"};
const Breaker kToken{"SessionKey", [](CardEngine& e) { e.PutSessionKey(A(MakeToken(kTokenKey, kSession) + "0")); },
                     5043, " SessionKey is not valid. (5043)"};

struct InputOrder {
    const Transfer* transfer;
    std::vector<Breaker> order;
};
const InputOrder kInputOrders[] = {
    {&kTransfer,
     {kFdId, kFdChkCode, kPCode, kAmount, kServerDateTime, kInAccountNo, kAccountNo, kNotOnCard, kInBankNo, kToken}},
    {&kNBTransfer, {kFdId, kFdChkCode, kPCode, kAmount, kServerDateTime, kInAccountNo, kAccountNo, kInBankNo, kToken}},
};

// Breaking the inputs from the last of the order to the first: each call
// fails with the earliest broken input, after ReadBasicData and before any
// further card command, and leaves the outputs as they were.
TEST_P(TacOnReader, TransfersCheckEveryInputInTheirOrderAndTheFirstFailingWins) {
    for (const InputOrder& o : kInputOrders) {
        SCOPED_TRACE(o.transfer->name);
        SetInputs();
        TransferInputs(*engine, "2520");
        const auto outputs = Outputs();
        for (auto b = o.order.rbegin(); b != o.order.rend(); ++b) {
            SCOPED_TRACE(b->what);
            b->apply(*engine);
            const std::size_t before = bench->Commands().size();
            EXPECT_EQ(((*engine).*(o.transfer->member))(A("1234")), b->code);
            EXPECT_EQ(ErrorInfo(), b->text);
            const auto sent = CommandsAfter(before);
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent.back(), kReadCardNumber);  // ReadBasicData's last command
            EXPECT_EQ(Outputs(), outputs);
        }
    }
    EXPECT_TRUE(dialogs.Runs().empty());
}

// InBankNo of 7 characters: 5049 after the account check, so an account
// that is not the card's is 5038 first, on the transfer only.
TEST_P(TacOnReader, AShortInBankNoAfterTheAccountCheck) {
    const struct {
        const Transfer* transfer;
        std::string account;
        std::int32_t code;
    } cases[] = {
        {&kTransfer, kAccount, 5049},
        {&kTransfer, kElsewhere, 5038},
        {&kNBTransfer, kAccount, 5049},
        {&kNBTransfer, kElsewhere, 5049},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.transfer->name) + " " + c.account);
        TransferInputs(*engine, "2520");
        engine->PutInBankNo(A("0081234"));
        engine->PutAccountNo(A(c.account));
        EXPECT_EQ(((*engine).*(c.transfer->member))(A("1234")), c.code);
    }
}

TEST_P(TacOnReader, TransfersRefuseALongPinOnAPlainReaderAndUnknownReaderTypesBeforeAnyCardCommand) {
    TransferInputs(*engine, "2520");
    const auto outputs = Outputs();
    const struct {
        std::int32_t type;
        const char* pin;
        std::int32_t code;
    } cases[] = {
        {1, "12345678901234567", code::kParaInputError},
        {1, "一二三四五六七八九", code::kParaInputError},  // eighteen bytes in code page 950
        {0, "1234", code::kReaderTypeInvalid},
        {4, "1234", code::kReaderTypeInvalid},
    };
    for (const Transfer* t : kBoth) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(t->name) + " type " + std::to_string(c.type) + " " + c.pin);
            engine->ReaderType = c.type;
            const std::size_t before = bench->Commands().size();
            EXPECT_EQ(((*engine).*(t->member))(kova::Text::FromUtf8(c.pin)), c.code);
            EXPECT_TRUE(CommandsAfter(before).empty());
            EXPECT_EQ(Outputs(), outputs);
        }
    }
}

// The whole plain-reader transfer: the keypad confirmation shows the rows,
// the user pulls the card out and puts it back, types the in-account's last
// three digits 5, 7, 9 and presses OK; the procedure verifies the PIN,
// re-reads the card and sends the TAC command. Typing the wrong digits gets
// the dialog's message and no OK.
TEST_P(TacOnReader, TransfersOnAPlainReaderThroughTheKeypadConfirmation) {
    int sequence = 42;
    for (const Transfer* t : kBoth) {
        SCOPED_TRACE(t->name);
        TransferInputs(*engine, "2520");
        const ScardContext watched = process.SCardContext;
        auto digit = [](int d) { return UserStep::Press(CTransferDlgNew::kFirstDigitControl + d); };
        dialogs.PlanNext({UserStep::Seconds(), UserStep::Act([this] { bench->Pull(); }), UserStep::Seconds(),
                          UserStep::Act([this] { bench->Insert(); }), UserStep::Seconds(), digit(5), digit(7),
                          digit(9), UserStep::Press(kCommandOk)});
        const std::size_t before = bench->Commands().size();
        ASSERT_EQ(((*engine).*(t->member))(A("1234")), 0) << ErrorInfo();
        bench->Layer().ReleaseContext(watched);  // the dialog's; the procedure took a new one

        const auto& run = dialogs.Runs().back();
        EXPECT_EQ(run.dialogClass, DialogClass::CTransferDlgNew);
        EXPECT_EQ(run.result, kCommandOk);
        const std::string data = TransferData("2520");
        const auto sent = CommandsAfter(before);
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(std::count_if(sent.begin(), sent.end(), IsTacCommand), 1);
        EXPECT_EQ(sent.back(), TransferCommand(data));
        EXPECT_NE(std::find(sent.begin(), sent.end(), kVerify1234), sent.end());
        EXPECT_EQ(engine->IccSeqNo.Utf8(), Sequence(sequence));
        EXPECT_EQ(engine->TAC.Utf8(), CardTac(Sequence(sequence), data));
        ++sequence;
        EXPECT_EQ(Decipher(kSession, engine->EncOutAccountNo.Utf8()), kAccount);
        EXPECT_EQ(Decipher(kSession, engine->SessionTAC.Utf8()), kSession);
    }
}

// What the plain reader's dialog is given: the title, the four rows with the
// in-account text second (its last three characters 579 are the digits to
// type again) and the Gregorian date; the re-insert procedure gets the TAC
// command. Run with a dialog of the test's choosing in place of
// CTransferDlgNew.
TEST_P(TacOnReader, TransfersOnAPlainReaderHandTheirRowsAndCommandToTheReinsertProcedure) {
    int sequence = 42;
    for (const Transfer* t : kBoth) {
        SCOPED_TRACE(t->name);
        TransferInputs(*engine, "2521");  // the PCode picks no dialog on a plain reader
        TransactionPlan plan = t->plan();
        plan.makeReinsertDialog = &MakeTransferDlg;
        reinsertCalls.clear();
        ASSERT_EQ(RunTransaction(*engine, plan, A("1234"), &StandInReinsert), 0) << ErrorInfo();
        ASSERT_EQ(reinsertCalls.size(), 1u);
        const ReinsertCall& call = reinsertCalls[0];
        EXPECT_EQ(call.title, Ansi("轉帳確認"));
        const std::array<const char*, 4> labels = {"轉出帳號", "轉入帳號", "交易日期", "金    額"};
        const std::array<const char*, 4> values = {"005/0050123456789012", "008/1234567890123579",
                                                   "2024/03/15 09:30:05", "1,234,567"};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(call.labels[i], Ansi(labels[i])) << i;
            EXPECT_EQ(call.values[i], values[i]) << i;
        }
        EXPECT_EQ(call.extra, (std::array<std::string, 2>{"", ""}));
        const std::string data = TransferData("2521");
        EXPECT_EQ(call.command, TransferCommand(data));
        EXPECT_EQ(bench->Commands().back(), TransferCommand(data));
        EXPECT_EQ(engine->IccSeqNo.Utf8(), Sequence(sequence));
        EXPECT_EQ(engine->TAC.Utf8(), CardTac(Sequence(sequence), data));
        ++sequence;
        EXPECT_EQ(Decipher(kSession, engine->EncOutAccountNo.Utf8()), kAccount);
        EXPECT_EQ(Decipher(kSession, engine->SessionTAC.Utf8()), kSession);
    }
}

std::unique_ptr<ReinsertDialog> NoDialog(CardEngine&) { return nullptr; }

// A plan whose maker answers no dialog, or whose maker is null: an internal
// error once the inputs and the token passed, before the re-insert
// procedure (no eject, neither the PIN nor the TAC command sent), the
// outputs as they were.
TEST_P(TacOnReader, ATransferWhoseConfirmationCannotBeMadeStopsBeforeTheReinsert) {
    TransferInputs(*engine, "2520");
    const std::vector<std::string> outputs = Outputs();
    for (ReinsertDialogMaker::Make maker : {&NoDialog, ReinsertDialogMaker::Make{}}) {
        TransactionPlan plan = TransferPlan();
        plan.makeReinsertDialog = maker;
        reinsertCalls.clear();
        EXPECT_EQ(RunTransaction(*engine, plan, A("1234"), &StandInReinsert), static_cast<std::int32_t>(0x80100001u));
        EXPECT_EQ(ErrorInfo(), "An internal consistency check failed. (80100001)");
        EXPECT_TRUE(reinsertCalls.empty());
        const std::vector<Bytes> commands = bench->Commands();
        EXPECT_TRUE(std::none_of(commands.begin(), commands.end(),
                                 [](const Bytes& b) { return IsTacCommand(b) || IsVerify(b); }));
        EXPECT_EQ(Outputs(), outputs);
    }
}

struct ReaderCase {
    std::int32_t type;
    const char* pcode;
    DialogClass dialog;
};
const ReaderCase kReaderCases[] = {
    {2, "2521", DialogClass::CTWOREADERSHOW1}, {3, "2522", DialogClass::CTWOREADERSHOW1},
    {2, "2523", DialogClass::CTWOREADERSHOW1}, {3, "2524", DialogClass::CTWOREADERSHOW1},
    {2, "2520", DialogClass::CTwoReaderShowN}, {3, "2525", DialogClass::CTwoReaderShowN},
    {3, "2511", DialogClass::CTwoReaderShowN},
};

// Both transfers on both second-generation reader types, the dialog chosen
// by the whole PCode; the reader's user confirms (type 2 with the PIN on the
// reader's keypad); the outputs from the card's answer.
TEST_P(TacOnReader, TransfersOnASecondGenerationReaderByReaderTypeAndPCode) {
    int sequence = 42;
    for (const Transfer* t : kBoth) {
        for (const ReaderCase& c : kReaderCases) {
            SCOPED_TRACE(std::string(t->name) + " type " + std::to_string(c.type) + " " + c.pcode);
            OnSecondGenReader(c.type);
            TransferInputs(*engine, c.pcode);
            engine->EncOutAccountNo = A("old-enc-account");
            engine->SessionTAC = A("old-session-tac");
            const bool brief = c.dialog == DialogClass::CTWOREADERSHOW1;
            const bool pinEntry = c.type == 2 && !brief;  // the PIN asked for before the TAC
            if (pinEntry) Steer("user confirm pin=1234");
            Steer(c.type == 2 && brief ? "user confirm pin=1234" : "user confirm");

            const std::size_t before = bench->Commands().size();
            ASSERT_EQ(((*engine).*(t->member))(A(c.type == 3 ? "1234" : "")), 0) << ErrorInfo();
            EXPECT_EQ(ErrorInfo(), "Command successful. (0)");

            const std::string data = TransferData(c.pcode);
            const auto sent = CommandsAfter(before);
            ASSERT_GE(sent.size(), 2u);
            EXPECT_EQ(sent.back(), TransferCommand(data));
            EXPECT_EQ(sent[sent.size() - 2], c.type == 3 ? kVerify1234 : pinEntry ? kKeypadVerify : kReadCardNumber);

            const auto& run = dialogs.Runs().back();
            EXPECT_EQ(run.dialogClass, c.dialog);
            EXPECT_EQ(run.title, Ansi("轉帳確認"));
            if (brief) {
                EXPECT_EQ(run.texts.at(210),
                          Ansi(c.type == 2 ? "並依照字幕顯示需要按讀卡機上數字鍵輸入密碼並按"
                                           : "並  依  照  字  幕  顯  示  需  要  按  讀  卡  機  上"));
            } else {
                EXPECT_EQ(run.texts.at(212), Ansi(c.type == 2 ? "並依照字幕顯示需要按讀卡機上數字鍵輸入密"
                                                              : "並  依  照  字  幕  顯  示  需  要  按  讀  卡  機  上"));
                const std::array<const char*, 4> labels = {"轉出帳號", "轉入帳號", "交易日期", "金    額"};
                const std::array<const char*, 4> values = {"005/0050123456789012", "008/1234567890123579",
                                                           "113/03/15 09:30:05", "1,234,567"};
                for (int i = 0; i < 4; ++i) {
                    EXPECT_EQ(run.texts.at(201 + i), Ansi(labels[static_cast<std::size_t>(i)])) << i;
                    EXPECT_EQ(run.texts.at(205 + i), values[static_cast<std::size_t>(i)]) << i;
                }
                EXPECT_EQ(run.texts.at(209), "");
                EXPECT_EQ(run.texts.at(210), "");
            }

            EXPECT_EQ(engine->IccSeqNo.Utf8(), Sequence(sequence));
            EXPECT_EQ(engine->TAC.Utf8(), CardTac(Sequence(sequence), data));
            ++sequence;
            EXPECT_EQ(engine->EncOutAccountNo.Utf8().size(), 32u);
            EXPECT_EQ(Decipher(kSession, engine->EncOutAccountNo.Utf8()), kAccount);
            EXPECT_EQ(Decipher(kSession, engine->SessionTAC.Utf8()), kSession);
            Steer("user clear");
        }
    }
}

// Escape on CTWOREADERSHOW1 is 5036, on CTwoReaderShowN code 2 (every end
// value mapped); Enter is code 1 on both. The reader's 69 F0, whether its
// user cancels or lets the time run out, is 5037 on both; a card that
// refuses the TAC command gives its status word.
TEST_P(TacOnReader, TransfersCancelledOrTimedOutOnTheReaderDialogs) {
    struct Case {
        const char* what;
        const char* pcode;
        int press;                         // a command before the reader got anything
        std::vector<std::string> reader;  // else the steering of the reader's user and the card
        std::int32_t code;
        const char* text;
    };
    const Case cases[] = {
        {"Escape, instruction only", "2521", kCommandCancel, {}, code::kUserCancel,
         "User Cancel to do Txn Tac. (5036)"},
        {"Escape, with the rows", "2520", kCommandCancel, {}, 2, "Other Error! (2)"},
        {"Enter, instruction only", "2524", kCommandOk, {}, 1, "Other Error! (1)"},
        {"Enter, with the rows", "2525", kCommandOk, {}, 1, "Other Error! (1)"},
        {"reader time-out, instruction only", "2522", 0, {"user timeout"}, code::kConfirmTimeout,
         "User confirm time out (2nd gen reader input pin). (5037)"},
        {"reader time-out, with the rows", "2520", 0, {"user timeout"}, code::kConfirmTimeout,
         "User confirm time out (2nd gen reader input pin). (5037)"},
        {"reader cancel, instruction only", "2523", 0, {"user cancel"}, code::kConfirmTimeout,
         "User confirm time out (2nd gen reader input pin). (5037)"},
        {"reader cancel, with the rows", "2520", 0, {"user cancel"}, code::kConfirmTimeout,
         "User confirm time out (2nd gen reader input pin). (5037)"},
        {"card refuses, instruction only", "2521", 0, {"user confirm", "answer-next 6A82 ins=E2"}, 0x6A82,
         "Other Error! (6a82)"},
        {"card refuses, with the rows", "2520", 0, {"user confirm", "answer-next 6A82 ins=E2"}, 0x6A82,
         "Other Error! (6a82)"},
    };
    TransferInputs(*engine, "2520");
    const auto outputs = Outputs();
    for (const Transfer* t : kBoth) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(t->name) + ": " + c.what);
            OnSecondGenReader(3);
            engine->PutPCode(A(c.pcode));
            if (c.press)
                dialogs.PlanNext({UserStep::TimerMessage(1), UserStep::Press(c.press)});
            for (const std::string& line : c.reader) Steer(line);
            const std::size_t before = bench->Commands().size();
            EXPECT_EQ(((*engine).*(t->member))(A("1234")), c.code);
            EXPECT_EQ(ErrorInfo(), c.text);
            const auto sent = CommandsAfter(before);
            // A press comes before the reader saw anything; the reader's
            // refusal after it got the TAC command.
            EXPECT_EQ(std::any_of(sent.begin(), sent.end(), IsTacCommand), c.press == 0);
            EXPECT_EQ(Outputs(), outputs);
            Steer("user clear");
        }
    }
}

// Type 2 with the rows: the PIN entry on the reader comes first; a refused
// PIN ends the transfer before the TAC command.
TEST_P(TacOnReader, AWrongPinOnTheReadersKeypadNeverReachesTheTransfersTac) {
    OnSecondGenReader(2);
    TransferInputs(*engine, "2520");
    const auto outputs = Outputs();
    for (const Transfer* t : kBoth) {
        SCOPED_TRACE(t->name);
        Steer("user confirm pin=9999");
        const std::size_t before = bench->Commands().size();
        EXPECT_EQ(((*engine).*(t->member))(A("")), code::kPinError);
        EXPECT_EQ(ErrorInfo(), "PIN Error. (5031)");
        const auto sent = CommandsAfter(before);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), kKeypadVerify);
        EXPECT_EQ(Outputs(), outputs);
        Steer("user clear");
    }
}

// The NB transfer signs for an account that is not the card's: the card gets
// it in the TAC data and EncOutAccountNo carries it; the transfer refuses the
// same inputs with 5038 before the token check.
TEST_P(TacOnReader, TheNBTransferTakesAnAccountThatIsNotTheCards) {
    OnSecondGenReader(3);
    TransferInputs(*engine, "2520");
    engine->PutAccountNo(A(kElsewhere));
    const auto outputs = Outputs();
    std::size_t before = bench->Commands().size();
    EXPECT_EQ(engine->DoTransferTAC(A("1234")), code::kNoThisAccount);
    EXPECT_EQ(ErrorInfo(), "No this AccountNo. (5038)");
    EXPECT_EQ(CommandsAfter(before).back(), kReadCardNumber);
    EXPECT_EQ(Outputs(), outputs);
    EXPECT_TRUE(dialogs.Runs().empty());

    Steer("user confirm");
    before = bench->Commands().size();
    ASSERT_EQ(engine->DoNBTransferTAC(A("1234")), 0) << ErrorInfo();
    const std::string data = TransferData("2520", kElsewhere);
    EXPECT_EQ(CommandsAfter(before).back(), TransferCommand(data));
    EXPECT_EQ(engine->IccSeqNo.Utf8(), "00000042");
    EXPECT_EQ(engine->TAC.Utf8(), CardTac("00000042", data));
    EXPECT_EQ(Decipher(kSession, engine->EncOutAccountNo.Utf8()), kElsewhere);
    EXPECT_EQ(Decipher(kSession, engine->SessionTAC.Utf8()), kSession);
    EXPECT_EQ(dialogs.Runs().back().texts.at(205), "005/" + kElsewhere);
}

// The same inputs give both transfers the same TAC command, on either
// dialog; the card's sequence number alone tells their TACs apart.
TEST_P(TacOnReader, BothTransfersSendTheSameCommandForTheSameInputs) {
    OnSecondGenReader(3);
    int sequence = 42;
    for (const char* pcode : {"2521", "2520"}) {
        SCOPED_TRACE(pcode);
        TransferInputs(*engine, pcode);
        std::vector<Bytes> commands;
        for (const Transfer* t : kBoth) {
            Steer("user confirm");
            const std::size_t before = bench->Commands().size();
            ASSERT_EQ(((*engine).*(t->member))(A("1234")), 0) << t->name << ": " << ErrorInfo();
            const auto sent = CommandsAfter(before);
            EXPECT_EQ(std::count_if(sent.begin(), sent.end(), IsTacCommand), 1);
            EXPECT_EQ(std::count_if(sent.begin(), sent.end(), IsVerify), 1);
            commands.push_back(sent.back());
            EXPECT_EQ(engine->TAC.Utf8(), CardTac(Sequence(sequence++), TransferData(pcode))) << t->name;
        }
        EXPECT_EQ(commands[0], commands[1]);
        EXPECT_EQ(commands[0], TransferCommand(TransferData(pcode)));
    }
}

// A token of another key: 5034 after the input checks, no TAC, the outputs
// as they were.
TEST_P(TacOnReader, TransfersWithATokenOfAnotherKeyLeaveTheOutputs) {
    OnSecondGenReader(3);
    TransferInputs(*engine, "2520");
    engine->PutSessionKey(A(MakeToken("Another-Key-0123", kSession)));
    const auto outputs = Outputs();
    for (const Transfer* t : kBoth) {
        SCOPED_TRACE(t->name);
        const std::size_t before = bench->Commands().size();
        EXPECT_EQ(((*engine).*(t->member))(A("1234")), code::kNotBanksServer);
        EXPECT_EQ(ErrorInfo(), "Web Server is not Bank's (check 'ATM'). (5034)");
        const auto sent = CommandsAfter(before);
        EXPECT_TRUE(std::none_of(sent.begin(), sent.end(), IsTacCommand));
        EXPECT_EQ(Outputs(), outputs);
    }
    EXPECT_TRUE(dialogs.Runs().empty());
}

}  // namespace
}  // namespace kova::bench
