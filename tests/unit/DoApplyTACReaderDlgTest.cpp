// The application's four second-generation reader dialogs over the FISC card
// model behind a second-generation reader: the texts and timers of the
// opening, the work on the third timer message, the PIN step of each reader
// type before the TAC command, the results, the colours.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>

#include "card/wire/CardCommands.h"
#include "dialogs/DoApplyTACReaderDlgs.h"
#include "engine/ResultCodes.h"
#include "platform/memory/RecordingSurface.h"
#include "tests/unit/CardFixture.h"

namespace kova::test {
namespace {

using fisc::ReaderAction;

constexpr const char* kReaderName = "Todos eCode Connectable 0";
const std::string kSecondGenCard = CardText("reader second-gen\n", "123456");
// The application's TAC command: Lc 34, the 52 characters of the TAC data.
const std::string kTacData = "2561"
                             "A123456789      "
                             "12345678"
                             "20240315093005"
                             "0912345678";
const std::string kKeypadVerify = "0020001008" "FFFFFFFFFFFFFFFF";
const std::string kVerify123456 = "0020001008" "123456FFFFFFFFFF";
const std::string kTacAnswer = "00" "3030303030303132" "0000" "1122334455667788" "9000";

std::string HexOfText(const std::string& text) {
    return ToHexText(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}
const std::string kTacCommand = "00E2108034" + HexOfText(kTacData) + "00";

enum class Which { D151, D152, D251, D252 };

std::unique_ptr<DoApplyTACReaderDlg> Make(Which which, CardLayer& card,
                                          std::span<std::uint8_t, kReaderReceiveBufferSize> buffer) {
    switch (which) {
        case Which::D151: return std::make_unique<CDoApplyTACDlg151>(card, buffer);
        case Which::D152: return std::make_unique<CDoApplyTACDlg152>(card, buffer);
        case Which::D251: return std::make_unique<CDoApplyTACDlg251>(card, buffer);
        case Which::D252: return std::make_unique<CDoApplyTACDlg252>(card, buffer);
    }
    return nullptr;
}

// The fields DoApplyTAC gives the dialog.
struct Dialog : CardFixture {
    Dialog() : CardFixture(kSecondGenCard, kReaderName) {}
    std::unique_ptr<DoApplyTACReaderDlg> Open(Which which, int readerType, const char* pin = "123456") {
        auto d = Make(which, t.card, engine().RecvBuffer);
        d->Title = "T";
        d->RowLabel = {"L1", "L2", "L3"};
        d->RowValue = {"V1", "V2", "V3"};
        d->ExtraText = {"", ""};
        d->CardHandle = t.process.CardHandle;
        d->ReaderType = readerType;
        d->PIN = PinCharacters(Text::Ascii(pin));
        d->Command = card::TacCommand(0x34, HexOfText(kTacData));
        return d;
    }
};

TEST(DoApplyTACReaderDlg, ClassTemplateAndRowsOfEach) {
    struct Case {
        Which which;
        DialogClass dialogClass;
        int templateId;
        std::map<int, std::string> texts;  // what the opening sets
    };
    const std::map<int, std::string> three{{201, "L1"}, {202, "L2"}, {203, "L3"}, {205, "V1"},
                                           {206, "V2"}, {207, "V3"}, {209, "E1"}, {210, "E2"}};
    const std::map<int, std::string> two{{201, "L1"}, {202, "L2"}, {205, "V1"}, {206, "V2"}, {209, "E1"}, {210, "E2"}};
    const Case cases[] = {
        {Which::D151, DialogClass::CDoApplyTACDlg151, 206, three},
        {Which::D152, DialogClass::CDoApplyTACDlg152, 205, two},
        {Which::D251, DialogClass::CDoApplyTACDlg251, 207, three},
        {Which::D252, DialogClass::CDoApplyTACDlg252, 208, two},
    };
    for (const Case& c : cases) {
        Dialog f;
        auto d = f.Open(c.which, 2);
        d->ExtraText = {"E1", "E2"};
        d->Ticks = 5;
        RecordingSurface surface;
        surface.Open(*d);
        SCOPED_TRACE(DialogClassName(d->Class()));
        EXPECT_EQ(d->Class(), c.dialogClass);
        EXPECT_EQ(d->TemplateId(), c.templateId);
        EXPECT_EQ(surface.title, "T");
        EXPECT_EQ(surface.texts, c.texts);
        EXPECT_EQ(surface.timers, (std::map<int, std::uint32_t>{{1, 1000}, {2, 1000}}));
        EXPECT_EQ(d->Ticks, 0u);
        EXPECT_FALSE(surface.ended);
    }
}

// Two timer messages (from either timer) do nothing; the third sends the
// commands and ends the dialog; later messages send nothing more.
TEST(DoApplyTACReaderDlg, WorkRunsOnceOnTheThirdTimerMessage) {
    Dialog f;
    f.card().ReaderUser().Queue(ReaderAction::Confirm("123456"));
    f.card().ReaderUser().Queue(ReaderAction::Confirm());
    auto d = f.Open(Which::D251, 2);
    RecordingSurface surface;
    surface.Open(*d);
    surface.Timer(*d, 2);
    surface.Timer(*d, 1);
    EXPECT_TRUE(f.Sent().empty());
    EXPECT_FALSE(surface.ended);
    surface.Timer(*d, 2);
    EXPECT_EQ(f.Sent(), (std::vector<std::string>{kKeypadVerify, kTacCommand}));
    EXPECT_EQ(surface.ended, 0x9000);
    EXPECT_EQ(d->Ticks, 3u);
    d->OnTimer(1, surface);  // a message already on its way when the dialog ended
    EXPECT_EQ(f.Sent().size(), 2u);
    EXPECT_EQ(surface.During(3), (std::vector<std::string>{"end 36864"}));
}

struct SequenceCase {
    const char* name;
    Which which;
    int readerType;
    std::vector<ReaderAction> user;  // what the reader's user does at each prompt
    std::function<void(fisc::FiscCard&)> steer;
    std::int32_t result;
    std::vector<std::string> hostSent;  // what the dialog sent through the reader
};

TEST(DoApplyTACReaderDlg, PinStepThenTacPerReaderType) {
    const auto confirm = [](std::string pin = {}) { return ReaderAction::Confirm(std::move(pin)); };
    const auto none = [](fisc::FiscCard&) {};
    const SequenceCase cases[] = {
        {"251, type 2: PIN typed, TAC confirmed", Which::D251, 2, {confirm("123456"), confirm()}, none, 0x9000,
         {kKeypadVerify, kTacCommand}},
        {"252, type 2: PIN typed, TAC confirmed", Which::D252, 2, {confirm("123456"), confirm()}, none, 0x9000,
         {kKeypadVerify, kTacCommand}},
        {"252, type 2: PIN cancelled on the reader", Which::D252, 2, {ReaderAction::Cancel()}, none,
         code::kConfirmTimeout, {kKeypadVerify}},
        {"251, type 2: the reader's time runs out at the PIN", Which::D251, 2, {ReaderAction::Timeout()}, none,
         code::kConfirmTimeout, {kKeypadVerify}},
        {"251, type 2: wrong PIN typed", Which::D251, 2, {confirm("999999")}, none, 0x6608, {kKeypadVerify}},
        {"252, type 2: TAC cancelled on the reader", Which::D252, 2, {confirm("123456"), ReaderAction::Cancel()},
         none, code::kConfirmTimeout, {kKeypadVerify, kTacCommand}},
        {"151, type 3: the page's PIN, TAC confirmed", Which::D151, 3, {confirm()}, none, 0x9000,
         {kVerify123456, kTacCommand}},
        {"152, type 3: the page's PIN, TAC confirmed", Which::D152, 3, {confirm()}, none, 0x9000,
         {kVerify123456, kTacCommand}},
        {"151, type 3: the reader times out at the TAC", Which::D151, 3, {ReaderAction::Timeout()}, none,
         code::kConfirmTimeout, {kVerify123456, kTacCommand}},
        {"152, type 3: VERIFY answered 69 F0", Which::D152, 3, {},
         [](fisc::FiscCard& c) { c.AnswerNext(0x69F0, {.ins = 0x20}); }, code::kConfirmTimeout, {kVerify123456}},
        {"151, type 3: card locked", Which::D151, 3, {},
         [](fisc::FiscCard& c) { c.AnswerNext(0x6620, {.ins = 0x20}); }, 0x6620, {kVerify123456}},
        {"151, type 3: TAC refused by the card", Which::D151, 3, {},
         [](fisc::FiscCard& c) { c.AnswerNext(0x6A82, {.ins = 0xE2}); }, 0x6A82, {kVerify123456, kTacCommand}},
        {"151, type 3: a TAC answer without a whole status word", Which::D151, 3, {},
         [](fisc::FiscCard& c) { c.AnswerNextRaw({0x66}, {.ins = 0xE2}); }, static_cast<std::int32_t>(0x8010002Fu),
         {kVerify123456, kTacCommand}},
        {"252, type 2: VERIFY answered 63 C2, no TAC", Which::D252, 2, {},
         [](fisc::FiscCard& c) { c.AnswerNextRaw({0x63, 0xC2}, {.ins = 0x20}); }, 0x63C2, {kKeypadVerify}},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        Dialog f;
        for (const auto& action : c.user) f.card().ReaderUser().Queue(action);
        c.steer(f.card());
        auto d = f.Open(c.which, c.readerType);
        EXPECT_EQ(f.t.dialogs.RunModal(*d), c.result);
        EXPECT_EQ(f.Sent(), c.hostSent);
        EXPECT_EQ(f.card().ReaderUser().Pending(), 0u);
        EXPECT_EQ(f.t.dialogs.Runs().back().timerMessages, 3);
    }
}

TEST(DoApplyTACReaderDlg, TypeTwoSendsTheKeypadVerifyAndTheTacOnceAndTheAnswerLandsInTheCallersBuffer) {
    Dialog f;
    f.card().AnswerNextRaw(Hex(kTacAnswer), {.ins = 0xE2});
    f.card().ReaderUser().Queue(ReaderAction::Confirm("123456"));
    f.engine().RecvBuffer.fill(0xEE);
    auto d = f.Open(Which::D252, 2);
    ASSERT_EQ(f.t.dialogs.RunModal(*d), 0x9000);
    EXPECT_EQ(f.Sent(), (std::vector<std::string>{kKeypadVerify, kTacCommand}));
    // The reader handed the card the PIN the user typed.
    EXPECT_EQ(f.ReaderSent(), (std::vector<std::string>{kVerify123456}));
    ASSERT_EQ(d->RecvLength, 21u);
    EXPECT_EQ(ToHexText(std::span(f.engine().RecvBuffer.data(), d->RecvLength)), kTacAnswer);
    for (std::size_t i = d->RecvLength; i < f.engine().RecvBuffer.size(); ++i)
        ASSERT_EQ(f.engine().RecvBuffer[i], 0) << i;
}

// The PIN block holds 16 digits: a longer PIN text is cut there, and the
// PIN is wiped once sent.
TEST(DoApplyTACReaderDlg, TypeThreePinBlockFromThePinTextCutAtSixteenAndWiped) {
    struct Case {
        const char* pin;
        std::string verify;
    };
    const Case cases[] = {
        {"123456", kVerify123456},
        {"1", "0020001008" "1FFFFFFFFFFFFFFF"},
        {"12345678901234567890", "0020001008" "1234567890123456"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pin);
        Dialog f;
        auto d = f.Open(Which::D151, 3, c.pin);
        f.t.dialogs.RunModal(*d);
        ASSERT_FALSE(f.Sent().empty());
        EXPECT_EQ(f.Sent().front(), c.verify);
        EXPECT_EQ(d->PIN.size(), 0u);
    }
}

TEST(DoApplyTACReaderDlg, AFailingExchangeEndsWithItsPcscCodeAndNoTac) {
    Dialog f;
    f.t.card.FailNext("SCardTransmit", static_cast<std::int32_t>(0x80100069u));  // card removed
    auto d = f.Open(Which::D152, 3);
    EXPECT_EQ(f.t.dialogs.RunModal(*d), static_cast<std::int32_t>(0x80100069u));
    EXPECT_TRUE(f.Sent().empty());
    EXPECT_EQ(f.t.card.CallsOf("SCardTransmit").size(), 1u);
}

TEST(DoApplyTACReaderDlg, EnterAndEscapeBeforeTheThirdMessageEndWithOneAndTwo) {
    for (Which which : {Which::D151, Which::D152, Which::D251, Which::D252}) {
        for (int key : {kCommandOk, kCommandCancel}) {
            Dialog f;
            auto d = f.Open(which, which == Which::D151 || which == Which::D152 ? 3 : 2);
            f.t.dialogs.PlanNext({UserStep::TimerMessage(1), UserStep::TimerMessage(2), UserStep::Press(key)});
            EXPECT_EQ(f.t.dialogs.RunModal(*d), key);
            EXPECT_TRUE(f.Sent().empty());
        }
    }
}

TEST(DoApplyTACReaderDlg, KeyNamesAndWarningRedReaderNameBlueTheRestDefault) {
    InMemoryCardLayer layer;
    std::array<std::uint8_t, kReaderReceiveBufferSize> buffer{};
    for (Which which : {Which::D151, Which::D152, Which::D251, Which::D252}) {
        const auto d = Make(which, layer, buffer);
        for (int id = 1; id <= 220; ++id) {
            SCOPED_TRACE(std::to_string(d->TemplateId()) + " " + std::to_string(id));
            const auto colours = d->ColoursOf(id);
            if (id == 212 || id == 215 || id == 216) {
                ASSERT_TRUE(colours);
                EXPECT_EQ(colours->text, Rgb(255, 0, 0));
                EXPECT_TRUE(colours->buttonFaceBackground);
            } else if (id == 213) {
                ASSERT_TRUE(colours);
                EXPECT_EQ(colours->text, Rgb(0, 0, 255));
                EXPECT_FALSE(colours->buttonFaceBackground);
            } else {
                EXPECT_FALSE(colours);
            }
        }
    }
}

// What the reader templates show of their own: the two instructions of the
// reader types, the time limit, the key names.
TEST(DoApplyTACReaderDlg, TemplatesTellTheUserWhatToDoOnTheReader) {
    const auto text = [](int tpl, int id) -> std::string {
        for (const PlacedControl& c : FindReaderDialogTemplate(tpl)->placed)
            if (c.id == id) return c.text;
        return "(none)";
    };
    for (int tpl : {205, 206}) EXPECT_EQ(text(tpl, 208), "並依照字幕顯示需要按讀卡機上") << tpl;
    for (int tpl : {207, 208}) EXPECT_EQ(text(tpl, 208), "並依照字幕顯示需要按讀卡機上數字鍵輸入密碼並按") << tpl;
    for (int tpl : {205, 206, 207, 208}) {
        EXPECT_EQ(text(tpl, 212), "您需在60秒的時間內完成交易確認，否則交易將取消。") << tpl;
        EXPECT_EQ(text(tpl, 213), "二代晶片卡讀卡機") << tpl;
        EXPECT_EQ(text(tpl, 215), "確認") << tpl;
        EXPECT_EQ(text(tpl, 216), "取消") << tpl;
        EXPECT_EQ(text(tpl, 203), tpl == 206 || tpl == 207 ? "金額" : "(none)") << tpl;
    }
    for (int tpl : {203, 204}) {
        EXPECT_EQ(text(tpl, 1), "確認") << tpl;
        EXPECT_EQ(text(tpl, 2), "取消") << tpl;
        EXPECT_EQ(text(tpl, 213), "45") << tpl;
    }
}

}  // namespace
}  // namespace kova::test
