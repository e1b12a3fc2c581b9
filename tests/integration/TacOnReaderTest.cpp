// The TAC transactions on a bench: inquiry, login and the tax, fee and
// merchant payments against the FISC card model (normal.card: card key
// 2B7E...4F3C, sequence number 41, accounts in records 3 and 5), on the
// in-memory reader and on the real pcscd with the emulated card. The card
// computes each TAC with its own key; the tests compare with what the model
// computes over the bytes they expect, and decipher the enciphered outputs
// with the session key as the bank would.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "card/wire/ApduText.h"
#include "dialogs/ReaderInstructionTexts.h"
#include "engine/CardEngine.h"
#include "engine/ResultCodes.h"
#include "kova_settings.h"
#include "layers/HexText.h"
#include "pcsc/Transmit.h"
#include "platform/linux/IconvCodec.h"
#include "platform/memory/ScriptedDialogLayer.h"
#include "tac/Transactions.h"
#include "tests/integration/Bench.h"
#include "tests/integration/TacOnReader.h"
#include "tests/unit/SessionCipher.h"
#include "tools/fisc-card/FiscCrypto.h"

namespace kova::bench {

using test::Decipher;
using test::MakeToken;

namespace {

const std::string kTokenKey = "TokenKey-0123456";
const std::string kSession = std::string(settings::kBankCode) + "Session-Key1";
const fisc::CardKey kCardKey = {0x2B, 0x7E, 0x15, 0x16, 0x28, 0xAE, 0xD2, 0xA6,
                                0xAB, 0xF7, 0x15, 0x88, 0x09, 0xCF, 0x4F, 0x3C};
const std::string kCardNo = "4D415354455230303030303030303031";
const std::string kAccount = "0050123456789012";  // record 3, AccountNo0
const std::string kZeros16(16, '0');
const Bytes kReadCardNumber = {0x00, 0xB0, 0x00, 0x00, 0x10};
const Bytes kVerify1234 = {0x00, 0x20, 0x00, 0x10, 0x08, 0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
const Bytes kKeypadVerify = {0x00, 0x20, 0x00, 0x10, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
const char* kMerchantId = "M00000000000000000000000000042";  // 30 characters

kova::Text A(const std::string& ascii) { return kova::Text::Ascii(ascii); }
std::string Ansi(const char* utf8) { return kova::Text::FromUtf8(utf8).Ansi(); }

// 00 E2 10 80 Lc data 00.
Bytes TacBytes(std::uint8_t lc, const std::string& data) {
    // Sized first: an initializer-list vector grown by insert meets a false
    // -Warray-bounds of GCC 12 at -O3 (the release preset).
    Bytes b(5 + data.size());
    b[0] = 0x00, b[1] = 0xE2, b[2] = 0x10, b[3] = 0x80, b[4] = lc;
    std::copy(data.begin(), data.end(), b.begin() + 5);
    b.push_back(0x00);
    return b;
}

bool IsTacCommand(const Bytes& b) { return b.size() > 1 && b[1] == 0xE2; }

// The card's TAC over `data` with sequence number `sequence`, as hex.
std::string CardTac(const std::string& sequence, const std::string& data) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    return ToHexText(fisc::ComputeTac(kCardKey, sequence, std::span(bytes, data.size())));
}

std::string Sequence(int n) { return fisc::SequenceText(static_cast<std::uint32_t>(n)); }

// One transaction as the tests drive it.
using Member = std::int32_t (CardEngine::*)(const PinText&);
struct Transaction {
    const char* name;
    Member member;
    const TransactionPlan& (*plan)();
    const char* detailedPCode;  // CTwoReaderShowN on a second-generation reader
    const char* briefPCode;     // CTWOREADERSHOW1
    std::uint8_t lc;
    const char* afterPCode;     // the text after its first four characters, PCode
    bool enciphersAccount;
};

const Transaction kInquiry{"inquiry", &CardEngine::DoInquiryTAC, &InquiryPlan, nullptr, "2500", 0x1C,
                           "20240315093005"
                           "A123456789",
                           false};
const Transaction kTax{"tax", &CardEngine::DoPayTaxTAC, &TaxPaymentPlan, "2530", "2531", 0x55,
                       "00000000150000"
                       "FD000001"
                       "CHK00001"
                       "20240315093005"
                       "TAX01"
                       "0050123456789012"
                       "1234567890123456",
                       true};
const Transaction kFee{"fee", &CardEngine::DoPayFeeTAC, &FeePaymentPlan, "2560", "2564", 0x40,
                       "00000000150000"
                       "FD000001"
                       "CHK00001"
                       "20240315093005"
                       "0050123456789012",
                       true};
const Transaction kMerchant{"merchant", &CardEngine::DoPayMoneyTAC, &MerchantPaymentPlan, "2540", "2541", 0x5E,
                            "00000000150000"
                            "FD000001"
                            "CHK00001"
                            "20240315093005"
                            "M00000000000000000000000000042"
                            "0050123456789012",
                            true};
const Transaction* const kPayments[] = {&kTax, &kFee, &kMerchant};
const Transaction* const kAll[] = {&kInquiry, &kTax, &kFee, &kMerchant};

// What the plain reader's confirmation got, kept by the stand-in procedure.
struct ReinsertCall {
    std::string title;
    std::array<std::string, 4> labels, values;
    std::array<std::string, 2> extra;
    Bytes command;
    std::string pin;
};
std::vector<ReinsertCall> reinsertCalls;

// Stands in for the re-insert procedure: keeps what it was given, then does
// what the procedure does once the same card is back (verify the PIN, send
// the TAC command).
std::int32_t StandInReinsert(CardEngine& engine, const PinText& pin, ReinsertDialog& dialog,
                             const ApduText& command) {
    std::array<std::uint8_t, kMaxCommandApdu> bytes{};
    const std::uint32_t n = BuildCommandApdu(command, bytes);
    reinsertCalls.push_back({dialog.Title, dialog.RowLabel, dialog.RowValue, dialog.ExtraText,
                             Bytes(bytes.begin(), bytes.begin() + n), Utf16ToUtf8(pin.Wide())});
    if (std::int32_t r = engine.VerifyPIN(pin)) return r;
    return engine.MapResult(card::Send(engine, command));
}

}  // namespace

void TacOnReader::SetUp() {
    InstallPlatformCodec();
    reinsertCalls.clear();
    bench = &GetParam().make();
    bench->Reset();
    engine.emplace(bench->Layer(), dialogs, process);
    ASSERT_EQ(engine->ConnectDriver(), 0);
    engine->PutReaderName(kova::Text::FromUtf8(bench->CardReader()));
    ASSERT_EQ(engine->ConnectCard(), 0);
    engine->ReaderType = 1;
    engine->CipherKeyText = A(kTokenKey);
    SetInputs();
    engine->IccSeqNo = A("old-seq");
    engine->TAC = A("old-tac");
    engine->EncOutAccountNo = A("old-enc-account");
    engine->SessionTAC = A("old-session-tac");
}

void TacOnReader::SetInputs() {
    engine->PutSessionKey(A(MakeToken(kTokenKey, kSession)));
    engine->PutFdId(A("FD000001"));
    engine->PutFdChkCode(A("CHK00001"));
    engine->PutAmount(A("1500"));
    engine->PutServerDateTime(A("20240315093005"));
    engine->PutFeeType(A("TAX01"));
    engine->PutFeeName(kova::Text::FromUtf8("牌照稅"));
    engine->PutAccountNo(A(kAccount));
    engine->PutInAccountNo(A("1234567890123456"));
    engine->PutMerchantId(A(kMerchantId));
    engine->PutIdNo(A("A123456789"));
}

void TacOnReader::TearDown() {
    if (!bench || !engine) return;
    bench->Layer().Disconnect(process.CardHandle, scard::kLeaveCard);
    bench->Layer().ReleaseContext(process.SCardContext);
}

std::vector<std::string> TacOnReader::Outputs() {
    return {engine->IccSeqNo.Utf8(), engine->TAC.Utf8(), engine->EncOutAccountNo.Utf8(), engine->SessionTAC.Utf8()};
}

std::vector<Bytes> TacOnReader::CommandsAfter(std::size_t before) {
    std::vector<Bytes> all = bench->Commands();
    return std::vector<Bytes>(all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end());
}

std::string TacOnReader::ErrorInfo() { return engine->GetErrorInfo().Utf8(); }

void TacOnReader::Steer(const std::string& line) {
    const std::string reply = bench->Steer(line);
    EXPECT_EQ(reply.substr(0, 2), "OK") << line << ": " << reply;
}

void TacOnReader::OnSecondGenReader(std::int32_t readerType) {
    Steer("reader second-gen");
    engine->ReaderType = readerType;
}

namespace {

std::string Data(const Transaction& t, const char* pcode) { return std::string(pcode) + t.afterPCode; }

// ---- Inputs ----

// One input made to fail, as the page would set it.
struct Breaker {
    const char* what;
    void (*apply)(CardEngine&);
    std::int32_t code;
    const char* text;
};

const Breaker kFdId{"FdId", [](CardEngine& e) { e.PutFdId(A("FD00001")); }, 5044, " FdId is not valid. (5044)"};
const Breaker kFdChkCode{"FdChkCode", [](CardEngine& e) { e.PutFdChkCode(A("CHK0001")); }, 5045,
                         " FdChkCode is not valid. (5045)"};
const Breaker kFeeType{"FeeType", [](CardEngine& e) { e.PutFeeType(A("TAX1")); }, 5053, " FeeType  is not valid. (5053)"};
const Breaker kPCode{"PCode", [](CardEngine& e) { e.PutPCode(A("25300")); }, 5047, " PCode is not valid. (5047)"};
const Breaker kAmount{"Amount", [](CardEngine& e) { e.PutAmount(A("1234567890123")); }, 5051,
                      " Amount is not valid. (5051)"};
const Breaker kServerDateTime{"ServerDateTime", [](CardEngine& e) { e.PutServerDateTime(A("2024031509300")); }, 5052,
                              " ServerDateTime is not valid. (5052)"};
const Breaker kInAccountNo{"InAccountNo", [](CardEngine& e) { e.PutInAccountNo(A("123456789012345")); }, 5050,
                           " InAccountNo is not valid. (5050)"};
const Breaker kAccountNo{"AccountNo", [](CardEngine& e) { e.PutAccountNo(A("005012345678901")); }, 5046,
                         " AccountNo is not valid. (5046)"};
// Sixteen '0' match the card's empty slots, never an account.
const Breaker kNotOnCard{"AccountNo on the card", [](CardEngine& e) { e.PutAccountNo(A(kZeros16)); }, 5038,
                         "No this AccountNo. (5038)"};
const Breaker kFeeName{"FeeName", [](CardEngine& e) { e.PutFeeName(A("")); }, 5054, " FeeName is not valid. (5054)"};
const Breaker kMerchant29{"MerchantId", [](CardEngine& e) { e.PutMerchantId(A("M0000000000000000000000000004")); },
                          5057, " MerchantId is not valid. (5057)"};
const Breaker kIdNo{"IdNo", [](CardEngine& e) { e.PutIdNo(A("A12345678")); }, 5058, " IdNo is not valid. (5058)"};
const Breaker kToken{"SessionKey", [](CardEngine& e) { e.PutSessionKey(A(MakeToken(kTokenKey, kSession).substr(1))); },
                     5043, " SessionKey is not valid. (5043)"};

struct InputOrder {
    const Transaction* transaction;
    std::vector<Breaker> order;
};

const InputOrder kInputOrders[] = {
    {&kInquiry, {kPCode, kServerDateTime, kIdNo}},
    {&kTax, {kFdId, kFdChkCode, kFeeType, kPCode, kAmount, kServerDateTime, kInAccountNo, kAccountNo, kNotOnCard, kToken}},
    {&kFee, {kFdId, kFdChkCode, kPCode, kAmount, kServerDateTime, kAccountNo, kNotOnCard, kFeeName, kToken}},
    {&kMerchant, {kFdId, kFdChkCode, kPCode, kAmount, kServerDateTime, kMerchant29, kAccountNo, kNotOnCard, kToken}},
};

// Breaking the inputs from the last of the order to the first: each call
// fails with the earliest broken input, after ReadBasicData and before any
// further card command, and leaves the outputs as they were.
TEST_P(TacOnReader, EveryInputInItsOrderAndTheFirstFailingWins) {
    for (const InputOrder& o : kInputOrders) {
        SCOPED_TRACE(o.transaction->name);
        SetInputs();
        engine->PutPCode(A(o.transaction->detailedPCode ? o.transaction->detailedPCode : o.transaction->briefPCode));
        const auto outputs = Outputs();
        for (auto b = o.order.rbegin(); b != o.order.rend(); ++b) {
            SCOPED_TRACE(b->what);
            b->apply(*engine);
            const std::size_t before = bench->Commands().size();
            EXPECT_EQ(((*engine).*(o.transaction->member))(A("1234")), b->code);
            EXPECT_EQ(ErrorInfo(), b->text);
            const auto sent = CommandsAfter(before);
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent.back(), kReadCardNumber);  // ReadBasicData's last command
            EXPECT_TRUE(std::none_of(sent.begin(), sent.end(), IsTacCommand));
            EXPECT_EQ(Outputs(), outputs);
        }
    }
}

// Sixteen bytes of the PIN's 8-bit form at most: nine Chinese characters
// are eighteen.
TEST_P(TacOnReader, APinArgumentOverSixteenBytesOnAPlainReader) {
    for (const Transaction* t : kAll) {
        SCOPED_TRACE(t->name);
        engine->PutPCode(A(t->briefPCode));
        for (const char* pin : {"12345678901234567", "一二三四五六七八九"}) {
            const std::size_t before = bench->Commands().size();
            EXPECT_EQ(((*engine).*(t->member))(kova::Text::FromUtf8(pin)), code::kParaInputError);
            EXPECT_EQ(ErrorInfo(), " para input error. (6002)");
            EXPECT_TRUE(CommandsAfter(before).empty());
        }
    }
}

// A reader type the engine does not know sends nothing and says so.
TEST_P(TacOnReader, AReaderTypeOutsideOneToThreeIsRefusedBeforeAnyCardCommand) {
    const auto outputs = Outputs();
    for (const Transaction* t : kAll) {
        for (std::int32_t type : {0, 4, -1}) {
            SCOPED_TRACE(std::string(t->name) + " type " + std::to_string(type));
            engine->ReaderType = type;
            engine->PutPCode(A(t->briefPCode));
            const std::size_t before = bench->Commands().size();
            EXPECT_EQ(((*engine).*(t->member))(A("1234")), code::kReaderTypeInvalid);
            EXPECT_EQ(ErrorInfo(), "ReaderType is not valid. (5042)");
            EXPECT_TRUE(CommandsAfter(before).empty());
            EXPECT_EQ(Outputs(), outputs);
        }
    }
}

// A plan may take such reader types as a plain reader instead (the
// application TAC does): then the PIN argument is not checked up front and
// the re-insert procedure confirms.
TEST_P(TacOnReader, APlanCanConfirmOtherReaderTypesAsOnAPlainReader) {
    TransactionPlan plan = TaxPaymentPlan();
    plan.otherReaderTypes = OtherReaderTypes::AsPlainReader;
    engine->PutPCode(A(kTax.detailedPCode));
    int sequence = 42;
    for (std::int32_t type : {0, 4}) {
        SCOPED_TRACE(type);
        engine->ReaderType = type;
        reinsertCalls.clear();
        ASSERT_EQ(RunTransaction(*engine, plan, A("1234"), &StandInReinsert), 0) << ErrorInfo();
        EXPECT_EQ(reinsertCalls.size(), 1u);
        EXPECT_EQ(engine->TAC.Utf8(), CardTac(Sequence(sequence++), Data(kTax, kTax.detailedPCode)));
    }
}

TEST_P(TacOnReader, ATokenOfAnotherKeyLeavesTheOutputs) {
    engine->PutSessionKey(A(MakeToken("Another-Key-0123", kSession)));
    const auto outputs = Outputs();
    for (const Transaction* t : kPayments) {
        SCOPED_TRACE(t->name);
        engine->PutPCode(A(t->detailedPCode));
        const std::size_t before = bench->Commands().size();
        EXPECT_EQ(((*engine).*(t->member))(A("1234")), code::kNotBanksServer);
        EXPECT_EQ(ErrorInfo(), "Web Server is not Bank's (check 'ATM'). (5034)");
        const auto sent = CommandsAfter(before);
        EXPECT_TRUE(std::none_of(sent.begin(), sent.end(), IsTacCommand));
        EXPECT_EQ(Outputs(), outputs);
    }
}

// ---- Inquiry ----

TEST_P(TacOnReader, InquiryOnAPlainReaderVerifiesThePinAndSendsTheTwentyEightBytes) {
    engine->PutPCode(A("2500"));
    const std::size_t before = bench->Commands().size();
    ASSERT_EQ(engine->DoInquiryTAC(A("1234")), 0);
    EXPECT_EQ(ErrorInfo(), "Command successful. (0)");
    const std::string data = "250020240315093005A123456789";
    const auto sent = CommandsAfter(before);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[sent.size() - 2], kVerify1234);
    EXPECT_EQ(sent.back(), TacBytes(0x1C, data));
    EXPECT_EQ(engine->IccSeqNo.Utf8(), "00000042");
    EXPECT_EQ(engine->TAC.Utf8(), CardTac("00000042", data));
    EXPECT_EQ(engine->TAC.Utf8(), "80EA1BFF056A2FA1");  // the CBC-MAC worked out by hand
    // No enciphered outputs.
    EXPECT_EQ(engine->EncOutAccountNo.Utf8(), "old-enc-account");
    EXPECT_EQ(engine->SessionTAC.Utf8(), "old-session-tac");
    EXPECT_TRUE(process.PinVerified);
    EXPECT_FALSE(process.InquiryDone);
}

TEST_P(TacOnReader, InquiryWithAWrongPinOrARefusedTacCommand) {
    engine->PutPCode(A("2500"));
    const auto outputs = Outputs();
    std::size_t before = bench->Commands().size();
    EXPECT_EQ(engine->DoInquiryTAC(A("4321")), code::kPinError);
    EXPECT_EQ(ErrorInfo(), "PIN Error. (5031)");
    auto sent = CommandsAfter(before);
    EXPECT_TRUE(std::none_of(sent.begin(), sent.end(), IsTacCommand));
    EXPECT_EQ(Outputs(), outputs);

    Steer("answer-next 6A82 ins=E2");
    EXPECT_EQ(engine->DoInquiryTAC(A("1234")), 0x6A82);
    EXPECT_EQ(ErrorInfo(), "Other Error! (6a82)");
    EXPECT_EQ(Outputs(), outputs);
}

TEST_P(TacOnReader, InquiryOnTheReadersKeypadMarksTheInquiryDoneOnlyOnTypeTwo) {
    engine->PutPCode(A("2500"));
    const std::string data = "250020240315093005A123456789";
    struct Case {
        std::int32_t type;
        const char* user;
        const char* instruction;
        bool inquiryDone;
    };
    const Case cases[] = {
        {2, "confirm pin=1234", reader_text::kKeypadPin, true},
        {3, "confirm", reader_text::kConfirmOnReaderSpaced, false},
    };
    int sequence = 42;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        process.InquiryDone = false;
        OnSecondGenReader(c.type);
        Steer(std::string("user ") + c.user);
        const std::size_t before = bench->Commands().size();
        ASSERT_EQ(engine->DoInquiryTAC(A(c.type == 3 ? "1234" : "")), 0) << ErrorInfo();
        const auto sent = CommandsAfter(before);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), TacBytes(0x1C, data));
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(sent[sent.size() - 2], c.type == 3 ? kVerify1234 : kReadCardNumber);
        EXPECT_EQ(engine->IccSeqNo.Utf8(), Sequence(sequence));
        EXPECT_EQ(engine->TAC.Utf8(), CardTac(Sequence(sequence), data));
        ++sequence;
        EXPECT_EQ(process.InquiryDone, c.inquiryDone);
        const auto& run = dialogs.Runs().back();
        EXPECT_EQ(run.dialogClass, DialogClass::CTWOREADERSHOW1);
        EXPECT_EQ(run.title, Ansi("餘額查詢"));
        EXPECT_EQ(run.texts.at(210), Ansi(c.instruction));
    }
}

TEST_P(TacOnReader, InquiryCancelledOnTheDialogIs5036AndLeavesTheInquiryUndone) {
    engine->PutPCode(A("2500"));
    OnSecondGenReader(2);
    const auto outputs = Outputs();
    dialogs.PlanNext({UserStep::Press(kCommandCancel)});
    const std::size_t before = bench->Commands().size();
    EXPECT_EQ(engine->DoInquiryTAC(A("")), code::kUserCancel);
    EXPECT_EQ(ErrorInfo(), "User Cancel to do Txn Tac. (5036)");
    EXPECT_FALSE(process.InquiryDone);
    auto sent = CommandsAfter(before);
    EXPECT_TRUE(std::none_of(sent.begin(), sent.end(), IsTacCommand));
    EXPECT_EQ(Outputs(), outputs);
}

// ---- Login ----

TEST_P(TacOnReader, LoginWithoutAVerifiedHolderIs5033AndTouchesNothing) {
    const std::size_t before = bench->Commands().size();
    EXPECT_EQ(engine->DoLoginTAC(), code::kPinNotVerified);
    EXPECT_EQ(ErrorInfo(), "PIN is not verifyed. (5033)");
    EXPECT_TRUE(CommandsAfter(before).empty());
    EXPECT_EQ(engine->SessionTAC.Utf8(), "old-session-tac");
}

TEST_P(TacOnReader, LoginProofIsTheCardNumberTheEightSlotsAndTheSessionKey) {
    for (bool byInquiry : {false, true}) {
        SCOPED_TRACE(byInquiry ? "after an inquiry on the keypad" : "after VerifyPIN");
        process.PinVerified = !byInquiry;
        process.InquiryDone = byInquiry;
        engine->SessionTAC = A("old-session-tac");
        ASSERT_EQ(engine->DoLoginTAC(), 0) << ErrorInfo();
        EXPECT_EQ(ErrorInfo(), "Command successful. (0)");
        const std::string proof = engine->SessionTAC.Utf8();
        EXPECT_EQ(proof.size(), 352u);
        EXPECT_EQ(Decipher(kSession, proof), kCardNo + kAccount + kZeros16 + "0050987654321098" + kZeros16 +
                                                 kZeros16 + kZeros16 + kZeros16 + kZeros16 + kSession);
        EXPECT_EQ(process.PlainSessionKey.Utf8(), kSession);
    }
}

TEST_P(TacOnReader, ALoginWithABadTokenSendsNothingAndKeepsTheProof) {
    process.PinVerified = true;
    const struct {
        std::string token;
        std::int32_t code;
    } cases[] = {
        {MakeToken(kTokenKey, kSession).substr(0, 31), code::kSessionKeyInvalid},
        {MakeToken("Another-Key-0123", kSession), code::kNotBanksServer},
    };
    for (const auto& c : cases) {
        engine->PutSessionKey(A(c.token));
        const std::size_t before = bench->Commands().size();
        EXPECT_EQ(engine->DoLoginTAC(), c.code);
        EXPECT_TRUE(CommandsAfter(before).empty());
        EXPECT_EQ(engine->SessionTAC.Utf8(), "old-session-tac");
    }
}

// ---- Payments ----

struct PlainDialog {
    const Transaction* transaction;
    const char* title;
    std::array<const char*, 4> labels;
    std::array<const char*, 4> values;
};

const PlainDialog kPlainDialogs[] = {
    {&kTax, "繳費稅確認", {"轉出帳號", "繳款類別", "銷帳編號", "金    額"},
     {"005/0050123456789012", "牌照稅", "1234567890123456", "1,500"}},
    {&kFee, "全國繳費稅確認", {"轉出帳號", "繳款類別", "銷帳編號", "金    額"},
     {"005/0050123456789012", "牌照稅", "1234567890123456", "1,500"}},
    {&kMerchant, "購貨轉帳確認", {"轉出帳號", "特店代號", "交易日期", "金    額"},
     {"005/0050123456789012", kMerchantId, "2024/03/15 09:30:05", "1,500"}},
};

// The plain reader's path up to the re-insert procedure: the dialog it gets
// is filled with the transaction's title and rows, and the procedure gets
// the exact TAC command; what the card answers then ends in the outputs.
TEST_P(TacOnReader, PaymentsOnAPlainReaderHandTheFilledDialogAndTheCommandToTheReinsertProcedure) {
    int sequence = 42;
    for (const PlainDialog& d : kPlainDialogs) {
        const Transaction& t = *d.transaction;
        SCOPED_TRACE(t.name);
        reinsertCalls.clear();
        engine->PutPCode(A(t.briefPCode));  // the PCode picks no dialog on a plain reader
        ASSERT_EQ(RunTransaction(*engine, t.plan(), A("1234"), &StandInReinsert), 0) << ErrorInfo();
        EXPECT_EQ(ErrorInfo(), "Command successful. (0)");
        ASSERT_EQ(reinsertCalls.size(), 1u);
        const ReinsertCall& call = reinsertCalls[0];
        EXPECT_EQ(call.title, Ansi(d.title));
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(call.labels[i], Ansi(d.labels[i])) << i;
            EXPECT_EQ(call.values[i], Ansi(d.values[i])) << i;
        }
        EXPECT_EQ(call.extra, (std::array<std::string, 2>{"", ""}));
        EXPECT_EQ(call.pin, "1234");
        const std::string data = Data(t, t.briefPCode);
        EXPECT_EQ(call.command, TacBytes(t.lc, data));
        EXPECT_EQ(bench->Commands().back(), TacBytes(t.lc, data));

        EXPECT_EQ(engine->IccSeqNo.Utf8(), Sequence(sequence));
        EXPECT_EQ(engine->TAC.Utf8(), CardTac(Sequence(sequence), data));
        ++sequence;
        EXPECT_EQ(engine->EncOutAccountNo.Utf8().size(), 32u);
        EXPECT_EQ(Decipher(kSession, engine->EncOutAccountNo.Utf8()), kAccount);
        EXPECT_EQ(engine->SessionTAC.Utf8().size(), 32u);
        EXPECT_EQ(Decipher(kSession, engine->SessionTAC.Utf8()), kSession);
    }
}

// The whole plain-reader path: the re-insert confirmation shows the
// payment's title and rows, the user pulls the card out and puts it back and
// presses OK, the procedure verifies the PIN, re-reads the card and sends the
// TAC command; the outputs come from the card's answer.
TEST_P(TacOnReader, PaymentsOnAPlainReaderThroughTheReinsertConfirmation) {
    int sequence = 42;
    for (const PlainDialog& d : kPlainDialogs) {
        const Transaction& t = *d.transaction;
        SCOPED_TRACE(t.name);
        engine->PutPCode(A(t.briefPCode));
        const ScardContext watched = process.SCardContext;
        dialogs.PlanNext({UserStep::Seconds(), UserStep::Act([this] { bench->Pull(); }), UserStep::Seconds(),
                          UserStep::Act([this] { bench->Insert(); }), UserStep::Seconds(),
                          UserStep::Press(kCommandOk)});
        const std::size_t before = bench->Commands().size();
        ASSERT_EQ(((*engine).*(t.member))(A("1234")), 0) << ErrorInfo();
        EXPECT_EQ(ErrorInfo(), "Command successful. (0)");
        bench->Layer().ReleaseContext(watched);  // the dialog's; the procedure took a new one

        const auto& run = dialogs.Runs().back();
        EXPECT_EQ(run.dialogClass, DialogClass::CTransferDlg);
        EXPECT_EQ(run.result, kCommandOk);
        EXPECT_EQ(run.title, Ansi(d.title));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(run.texts.at(201 + i), Ansi(d.labels[static_cast<std::size_t>(i)])) << i;
            EXPECT_EQ(run.texts.at(205 + i), Ansi(d.values[static_cast<std::size_t>(i)])) << i;
        }
        EXPECT_EQ(run.texts.at(209), "");
        EXPECT_EQ(run.texts.at(210), "");

        const std::string data = Data(t, t.briefPCode);
        const auto sent = CommandsAfter(before);
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(std::count_if(sent.begin(), sent.end(), IsTacCommand), 1);
        EXPECT_EQ(sent.back(), TacBytes(t.lc, data));
        EXPECT_NE(std::find(sent.begin(), sent.end(), kVerify1234), sent.end());
        EXPECT_EQ(engine->IccSeqNo.Utf8(), Sequence(sequence));
        EXPECT_EQ(engine->TAC.Utf8(), CardTac(Sequence(sequence), data));
        ++sequence;
        EXPECT_EQ(Decipher(kSession, engine->EncOutAccountNo.Utf8()), kAccount);
        EXPECT_EQ(Decipher(kSession, engine->SessionTAC.Utf8()), kSession);
    }
}

// Cancel on the re-insert confirmation, and another card back: nothing
// signed, the outputs as they were.
TEST_P(TacOnReader, APlainReaderPaymentCancelledOrWithAnotherCardBack) {
    engine->PutPCode(A(kTax.detailedPCode));
    const auto outputs = Outputs();
    struct Case {
        const char* what;
        std::vector<UserStep> steps;
        std::int32_t code;
        const char* text;
    };
    const Case cases[] = {
        {"cancel", {UserStep::Seconds(), UserStep::Press(kCommandCancel)}, code::kUserCancel,
         "User Cancel to do Txn Tac. (5036)"},
        {"another card",
         {UserStep::Seconds(), UserStep::Act([this] { bench->Pull(); }), UserStep::Seconds(),
          UserStep::Act([this] { bench->Swap(CardFile("other.card")); }), UserStep::Seconds(),
          UserStep::Press(kCommandOk)},
         code::kCardChanged, "Card is Changed or Remove. (5035)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScardContext watched = process.SCardContext;
        dialogs.PlanNext(c.steps);
        const std::size_t before = bench->Commands().size();
        EXPECT_EQ(engine->DoPayTaxTAC(A(std::string(c.what) == "another card" ? "5678" : "1234")), c.code);
        EXPECT_EQ(ErrorInfo(), c.text);
        bench->Layer().ReleaseContext(watched);
        const auto sent = CommandsAfter(before);
        EXPECT_TRUE(std::none_of(sent.begin(), sent.end(), IsTacCommand));
        EXPECT_EQ(Outputs(), outputs);
    }
}

struct ReaderDialogCase {
    const Transaction* transaction;
    std::int32_t type;
    bool brief;
    DialogClass dialog;
    const char* title;
};

const ReaderDialogCase kReaderDialogs[] = {
    {&kTax, 2, true, DialogClass::CTWOREADERSHOW1, "繳費稅確認"},
    {&kTax, 3, true, DialogClass::CTWOREADERSHOW1, "繳費稅確認"},
    {&kTax, 2, false, DialogClass::CTwoReaderShowN, "繳費稅確認"},
    {&kTax, 3, false, DialogClass::CTwoReaderShowN, "繳費稅確認"},
    {&kFee, 2, true, DialogClass::CTWOREADERSHOW1, "全國繳費稅確認"},
    {&kFee, 3, true, DialogClass::CTWOREADERSHOW1, "全國繳費稅確認"},
    {&kFee, 2, false, DialogClass::CTwoReaderShowN, "全國繳費稅確認"},
    {&kFee, 3, false, DialogClass::CTwoReaderShowN, "全國繳費稅確認"},
    {&kMerchant, 2, true, DialogClass::CTWOREADERSHOW1, "購貨確認"},
    {&kMerchant, 3, true, DialogClass::CTWOREADERSHOW1, "轉帳確認"},
    {&kMerchant, 2, false, DialogClass::CTwoReaderShowN, "購貨轉帳確認"},
    {&kMerchant, 3, false, DialogClass::CTwoReaderShowN, "購貨轉帳確認"},
};

// The rows CTwoReaderShowN shows: the tax payment's second row is FeeType,
// the merchant's date is of the Republic era.
std::array<const char*, 4> DetailedLabels(const Transaction& t) {
    if (&t == &kMerchant) return {"轉出帳號", "特約商店", "交易日期", "金    額"};
    return {"轉出帳號", "繳款類別", "銷帳編號", "金    額"};
}
std::array<const char*, 4> DetailedValues(const Transaction& t) {
    if (&t == &kTax) return {"005/0050123456789012", "TAX01", "1234567890123456", "1,500"};
    if (&t == &kFee) return {"005/0050123456789012", "牌照稅", "1234567890123456", "1,500"};
    return {"005/0050123456789012", kMerchantId, "113/03/15 09:30:05", "1,500"};
}

TEST_P(TacOnReader, PaymentsOnASecondGenerationReaderByReaderTypeAndPCode) {
    int sequence = 42;
    for (const ReaderDialogCase& c : kReaderDialogs) {
        const Transaction& t = *c.transaction;
        SCOPED_TRACE(std::string(t.name) + " type " + std::to_string(c.type) + (c.brief ? " brief" : " detailed"));
        OnSecondGenReader(c.type);
        const char* pcode = c.brief ? t.briefPCode : t.detailedPCode;
        engine->PutPCode(A(pcode));
        engine->EncOutAccountNo = A("old-enc-account");
        engine->SessionTAC = A("old-session-tac");
        // Type 2: the reader asks for the PIN before the TAC (on the detailed
        // dialog with a PIN entry of its own); type 3: the dialog verifies
        // the script's PIN first.
        const bool pinEntry = c.type == 2 && !c.brief;
        if (pinEntry) Steer("user confirm pin=1234");
        Steer(c.type == 2 && c.brief ? "user confirm pin=1234" : "user confirm");

        const std::size_t before = bench->Commands().size();
        ASSERT_EQ(((*engine).*(t.member))(A(c.type == 3 ? "1234" : "")), 0) << ErrorInfo();
        EXPECT_EQ(ErrorInfo(), "Command successful. (0)");

        const std::string data = Data(t, pcode);
        auto sent = CommandsAfter(before);
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(sent.back(), TacBytes(t.lc, data));
        const Bytes& beforeTac = c.type == 3 ? kVerify1234 : pinEntry ? kKeypadVerify : kReadCardNumber;
        EXPECT_EQ(sent[sent.size() - 2], beforeTac);

        const auto& run = dialogs.Runs().back();
        EXPECT_EQ(run.dialogClass, c.dialog);
        EXPECT_EQ(run.title, Ansi(c.title));
        if (c.brief) {
            EXPECT_EQ(run.texts.at(210),
                      Ansi(c.type == 2 ? reader_text::kKeypadPin : reader_text::kConfirmOnReaderSpaced));
        } else {
            EXPECT_EQ(run.texts.at(212),
                      Ansi(c.type == 2 ? reader_text::kKeypadPinShort : reader_text::kConfirmOnReaderSpaced));
            const auto labels = DetailedLabels(t);
            const auto values = DetailedValues(t);
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(run.texts.at(201 + i), Ansi(labels[static_cast<std::size_t>(i)])) << i;
                EXPECT_EQ(run.texts.at(205 + i), Ansi(values[static_cast<std::size_t>(i)])) << i;
            }
            EXPECT_EQ(run.texts.at(209), "");
            EXPECT_EQ(run.texts.at(210), "");
        }

        EXPECT_EQ(engine->IccSeqNo.Utf8(), Sequence(sequence));
        EXPECT_EQ(engine->TAC.Utf8(), CardTac(Sequence(sequence), data));
        ++sequence;
        EXPECT_EQ(Decipher(kSession, engine->EncOutAccountNo.Utf8()), kAccount);
        EXPECT_EQ(Decipher(kSession, engine->SessionTAC.Utf8()), kSession);
    }
}

// Escape on CTWOREADERSHOW1 is 5036; on CTwoReaderShowN every end value goes
// through the mapping, so its Escape reaches the page as code 2. Enter ends
// either dialog with 1, code 1. The reader's time-out 69 F0 is 5037 on both.
TEST_P(TacOnReader, CancelEnterAndTimeOutOnTheReaderDialogs) {
    struct Case {
        const char* what;
        bool brief;
        int press;  // a command before the reader got anything; 0: the reader times out
        std::int32_t code;
        const char* text;
    };
    const Case cases[] = {
        {"Escape, instruction only", true, kCommandCancel, code::kUserCancel, "User Cancel to do Txn Tac. (5036)"},
        {"Escape, with the rows", false, kCommandCancel, 2, "Other Error! (2)"},
        {"Enter, instruction only", true, kCommandOk, 1, "Other Error! (1)"},
        {"Enter, with the rows", false, kCommandOk, 1, "Other Error! (1)"},
        {"time-out, instruction only", true, 0, code::kConfirmTimeout,
         "User confirm time out (2nd gen reader input pin). (5037)"},
        {"time-out, with the rows", false, 0, code::kConfirmTimeout,
         "User confirm time out (2nd gen reader input pin). (5037)"},
    };
    const auto outputs = Outputs();
    for (const Transaction* t : kPayments) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(t->name) + ": " + c.what);
            OnSecondGenReader(3);
            engine->PutPCode(A(c.brief ? t->briefPCode : t->detailedPCode));
            if (c.press)
                dialogs.PlanNext({UserStep::TimerMessage(1), UserStep::Press(c.press)});
            else
                Steer("user timeout");
            const std::size_t before = bench->Commands().size();
            EXPECT_EQ(((*engine).*(t->member))(A("1234")), c.code);
            EXPECT_EQ(ErrorInfo(), c.text);
            const auto sent = CommandsAfter(before);
            // A press comes before the reader saw anything; a time-out after
            // the reader got the TAC command.
            EXPECT_EQ(std::any_of(sent.begin(), sent.end(), IsTacCommand), c.press == 0);
            EXPECT_EQ(Outputs(), outputs);
            Steer("user clear");
        }
    }
}

// The fee payment neither checks nor lays out FeeType and InAccountNo; the
// bill number's row is then empty.
TEST_P(TacOnReader, AFeePaymentWithoutFeeTypeAndBillNumber) {
    engine->PutFeeType(kova::Text::Null());
    engine->PutInAccountNo(kova::Text::Null());
    engine->PutPCode(A(kFee.detailedPCode));
    ASSERT_EQ(RunTransaction(*engine, FeePaymentPlan(), A("1234"), &StandInReinsert), 0) << ErrorInfo();
    ASSERT_EQ(reinsertCalls.size(), 1u);
    EXPECT_EQ(reinsertCalls[0].values[2], "");
    EXPECT_EQ(bench->Commands().back(), TacBytes(0x40, Data(kFee, kFee.detailedPCode)));

    OnSecondGenReader(3);
    Steer("user confirm");
    ASSERT_EQ(engine->DoPayFeeTAC(A("1234")), 0) << ErrorInfo();
    EXPECT_EQ(dialogs.Runs().back().texts.at(207), "");
    EXPECT_EQ(engine->TAC.Utf8(), CardTac("00000043", Data(kFee, kFee.detailedPCode)));
}

TEST_P(TacOnReader, AWrongPinOnTheReadersKeypadNeverReachesTheTac) {
    OnSecondGenReader(2);
    engine->PutPCode(A(kTax.detailedPCode));
    Steer("user confirm pin=9999");
    const auto outputs = Outputs();
    const std::size_t before = bench->Commands().size();
    EXPECT_EQ(engine->DoPayTaxTAC(A("")), code::kPinError);
    EXPECT_EQ(ErrorInfo(), "PIN Error. (5031)");
    const auto sent = CommandsAfter(before);
    EXPECT_EQ(sent.back(), kKeypadVerify);
    EXPECT_EQ(Outputs(), outputs);
}

}  // namespace
}  // namespace kova::bench
