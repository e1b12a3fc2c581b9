#include <gtest/gtest.h>

#include <map>
#include <set>

#include "card/wire/CardCommands.h"
#include "dialogs/ReaderInstructionTexts.h"
#include "dialogs/TwoReaderShow.h"
#include "dialogs/TwoReaderShow1.h"
#include "dialogs/TwoReaderShowN.h"
#include "engine/ResultCodes.h"
#include "platform/memory/RecordingSurface.h"
#include "tests/unit/CardFixture.h"

namespace kova::test {
namespace {

using fisc::ReaderAction;

constexpr const char* kReaderII = "Todos eCode Connectable II 00 00";
const std::string kSecondGenCard = CardText("reader second-gen\n");
const std::string kVerify1234 = "0020001008" "1234FFFFFFFFFFFF";
// An answer to the TAC command: one byte, the 8-character sequence number,
// two bytes, the 8-byte TAC.
const std::string kTacAnswer = "00" "3030303030303132" "0000" "1122334455667788" "9000";

class ReaderDialogTest : public ::testing::Test, public CardFixture {
protected:
    ReaderDialogTest() : CardFixture(kSecondGenCard, kReaderII) {}

    ApduText Tac() { return card::TacCommand(2, "4142"); }
    CTWOREADERSHOW1 Show1(int type, const char* pin = "1234") {
        CTWOREADERSHOW1 d(t.card, engine().RecvBuffer);
        d.ReaderType = type;
        d.CardHandle = t.process.CardHandle;
        d.Command = Tac();
        d.PIN = PinCharacters(Text::Ascii(pin));
        return d;
    }
    CTwoReaderShowN ShowN(int type, const char* pin = "1234") {
        CTwoReaderShowN d(t.card, engine().RecvBuffer);
        d.ReaderType = type;
        d.CardHandle = t.process.CardHandle;
        d.Command = Tac();
        d.PIN = PinCharacters(Text::Ascii(pin));
        return d;
    }
};

TEST_F(ReaderDialogTest, WorkHappensOnTheThirdTimerMessageOfEitherTimer) {
    card().ReaderUser().Queue(ReaderAction::Confirm("1234"));
    CTWOREADERSHOW1 dialog = Show1(2);
    RecordingSurface surface;
    dialog.Ticks = 7;
    dialog.OnOpen(surface);
    EXPECT_EQ(dialog.Ticks, 0u);
    EXPECT_EQ(surface.timers, (std::map<int, std::uint32_t>{{1, 1000}, {2, 1000}}));
    dialog.OnTimer(2, surface);
    dialog.OnTimer(2, surface);
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(surface.ended);
    dialog.OnTimer(1, surface);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"00E210800241420" "0"}));
    EXPECT_EQ(surface.ended, 0x9000);
    EXPECT_EQ(dialog.Ticks, 3u);
    dialog.OnTimer(1, surface);  // a late timer message does nothing more
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(ReaderDialogTest, EnterAndEscapeBeforeTheThirdMessageEndWithOneAndTwo) {
    for (int key : {kCommandOk, kCommandCancel}) {
        CTwoReaderShowN dialog = ShowN(2);
        t.dialogs.PlanNext({UserStep::TimerMessage(1), UserStep::TimerMessage(2), UserStep::Press(key)});
        EXPECT_EQ(t.dialogs.RunModal(dialog), key);
    }
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ReaderDialogTest, ExchangeUsesProtocolZeroAndAClearedBufferOf272) {
    card().AnswerNextRaw({0xAB, 0x90, 0x00}, {.ins = 0xE2});
    engine().RecvBuffer.fill(0xEE);
    CTWOREADERSHOW1 dialog = Show1(1);
    dialog.RecvLength = 5;
    ASSERT_EQ(t.dialogs.RunModal(dialog), 0x9000);
    const auto calls = t.card.CallsOf("SCardTransmit");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arg1, 0u);    // send header protocol
    EXPECT_EQ(calls[0].arg2, 272u);  // receive length offered
    EXPECT_EQ(calls[0].handle, t.process.CardHandle);
    EXPECT_EQ(dialog.RecvLength, 3u);
    EXPECT_EQ(engine().RecvBuffer[0], 0xAB);
    for (std::size_t i = 3; i < engine().RecvBuffer.size(); ++i) ASSERT_EQ(engine().RecvBuffer[i], 0) << i;
}

// An answer that is no response ends the dialog with its PC/SC code and
// leaves no received length behind (the caller reads nothing of it).
TEST_F(ReaderDialogTest, ARefusedAnswerLeavesNoLength) {
    struct Case {
        const char* what;
        std::string answer;
        std::int32_t result;
    };
    const Case cases[] = {
        {"one byte", "66", static_cast<std::int32_t>(0x8010002Fu)},
        {"273 bytes", std::string(2 * 271, 'A') + "9000", static_cast<std::int32_t>(0x80100008u)},
    };
    for (const auto& c : cases) {
        card().AnswerNextRaw(Hex(c.answer), {.ins = 0xE2});
        CTWOREADERSHOW1 one = Show1(1);
        EXPECT_EQ(t.dialogs.RunModal(one), c.result) << c.what;
        EXPECT_EQ(one.RecvLength, 0u) << c.what;
        card().AnswerNextRaw(Hex(c.answer), {.ins = 0xE2});
        CTwoReaderShowN detailed = ShowN(3);
        EXPECT_EQ(t.dialogs.RunModal(detailed), c.result) << c.what;
        EXPECT_EQ(detailed.RecvLength, 0u) << c.what;
    }
}

TEST_F(ReaderDialogTest, TacAnswerLandsInTheCallersBuffer) {
    card().AnswerNextRaw(Hex(kTacAnswer), {.ins = 0xE2});
    card().ReaderUser().Queue(ReaderAction::Confirm("1234"));
    CTwoReaderShowN dialog = ShowN(2);
    ASSERT_EQ(t.dialogs.RunModal(dialog), 0x9000);
    EXPECT_EQ(ToHexText(std::span(engine().RecvBuffer.data(), dialog.RecvLength)), kTacAnswer);
}

struct SequenceCase {
    const char* name;
    bool detailed;  // CTwoReaderShowN, else CTWOREADERSHOW1
    int readerType;
    std::vector<ReaderAction> user;  // what the reader's user does at each prompt
    std::int32_t result;
    std::vector<std::string> readerReceived;
};

TEST_F(ReaderDialogTest, CommandSequencesPerDialogAndReaderType) {
    const std::string tac = "00E2108002414200";
    const std::string keypad = "0020001008FFFFFFFFFFFFFFFF";
    const auto confirm = ReaderAction::Confirm;
    const SequenceCase cases[] = {
        {"1, type 2: the TAC command alone", false, 2, {confirm("1234", "")}, 0x9000, {tac}},
        {"1, type 3: VERIFY, then TAC", false, 3, {confirm("", "")}, 0x9000, {kVerify1234, tac}},
        {"1, other type: the prepared command", false, 1, {confirm("1234", "")}, 0x9000, {tac}},
        {"1, TAC refused on the reader", false, 2, {ReaderAction::Cancel()}, code::kConfirmTimeout, {tac}},
        {"N, type 2: keypad PIN, then TAC", true, 2, {confirm("1234", ""), confirm("", "")}, 0x9000, {keypad, tac}},
        {"N, type 2: PIN cancelled on the reader", true, 2, {ReaderAction::Cancel()}, code::kConfirmTimeout, {keypad}},
        {"N, type 2: wrong PIN typed", true, 2, {confirm("9999", "")}, 0x6608, {keypad}},
        {"N, type 3: VERIFY, then TAC", true, 3, {confirm("", "")}, 0x9000, {kVerify1234, tac}},
        {"N, type 3: TAC refused on the reader", true, 3, {ReaderAction::Cancel()}, code::kConfirmTimeout,
         {kVerify1234, tac}},
        {"N, other type: the prepared command", true, 0, {confirm("1234", "")}, 0x9000, {tac}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CardFixture f(kSecondGenCard, kReaderII);
        for (const auto& action : c.user) f.card().ReaderUser().Queue(action);
        std::int32_t result;
        if (c.detailed) {
            CTwoReaderShowN d(f.t.card, f.engine().RecvBuffer);
            d.ReaderType = c.readerType;
            d.CardHandle = f.t.process.CardHandle;
            d.Command = Tac();
            d.PIN = PinCharacters(Text::Ascii("1234"));
            result = f.t.dialogs.RunModal(d);
        } else {
            CTWOREADERSHOW1 d(f.t.card, f.engine().RecvBuffer);
            d.ReaderType = c.readerType;
            d.CardHandle = f.t.process.CardHandle;
            d.Command = Tac();
            d.PIN = PinCharacters(Text::Ascii("1234"));
            result = f.t.dialogs.RunModal(d);
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(f.Sent(), c.readerReceived);
        EXPECT_EQ(f.card().ReaderUser().Pending(), 0u);
        EXPECT_EQ(f.t.dialogs.Runs().back().timerMessages, 3);
    }
}

TEST_F(ReaderDialogTest, WrongPinOnTypeThreeStopsBeforeTheTacCommand) {
    CTWOREADERSHOW1 dialog = Show1(3, "1111");
    EXPECT_EQ(t.dialogs.RunModal(dialog), 0x6608);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"0020001008" "1111FFFFFFFFFFFF"}));
}

TEST_F(ReaderDialogTest, PinDialogPassesTheReadersTimeoutOnUnchanged) {
    CTwoReaderShow dialog(t.card);
    dialog.ReaderType = 2;
    dialog.CardHandle = t.process.CardHandle;
    dialog.Command = card::KeypadVerify("Todos eCode Connectable 0");
    card().ReaderUser().Queue(ReaderAction::Timeout());
    EXPECT_EQ(t.dialogs.RunModal(dialog), 0x69F0);
}

TEST_F(ReaderDialogTest, PinDialogOnAnotherTypeSendsNothingAndWaitsToBeClosed) {
    CTwoReaderShow dialog(t.card);
    dialog.ReaderType = 1;
    dialog.CardHandle = t.process.CardHandle;
    t.dialogs.SetMaxSeconds(30);
    EXPECT_EQ(t.dialogs.RunModal(dialog), kCommandCancel);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(t.dialogs.Runs().back().timerMessages, 60);
}

TEST_F(ReaderDialogTest, PinDialogChangesOnlyAfterTheOldPinPassedAndWipesBoth) {
    struct Case {
        const char* oldPin;
        std::int32_t result;
        std::vector<std::string> cardSaw;
    };
    const Case cases[] = {
        {"1234", 0x9000, {kVerify1234, "00D2010408" "567890FFFFFFFFFF"}},
        {"4321", 0x6608, {"0020001008" "4321FFFFFFFFFFFF"}},
    };
    for (const auto& c : cases) {
        CardFixture f(kSecondGenCard, kReaderII);
        CTwoReaderShow dialog(f.t.card);
        dialog.ReaderType = 3;
        dialog.CardHandle = f.t.process.CardHandle;
        dialog.PIN = PinCharacters(Text::Ascii(c.oldPin));
        dialog.NewPIN = PinCharacters(Text::Ascii("567890"));
        dialog.ChangeFlag = 1;
        f.engine().Transmit("00", "A4", "02", "00", "02", "00C2", nullptr);
        f.card().ClearLog();
        EXPECT_EQ(f.t.dialogs.RunModal(dialog), c.result);
        EXPECT_EQ(f.Sent(), c.cardSaw);
        EXPECT_EQ(dialog.PIN.size(), 0u);
        EXPECT_EQ(dialog.NewPIN.size(), 0u);
    }
}

TEST_F(ReaderDialogTest, OpeningShowsTheCallersTexts) {
    CTwoReaderShowN dialog = ShowN(2);
    dialog.Title = "T";
    dialog.Labels = {"L1", "L2", "L3", "L4"};
    dialog.Values = {"V1", "V2", "V3", "V4"};
    dialog.Headers = {"H1", "H2"};
    dialog.Text = "I";
    t.dialogs.PlanNext({UserStep::Press(kCommandCancel)});
    t.dialogs.RunModal(dialog);
    const auto& run = t.dialogs.Runs().back();
    EXPECT_EQ(run.dialogClass, DialogClass::CTwoReaderShowN);
    EXPECT_EQ(run.templateId, 106);
    EXPECT_EQ(run.title, "T");
    EXPECT_EQ(run.texts, (std::map<int, std::string>{{201, "L1"}, {202, "L2"}, {203, "L3"}, {204, "L4"},
                                                     {205, "V1"}, {206, "V2"}, {207, "V3"}, {208, "V4"},
                                                     {209, "H1"}, {210, "H2"}, {212, "I"}}));

    CTWOREADERSHOW1 one = Show1(2);
    one.Title = "T1";
    one.Text = "I1";
    t.dialogs.PlanNext({UserStep::Press(kCommandCancel)});
    t.dialogs.RunModal(one);
    EXPECT_EQ(t.dialogs.Runs().back().templateId, 105);
    EXPECT_EQ(t.dialogs.Runs().back().title, "T1");
    EXPECT_EQ(t.dialogs.Runs().back().texts, (std::map<int, std::string>{{210, "I1"}}));
}

TEST(ReaderDialogColours, RedOnButtonFaceBlueOnTheBackgroundTheRestDefault) {
    InMemoryCardLayer layer;
    std::array<std::uint8_t, kReaderReceiveBufferSize> buffer{};
    CTwoReaderShow pin(layer);
    CTWOREADERSHOW1 one(layer, buffer);
    CTwoReaderShowN detailed(layer, buffer);
    struct Case {
        const DialogLogic* dialog;
        std::set<int> red, blue;
    };
    const Case cases[] = {
        {&pin, {204, 207, 208}, {205}},
        {&one, {204, 208, 211, 212}, {205}},
        {&detailed, {214, 217, 218}, {215}},
    };
    for (const auto& c : cases) {
        for (int id = 200; id <= 220; ++id) {
            const auto colours = c.dialog->ColoursOf(id);
            if (c.red.count(id)) {
                ASSERT_TRUE(colours) << id;
                EXPECT_EQ(colours->text, Rgb(255, 0, 0));
                EXPECT_TRUE(colours->buttonFaceBackground);
            } else if (c.blue.count(id)) {
                ASSERT_TRUE(colours) << id;
                EXPECT_EQ(colours->text, Rgb(0, 0, 255));
                EXPECT_FALSE(colours->buttonFaceBackground);
            } else {
                EXPECT_FALSE(colours) << c.dialog->TemplateId() << " " << id;
            }
        }
    }
}

TEST(ReaderDialogTemplates, EveryControlIdOnceAndTheRunTimeTextsEmpty) {
    for (const auto& t : ReaderDialogTemplates()) {
        std::set<int> ids;
        for (const auto& s : t.statics) {
            if (s.id == kStaticNoId) continue;
            EXPECT_TRUE(ids.insert(s.id).second) << t.id << " " << s.id;
        }
    }
    // The controls a dialog fills at run time are in its template, empty.
    const auto has = [](int tpl, int id) {
        for (const auto& s : FindReaderDialogTemplate(tpl)->statics)
            if (s.id == id) return std::string(s.text).empty();
        return false;
    };
    EXPECT_TRUE(has(103, 202));
    EXPECT_TRUE(has(105, 210));
    for (int id = 201; id <= 210; ++id) EXPECT_TRUE(has(106, id)) << id;
    EXPECT_TRUE(has(106, 212));
    EXPECT_EQ(FindReaderDialogTemplate(104), nullptr);
}

}  // namespace
}  // namespace kova::test
