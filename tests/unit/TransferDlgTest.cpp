// CTransferDlg tick by tick in the scripted view, with the card pulled and
// put back between two timer messages on the in-memory reader: the card at
// opening, the countdown, the card seen out and back, OK, Cancel, the time
// limit, the reader not answering, the colours.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/TransferDlg.h"
#include "dialogs/TransferDlgTemplate.h"
#include "platform/memory/InMemoryCardLayer.h"
#include "platform/memory/ScriptedDialogLayer.h"
#include "tools/fisc-card/FiscCard.h"

namespace kova {
namespace {

constexpr const char* kReader = "Plain Reader 00 00";

// What the dialog did to its surface that the scripted layer does not keep:
// enabling, focus, the countdown static, the end. One line per call.
class Recorded final : public DialogSurface {
public:
    Recorded(DialogSurface& inner, std::vector<std::string>& log) : inner_(inner), log_(log) {}
    void SetTitle(const std::string& t) override { inner_.SetTitle(t); }
    void SetItemText(int id, const std::string& t) override {
        if (id == CTransferDlg::kSecondsControl) log_.push_back("213 " + t);
        inner_.SetItemText(id, t);
    }
    void ShowItem(int id, bool v) override { inner_.ShowItem(id, v); }
    void EnableItem(int id, bool on) override {
        log_.push_back((on ? "enable " : "disable ") + std::to_string(id));
        inner_.EnableItem(id, on);
    }
    void SetFocus(int id) override {
        log_.push_back("focus " + std::to_string(id));
        inner_.SetFocus(id);
    }
    void SetButtonBitmap(int id, int b) override { inner_.SetButtonBitmap(id, b); }
    void StartTimer(int id, std::uint32_t ms) override {
        log_.push_back("timer " + std::to_string(id) + " " + std::to_string(ms));
        inner_.StartTimer(id, ms);
    }
    void StopTimer(int id) override { inner_.StopTimer(id); }
    void End(std::int32_t r) override {
        log_.push_back("end " + std::to_string(r));
        inner_.End(r);
    }
    void MessageBox(const std::string& t, const std::string& c) override { inner_.MessageBox(t, c); }

private:
    DialogSurface& inner_;
    std::vector<std::string>& log_;
};

// The dialog under test, its surface calls recorded on the way.
class Watched final : public DialogLogic {
public:
    explicit Watched(CTransferDlg& dialog) : dialog_(dialog) {}
    DialogClass Class() const override { return dialog_.Class(); }
    int TemplateId() const override { return dialog_.TemplateId(); }
    void OnOpen(DialogSurface& s) override {
        Recorded r(s, log);
        dialog_.OnOpen(r);
    }
    void OnTimer(int id, DialogSurface& s) override {
        Recorded r(s, log);
        log.push_back("tick");
        dialog_.OnTimer(id, r);
    }
    void OnCommand(int id, DialogSurface& s) override {
        Recorded r(s, log);
        log.push_back("command " + std::to_string(id));
        dialog_.OnCommand(id, r);
    }
    std::vector<std::string> log;

private:
    CTransferDlg& dialog_;
};

class TransferDlgTest : public ::testing::Test {
protected:
    TransferDlgTest() {
        card = fisc::FiscCard::FromFile(KOVA_FISC_CARDS_DIR "/normal.card");
        layer.AddReader(kReader);
        layer.Insert(kReader, card);
        layer.EstablishContext(scard::kScopeUser, context);
        dialog.ReaderName = kReader;
        dialog.Context = context;
        dialog.Title = "Pay";
        dialog.RowLabel = {"L1", "L2", "L3", "L4"};
        dialog.RowValue = {"V1", "V2", "V3", "V4"};
        dialog.ExtraText = {"E1", "E2"};
    }

    std::int32_t Run(std::vector<UserStep> steps) {
        dialogs.PlanNext(std::move(steps));
        return dialogs.RunModal(watched);
    }
    UserStep Pull() {
        return UserStep::Act([this] { layer.Pull(kReader); });
    }
    UserStep Insert() {
        return UserStep::Act([this] { layer.Insert(kReader, card); });
    }
    static UserStep Tick() { return UserStep::Seconds(); }
    // The countdown texts from `from` down to `to`.
    static std::vector<std::string> Countdown(int from, int to) {
        std::vector<std::string> out;
        for (int s = from; s >= to; --s) out.push_back("213 " + std::to_string(s));
        return out;
    }
    static std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> out;
        for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    }

    InMemoryCardLayer layer;
    std::shared_ptr<fisc::FiscCard> card;
    ScardContext context = 0;
    ScriptedDialogLayer dialogs;
    CTransferDlg dialog{layer};
    Watched watched{dialog};
    const std::vector<std::string> kOpened = {"disable 1", "timer 1 1000"};
};

TEST_F(TransferDlgTest, OpensWithTheCallersTextsOkDisabledAndOneStatusQuery) {
    EXPECT_EQ(Run({UserStep::Press(kCommandCancel)}), kReinsertCancel);
    const ScriptedDialogLayer::Run& run = dialogs.Runs().back();
    EXPECT_EQ(run.dialogClass, DialogClass::CTransferDlg);
    EXPECT_EQ(run.templateId, 904);
    EXPECT_EQ(run.title, "Pay");
    const std::map<int, std::string> texts = {{201, "L1"}, {202, "L2"}, {203, "L3"}, {204, "L4"}, {205, "V1"},
                                              {206, "V2"}, {207, "V3"}, {208, "V4"}, {209, "E1"}, {210, "E2"}};
    EXPECT_EQ(run.texts, texts) << "the countdown static keeps its template text 45 until the first tick";
    EXPECT_EQ(watched.log, (std::vector<std::string>{"disable 1", "timer 1 1000", "command 2", "end 2"}));

    const auto queries = layer.CallsOf("SCardGetStatusChangeA");
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].reader, kReader);
    EXPECT_EQ(queries[0].handle, context);
    EXPECT_EQ(queries[0].arg1, 0xFFFFFFFFu) << "no time limit";
    EXPECT_EQ(dialog.PresenceHistory, (std::array<std::int32_t, 3>{0, 9, 9}));
    EXPECT_EQ(dialog.State.currentState & 0xFFFFu, scard::kStatePresent | scard::kStateChanged);
}

TEST_F(TransferDlgTest, NoCardAtOpeningEndsWithFourBeforeAnyTick) {
    layer.Pull(kReader);
    EXPECT_EQ(Run({Insert(), Tick()}), kReinsertNoCard);
    EXPECT_EQ(watched.log, (std::vector<std::string>{"disable 1", "end 4"}));
    EXPECT_EQ(dialogs.Runs().back().timerMessages, 0);
    EXPECT_EQ(dialog.PresenceHistory, (std::array<std::int32_t, 3>{1, 9, 9}));
}

TEST_F(TransferDlgTest, CardLeftInCountsDownEveryTickToTheTimeLimit) {
    EXPECT_EQ(Run({UserStep::Press(kCommandOk)}), kReinsertTimeLimit);
    // OK while disabled does nothing; every tick shows the seconds left; the
    // 45th ends the dialog and still shows 0.
    EXPECT_EQ(watched.log, Join({kOpened, {"command 1"}, [] {
                                     std::vector<std::string> ticks;
                                     for (int s = 44; s >= 0; --s) {
                                         ticks.push_back("tick");
                                         if (s == 0) ticks.push_back("end 3");
                                         ticks.push_back("213 " + std::to_string(s));
                                     }
                                     return ticks;
                                 }()}));
    EXPECT_EQ(dialogs.Runs().back().timerMessages, 45);
    EXPECT_EQ(dialogs.Runs().back().texts.at(213), "0");
    EXPECT_EQ(dialog.PresenceHistory, (std::array<std::int32_t, 3>{0, 9, 9}));
}

TEST_F(TransferDlgTest, CardPulledAndLeftOutEndsWithThreeOkNeverEnabled) {
    EXPECT_EQ(Run({Tick(), Pull(), Tick(), UserStep::Press(kCommandOk)}), kReinsertTimeLimit);
    EXPECT_EQ(dialogs.Runs().back().timerMessages, 45);
    EXPECT_EQ(dialog.PresenceHistory, (std::array<std::int32_t, 3>{0, 1, 9}));
    EXPECT_EQ(dialog.HistoryIndex, 1);
    for (const std::string& line : watched.log) EXPECT_NE(line, "enable 1");
    // The tick that saw the card go leaves the countdown as it was (44).
    std::vector<std::string> shown;
    for (const std::string& line : watched.log)
        if (line.rfind("213 ", 0) == 0) shown.push_back(line);
    EXPECT_EQ(shown, Join({Countdown(44, 44), Countdown(42, 0)}));
}

TEST_F(TransferDlgTest, CardBackEnablesAndFocusesOkOnThatTickAndOkEndsWithOne) {
    EXPECT_EQ(Run({Tick(), Pull(), Tick(), Insert(), Tick(), Tick(), UserStep::Press(kCommandOk)}), kReinsertOk);
    EXPECT_EQ(watched.log, Join({kOpened,
                                 {"tick", "213 44"},
                                 {"tick"},                                  // card seen out: 43 not shown
                                 {"tick", "enable 1", "focus 1"},           // card seen back: 42 not shown
                                 {"tick", "213 41"},
                                 {"command 1", "end 1"}}));
    EXPECT_EQ(dialog.PresenceHistory, (std::array<std::int32_t, 3>{0, 1, 0}));
    EXPECT_EQ(dialog.SecondsLeft, 41);
}

TEST_F(TransferDlgTest, ChangesAfterTheThirdAreNotRecordedAndOkStaysEnabled) {
    EXPECT_EQ(Run({Pull(), Tick(), Insert(), Tick(), Pull(), Tick(), Insert(), Tick(), Pull(), Tick(),
                   UserStep::Press(kCommandOk)}),
              kReinsertOk);
    EXPECT_EQ(watched.log, Join({kOpened,
                                 {"tick"},
                                 {"tick", "enable 1", "focus 1"},
                                 {"tick", "213 42"},  // out again: nothing recorded, an ordinary tick
                                 {"tick", "213 41"},
                                 {"tick", "213 40"},
                                 {"command 1", "end 1"}}));
    EXPECT_EQ(dialog.PresenceHistory, (std::array<std::int32_t, 3>{0, 1, 0}));
    EXPECT_EQ(dialog.HistoryIndex, 2);
}

TEST_F(TransferDlgTest, CancelEndsWithTwoAtAnyTime) {
    const std::vector<std::vector<UserStep>> plans = {
        {UserStep::Press(kCommandCancel)},
        {Tick(), Pull(), Tick(), UserStep::Press(kCommandCancel)},
        {Pull(), Tick(), Insert(), Tick(), UserStep::Press(kCommandCancel)},
    };
    for (std::size_t i = 0; i < plans.size(); ++i) {
        layer.Insert(kReader, card);
        EXPECT_EQ(Run(plans[i]), kReinsertCancel) << "plan " << i;
        EXPECT_EQ(watched.log.back(), "end 2") << "plan " << i;
    }
}

TEST_F(TransferDlgTest, EveryOpeningStartsTheCountdownAndTheHistoryAfresh) {
    EXPECT_EQ(Run({Pull(), Tick(), Insert(), Tick(), UserStep::Press(kCommandOk)}), kReinsertOk);
    watched.log.clear();
    EXPECT_EQ(Run({Tick(), UserStep::Press(kCommandOk), UserStep::Press(kCommandCancel)}), kReinsertCancel);
    EXPECT_EQ(watched.log, Join({kOpened, {"tick", "213 44", "command 1", "command 2", "end 2"}}));
    EXPECT_EQ(dialog.PresenceHistory, (std::array<std::int32_t, 3>{0, 9, 9}));
}

TEST_F(TransferDlgTest, AFailedQueryRecordsNoChange) {
    // The tick after the pull gets no answer: the card is seen out one tick
    // later.
    EXPECT_EQ(Run({Tick(), Pull(), UserStep::Act([this] { layer.FailNext("SCardGetStatusChangeA", scard::kCommError); }),
                   Tick(), Tick(), Insert(), Tick(), UserStep::Press(kCommandOk)}),
              kReinsertOk);
    EXPECT_EQ(watched.log, Join({kOpened,
                                 {"tick", "213 44"},
                                 {"tick", "213 43"},
                                 {"tick"},
                                 {"tick", "enable 1", "focus 1"},
                                 {"command 1", "end 1"}}));
}

TEST_F(TransferDlgTest, AReleasedContextSeesNothingAndTheDialogTimesOut) {
    EXPECT_EQ(Run({Tick(), UserStep::Act([this] { layer.ReleaseContext(context); }), Pull(), Tick(), Insert(), Tick(),
                   UserStep::Press(kCommandOk)}),
              kReinsertTimeLimit);
    EXPECT_EQ(dialog.PresenceHistory, (std::array<std::int32_t, 3>{0, 9, 9}));
    for (const std::string& line : watched.log) EXPECT_NE(line, "enable 1");
}

TEST_F(TransferDlgTest, AReaderThatDoesNotAnswerAtOpeningIsNotAnEmptyReader) {
    // Dead context at opening (or a reader gone): no "no card" answer that
    // would have the procedure open the dialog again and again.
    layer.ReleaseContext(context);
    layer.Pull(kReader);
    EXPECT_EQ(Run({Tick(), UserStep::Press(kCommandCancel)}), kReinsertCancel);
    EXPECT_EQ(watched.log, Join({kOpened, {"tick", "213 44", "command 2", "end 2"}}));
}

TEST_F(TransferDlgTest, CountdownSentenceRedSecondsBlueAllOnTheButtonFace) {
    const Colour red = Rgb(255, 0, 0);
    const Colour blue = Rgb(0, 0, 255);
    for (int id : {211, 212, 214}) {
        const auto c = dialog.ColoursOf(id);
        ASSERT_TRUE(c) << id;
        EXPECT_EQ(c->text, red) << id;
        EXPECT_TRUE(c->buttonFaceBackground) << id;
    }
    const auto seconds = dialog.ColoursOf(213);
    ASSERT_TRUE(seconds);
    EXPECT_EQ(seconds->text, blue);
    EXPECT_TRUE(seconds->buttonFaceBackground);
    for (int id : {1, 2, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 215, -1})
        EXPECT_FALSE(dialog.ColoursOf(id)) << id;
}

}  // namespace
}  // namespace kova
