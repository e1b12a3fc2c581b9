#include <gtest/gtest.h>

#include <algorithm>

#include "dialogs/ReaderInstructionTexts.h"
#include "engine/ResultCodes.h"
#include "tests/unit/CardFixture.h"

namespace kova::test {
namespace {

using fisc::ReaderAction;

constexpr const char* kTodos0 = "Todos eCode Connectable 0";
const std::string kSelectPinFile = "00A402000200C2";

std::string Ansi(const char* utf8) { return Text::FromUtf8(utf8).Ansi(); }

bool AllZero(const std::array<std::uint8_t, kApduBufferSize>& b) {
    return std::all_of(b.begin(), b.end(), [](std::uint8_t x) { return x == 0; });
}

class PlainReaderPinTest : public ::testing::Test, public CardFixture {
protected:
    void SetUp() override { engine().ReaderType = 1; }
    Value Verify(const char* pin) { return t.Call("VerifyPIN", MemberKind::Method, {T(pin)}); }
};

TEST_F(PlainReaderPinTest, VerifyCarriesThePinBlock) {
    struct Case {
        const char* pin;
        const char* block;
    };
    const Case cases[] = {
        {"1234", "1234FFFFFFFFFFFF"},
        {"1234567890123456", "1234567890123456"},
    };
    for (const auto& c : cases) {
        SwapTo(CardText("", c.pin));
        EXPECT_EQ(Verify(c.pin), Value(0));
        EXPECT_EQ(Sent(), (std::vector<std::string>{std::string("0020001008") + c.block}));
    }
    EXPECT_TRUE(t.process.PinVerified);
    EXPECT_EQ(t.ErrorInfo(), "Command successful. (0)");
}

// On every reader type: no dialog, no card or reader command.
TEST(PinRefusal, OverSixteenCodePageBytesIsRefusedBeforeAnyDialogOrTraffic) {
    struct Call {
        const char* member;
        std::vector<Value> args;
    };
    const Call calls[] = {
        {"VerifyPIN", {T("12345678901234567")}},
        {"VerifyPIN", {T("一二三四五六七八九")}},  // nine characters, 18 bytes
        {"ChangePIN", {T("1234"), T("12345678901234567")}},
        {"ChangePIN", {T("12345678901234567"), T("1234")}},
        {"ChangePIN", {T("1234"), T("一二三四五六七八九")}},
    };
    for (int type : {1, 2, 3}) {
        for (const auto& call : calls) {
            SCOPED_TRACE(testing::Message() << "ReaderType " << type << ", " << call.member);
            CardFixture f(CardText(type == 1 ? "" : "reader second-gen\n"),
                          type == 1 ? bench::InMemoryBench::kPlain : kTodos0);
            f.engine().ReaderType = type;
            f.t.card.ClearCalls();
            EXPECT_EQ(f.t.Call(call.member, MemberKind::Method, call.args), Value(code::kParaInputError));
            EXPECT_EQ(f.t.ErrorInfo(), " para input error. (6002)");
            EXPECT_TRUE(f.t.dialogs.Runs().empty());
            EXPECT_TRUE(f.t.card.Calls().empty());
            EXPECT_TRUE(f.Sent().empty());
            EXPECT_FALSE(f.t.process.PinVerified);
        }
    }
}

TEST_F(PlainReaderPinTest, WrongPinThenLockedCardLeaveTheFlag) {
    EXPECT_EQ(Verify("1111"), Value(code::kPinError));
    EXPECT_EQ(t.ErrorInfo(), "PIN Error. (5031)");
    EXPECT_EQ(Verify("2222"), Value(code::kPinError));
    EXPECT_EQ(Verify("3333"), Value(code::kFiscCardLocked));
    EXPECT_EQ(t.ErrorInfo(), "FISC Card Locked (over error try 3 times). (5032)");
    EXPECT_FALSE(t.process.PinVerified);
}

TEST_F(PlainReaderPinTest, AFailedVerificationNeverClearsTheFlag) {
    ASSERT_EQ(Verify("1234"), Value(0));
    EXPECT_EQ(Verify("9999"), Value(code::kPinError));
    EXPECT_TRUE(t.process.PinVerified);
}

TEST_F(PlainReaderPinTest, ExchangeFailureIsMapped) {
    bench.Pull();
    EXPECT_EQ(Verify("1234"), Value(code::kCardChanged));
    EXPECT_FALSE(t.process.PinVerified);
}

TEST_F(PlainReaderPinTest, TheCommandBufferHoldsNoPinAfterwards) {
    ASSERT_EQ(Verify("1234"), Value(0));
    EXPECT_TRUE(AllZero(engine().SendBuffer));
    ASSERT_EQ(t.Call("ChangePIN", MemberKind::Method, {T("1234"), T("5678")}), Value(0));
    EXPECT_TRUE(AllZero(engine().SendBuffer));
}

TEST_F(PlainReaderPinTest, ChangeWritesTheNewBlockAfterTheOldPinPassed) {
    EXPECT_EQ(t.Call("ChangePIN", MemberKind::Method, {T("1234"), T("567890")}), Value(0));
    EXPECT_EQ(Sent(), (std::vector<std::string>{kSelectPinFile, "0020001008" "1234FFFFFFFFFFFF",
                                                "00D2010408" "567890FFFFFFFFFF"}));
    EXPECT_EQ(PinBlock(), "567890FFFFFFFFFF");
    EXPECT_TRUE(t.process.PinVerified);
}

TEST_F(PlainReaderPinTest, ChangeWithAWrongOldPinWritesNothing) {
    EXPECT_EQ(t.Call("ChangePIN", MemberKind::Method, {T("4321"), T("567890")}), Value(code::kPinError));
    EXPECT_EQ(Sent(), (std::vector<std::string>{kSelectPinFile, "0020001008" "4321FFFFFFFFFFFF"}));
    EXPECT_EQ(PinBlock(), "1234FFFFFFFFFFFF");
    EXPECT_FALSE(t.process.PinVerified);
}

// Only 90 00 verifies: a 66 02 status to VERIFY is refused with its own code
// and no new PIN is written.
TEST_F(PlainReaderPinTest, ChangeAfterAVerifyAnswered6602WritesNothing) {
    card().AnswerNext(0x6602, {.ins = 0x20});
    EXPECT_EQ(t.Call("ChangePIN", MemberKind::Method, {T("1234"), T("567890")}), Value(0x6602));
    EXPECT_EQ(t.ErrorInfo(), "Other Error! (6602)");
    EXPECT_EQ(Sent(), (std::vector<std::string>{kSelectPinFile, "0020001008" "1234FFFFFFFFFFFF"}));
    EXPECT_EQ(PinBlock(), "1234FFFFFFFFFFFF");
    EXPECT_FALSE(t.process.PinVerified);
}

TEST_F(PlainReaderPinTest, ChangeStopsWhenThePinFileCannotBeSelected) {
    card().AnswerNext(0x6A82, {.ins = 0xA4, .p1 = 0x02});
    EXPECT_EQ(t.Call("ChangePIN", MemberKind::Method, {T("1234"), T("5678")}), Value(0x6A82));
    EXPECT_EQ(Sent(), (std::vector<std::string>{kSelectPinFile}));
}

// ---- Second-generation readers ----

class ReaderPinTest : public ::testing::Test {
protected:
    static std::unique_ptr<CardFixture> At(const char* readerName, int type) {
        auto f = std::make_unique<CardFixture>(CardText("reader second-gen\n"), readerName);
        f->engine().ReaderType = type;
        return f;
    }
};

TEST_F(ReaderPinTest, TypeTwoChoosesTheKeypadCommandByExactReaderName) {
    struct Case {
        const char* reader;
        const char* command;
    };
    const Case cases[] = {
        {kTodos0, "0020001008FFFFFFFFFFFFFFFF"},
        {"Todos eCode Connectable II 00 00", "80200010"},
        {"Todos eCode Connectable 0 00 00", "80200010"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reader);
        auto f = At(c.reader, 2);
        f->card().ReaderUser().Queue(ReaderAction::Confirm("1234"));
        EXPECT_EQ(f->t.Call("VerifyPIN", MemberKind::Method, {T("9876")}), Value(0));
        EXPECT_EQ(f->Sent(), (std::vector<std::string>{c.command}));
        // The card saw the PIN typed on the reader, never the script's.
        EXPECT_EQ(f->ReaderSent(), (std::vector<std::string>{"0020001008" "1234FFFFFFFFFFFF"}));
        EXPECT_TRUE(f->t.process.PinVerified);
        const auto& run = f->t.dialogs.Runs().back();
        EXPECT_EQ(run.dialogClass, DialogClass::CTwoReaderShow);
        EXPECT_EQ(run.templateId, 103);
        EXPECT_EQ(run.title, Ansi("密碼認證"));
        EXPECT_EQ(run.texts.at(202), Ansi("並依照字幕顯示需要按讀卡機上數字鍵輸入密碼並按"));
    }
}

TEST_F(ReaderPinTest, TypeTwoAcceptsAnEmptyPinArgument) {
    auto f = At(kTodos0, 2);
    f->card().ReaderUser().Queue(ReaderAction::Confirm("1234"));
    EXPECT_EQ(f->t.Call("VerifyPIN", MemberKind::Method, {T("")}), Value(0));
}

TEST_F(ReaderPinTest, TypeThreeSendsTheScriptsPinThroughTheReader) {
    auto f = At(kTodos0, 3);
    EXPECT_EQ(f->t.Call("VerifyPIN", MemberKind::Method, {T("1234")}), Value(0));
    EXPECT_EQ(f->Sent(), (std::vector<std::string>{"0020001008" "1234FFFFFFFFFFFF"}));
    EXPECT_TRUE(f->ReaderSent().empty());
    EXPECT_EQ(f->t.dialogs.Runs().back().title, Ansi("密碼認證"));
    EXPECT_EQ(f->t.dialogs.Runs().back().texts.at(202), Ansi("並依照字幕顯示需要按讀卡機上"));
    EXPECT_TRUE(f->t.process.PinVerified);
}

TEST_F(ReaderPinTest, DialogOutcomesAreMappedAndOnlySuccessSetsTheFlag) {
    struct Case {
        const char* name;
        std::vector<UserStep> plan;
        std::optional<std::string> typed;
        std::int32_t code;
        const char* text;
        bool anyTraffic;
    };
    const Case cases[] = {
        {"Cancel", {UserStep::Press(kCommandCancel)}, "1234", code::kUserCancel, "User Cancel to do Txn Tac. (5036)",
         false},
        {"Enter", {UserStep::Press(kCommandOk)}, "1234", 1, "Other Error! (1)", false},
        {"cancelled on the reader", {}, std::nullopt, code::kUserCancel, "User Cancel to do Txn Tac. (5036)", true},
        {"wrong PIN typed", {}, "1111", code::kPinError, "PIN Error. (5031)", true},
    };
    for (bool before : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto f = At(kTodos0, 2);
            f->t.process.PinVerified = before;
            f->card().ReaderUser().Queue(c.typed ? ReaderAction::Confirm(*c.typed) : ReaderAction::Cancel());
            f->t.dialogs.PlanNext(c.plan);
            EXPECT_EQ(f->t.Call("VerifyPIN", MemberKind::Method, {T("")}), Value(c.code));
            EXPECT_EQ(f->t.ErrorInfo(), c.text);
            EXPECT_EQ(f->t.process.PinVerified, before);
            EXPECT_EQ(!f->Sent().empty(), c.anyTraffic);
        }
    }
}

TEST_F(ReaderPinTest, ChangeOnTypeThreeSendsBothBlocksThroughTheReader) {
    auto f = At(kTodos0, 3);
    EXPECT_EQ(f->t.Call("ChangePIN", MemberKind::Method, {T("1234"), T("567890")}), Value(0));
    // The engine selects the PIN file; the reader carries VERIFY and the write.
    EXPECT_EQ(f->Sent(), (std::vector<std::string>{kSelectPinFile, "0020001008" "1234FFFFFFFFFFFF",
                                                   "00D2010408" "567890FFFFFFFFFF"}));
    EXPECT_TRUE(f->ReaderSent().empty());
    EXPECT_EQ(f->t.card.CallsOf("SCardTransmit")[1].arg1, 0u);  // the reader's exchange: protocol 0
    EXPECT_EQ(f->t.dialogs.Runs().back().title, Ansi("密碼變更"));
    EXPECT_EQ(f->t.dialogs.Runs().back().texts.at(202), Ansi("並依照字幕顯示需要按讀卡機上數字鍵輸入密碼並按"));
    EXPECT_TRUE(f->t.process.PinVerified);
}

TEST_F(ReaderPinTest, ChangeOnTypeThreeWithAWrongOldPinWritesNothing) {
    auto f = At(kTodos0, 3);
    EXPECT_EQ(f->t.Call("ChangePIN", MemberKind::Method, {T("4321"), T("567890")}), Value(code::kPinError));
    EXPECT_EQ(f->Sent(), (std::vector<std::string>{kSelectPinFile, "0020001008" "4321FFFFFFFFFFFF"}));
    EXPECT_FALSE(f->t.process.PinVerified);
}

TEST_F(ReaderPinTest, ChangeOnTypeTwoLetsTheReaderCollectBothPins) {
    auto f = At("Todos eCode Connectable II 00 00", 2);
    f->card().ReaderUser().Queue(ReaderAction::Confirm("1234", "2468"));
    EXPECT_EQ(f->t.Call("ChangePIN", MemberKind::Method, {T(""), T("")}), Value(0));
    EXPECT_EQ(f->Sent(), (std::vector<std::string>{kSelectPinFile, "0020001008F0F0F0F0F0F0F0F0"}));
    EXPECT_EQ(f->PinBlock(), "2468FFFFFFFFFFFF");
    EXPECT_EQ(f->t.dialogs.Runs().back().title, Ansi("密碼變更"));
    EXPECT_TRUE(f->t.process.PinVerified);
}

TEST_F(ReaderPinTest, ChangeCancelledIs5036) {
    auto f = At(kTodos0, 3);
    f->t.dialogs.PlanNext({UserStep::Press(kCommandCancel)});
    EXPECT_EQ(f->t.Call("ChangePIN", MemberKind::Method, {T("1234"), T("5678")}), Value(code::kUserCancel));
    EXPECT_EQ(f->Sent(), (std::vector<std::string>{kSelectPinFile}));
}

}  // namespace
}  // namespace kova::test

namespace kova::test {
namespace {

std::vector<std::string> CallNames(const InMemoryCardLayer& layer) {
    std::vector<std::string> out;
    for (const auto& c : layer.Calls()) out.push_back(c.function);
    return out;
}

TEST(PinSessionReopen, BeforeVersionFiveTheSessionIsRebuiltFirst) {
    CardFixture f;
    f.engine().ReaderType = 1;
    f.t.card.SetOsMajorVersion(4);
    const ScardContext oldContext = f.t.process.SCardContext;
    f.t.card.ClearCalls();
    EXPECT_EQ(f.engine().VerifyPIN(Text::Ascii("1234")), 0);
    EXPECT_EQ(CallNames(f.t.card),
              (std::vector<std::string>{"SCardDisconnect", "SCardReleaseContext", "SCardEstablishContext",
                                        "SCardConnectA", "SCardDisconnect", "Sleep", "SCardDisconnect", "Sleep",
                                        "SCardConnectA", "SCardTransmit", "SCardTransmit"}));
    EXPECT_EQ(f.t.card.Calls()[0].arg1, scard::kEjectCard);
    EXPECT_EQ(f.t.card.Calls()[1].handle, oldContext);
    EXPECT_EQ(f.t.card.Calls()[2].arg1, scard::kScopeUser);
    EXPECT_NE(f.t.process.SCardContext, oldContext);
    EXPECT_EQ(f.Sent().back(), "0020001008" "1234FFFFFFFFFFFF");
    EXPECT_TRUE(f.t.process.PinVerified);
}

TEST(PinSessionReopen, ItsFailuresAreNotReportedTheVerificationDecides) {
    CardFixture f;
    f.engine().ReaderType = 1;
    f.t.card.SetOsMajorVersion(4);
    f.t.card.FailNext("SCardEstablishContext", scard::kInvalidHandleWin32);
    // The old context was released and no new one came: the card stays
    // disconnected and the VERIFY on the old handle fails.
    EXPECT_EQ(f.engine().VerifyPIN(Text::Ascii("1234")), scard::kInvalidHandle);
    EXPECT_EQ(f.t.ErrorInfo(), "The supplied handle was invalid. (80100003)");
    EXPECT_FALSE(f.t.process.PinVerified);
}

TEST(PinSessionReopen, FromVersionFiveOnNothingIsReopened) {
    CardFixture f;
    f.engine().ReaderType = 1;
    f.t.card.SetOsMajorVersion(5);
    f.t.card.ClearCalls();
    EXPECT_EQ(f.engine().VerifyPIN(Text::Ascii("1234")), 0);
    EXPECT_EQ(CallNames(f.t.card), (std::vector<std::string>{"SCardTransmit"}));
}

}  // namespace
}  // namespace kova::test
