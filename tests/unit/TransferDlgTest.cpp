// CTransferDlg tick by tick in the scripted view, with the card pulled and
// put back between two timer messages on the in-memory reader: the card at
// opening, the countdown, the card seen out and back, OK, Cancel, the time
// limit, the reader not answering, the colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/TransferDlg.h"
#include "platform/memory/InMemoryCardLayer.h"
#include "platform/memory/RecordingSurface.h"
#include "platform/memory/ScriptedDialogLayer.h"
#include "tools/fisc-card/FiscCard.h"

namespace kova {
namespace {

constexpr const char* kReader = "Plain Reader 00 00";
using Lines = std::vector<std::string>;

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

    // Runs the dialog with the user's steps; the run's record.
    const ScriptedDialogLayer::Run& Run(std::vector<UserStep> steps) {
        dialogs.PlanNext(std::move(steps));
        dialogs.RunModal(dialog);
        return dialogs.Runs().back();
    }
    UserStep Pull() {
        return UserStep::Act([this] { layer.Pull(kReader); });
    }
    UserStep Insert() {
        return UserStep::Act([this] { layer.Insert(kReader, card); });
    }
    static UserStep Tick() { return UserStep::Seconds(); }
    // The seconds from `from` down to `to`, as the countdown static shows them.
    static Lines Countdown(int from, int to) {
        Lines out;
        for (int s = from; s >= to; --s) out.push_back(std::to_string(s));
        return out;
    }
    static bool Has(const Lines& log, const std::string& line) {
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    InMemoryCardLayer layer;
    std::shared_ptr<fisc::FiscCard> card;
    ScardContext context = 0;
    ScriptedDialogLayer dialogs;
    CTransferDlg dialog{layer};
};

TEST_F(TransferDlgTest, OpensWithTheCallersTextsOkDisabledAndOneStatusQuery) {
    const auto& run = Run({UserStep::Press(kCommandCancel)});
    EXPECT_EQ(run.result, kReinsertCancel);
    EXPECT_EQ(run.dialogClass, DialogClass::CTransferDlg);
    EXPECT_EQ(run.templateId, 904);
    // The countdown static keeps its template text 45 until the first tick.
    EXPECT_EQ(run.During(0), (Lines{"title Pay", "text 201 L1", "text 202 L2", "text 203 L3", "text 204 L4",
                                    "text 209 E1", "text 210 E2", "text 205 V1", "text 206 V2", "text 207 V3",
                                    "text 208 V4", "disable 1", "start timer 1 1000"}));
    EXPECT_EQ(run.During(1), (Lines{"end 2"}));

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
    const auto& run = Run({Insert(), Tick()});
    EXPECT_EQ(run.result, kReinsertNoCard);
    const Lines opening = run.During(0);
    EXPECT_EQ(Lines(opening.end() - 2, opening.end()), (Lines{"disable 1", "end 4"}));
    EXPECT_TRUE(run.timers.empty());
    EXPECT_EQ(run.timerMessages, 0);
    EXPECT_EQ(dialog.PresenceHistory, (std::array<std::int32_t, 3>{1, 9, 9}));
}

TEST_F(TransferDlgTest, CardLeftInCountsDownEveryTickToTheTimeLimit) {
    const auto& run = Run({UserStep::Press(kCommandOk)});
    EXPECT_EQ(run.result, kReinsertTimeLimit);
    EXPECT_TRUE(Has(run.Log(), "refused 1")) << "OK is disabled";
    EXPECT_EQ(run.timerMessages, 45);
    EXPECT_EQ(run.TextsOf(213), Countdown(44, 0));
    // The 45th tick ends the dialog and still shows 0.
    EXPECT_EQ(run.During(45), (Lines{"end 3", "text 213 0"}));
    EXPECT_EQ(dialog.PresenceHistory, (std::array<std::int32_t, 3>{0, 9, 9}));
}

TEST_F(TransferDlgTest, OkCountsOnlyOnceEnabledWhateverTheViewForwards) {
    // A view that forwards Enter whatever the button shows.
    RecordingSurface surface;
    surface.Open(dialog);
    dialog.OnCommand(kCommandOk, surface);
    surface.Second(dialog);
    dialog.OnCommand(kCommandOk, surface);
    EXPECT_FALSE(surface.ended);
    layer.Pull(kReader);
    surface.Second(dialog);
    layer.Insert(kReader, card);
    surface.Second(dialog);
    dialog.OnCommand(kCommandOk, surface);
    EXPECT_EQ(surface.ended, kReinsertOk);
}

TEST_F(TransferDlgTest, CardPulledAndLeftOutEndsWithThreeOkNeverEnabled) {
    const auto& run = Run({Tick(), Pull(), Tick(), UserStep::Press(kCommandOk)});
    EXPECT_EQ(run.result, kReinsertTimeLimit);
    EXPECT_EQ(run.timerMessages, 45);
    EXPECT_EQ(dialog.PresenceHistory, (std::array<std::int32_t, 3>{0, 1, 9}));
    EXPECT_EQ(dialog.HistoryIndex, 1);
    EXPECT_FALSE(Has(run.Log(), "enable 1"));
    EXPECT_TRUE(Has(run.Log(), "refused 1"));
    // The tick that saw the card go (43) leaves the countdown at 44.
    EXPECT_EQ(run.During(2), Lines{});
    Lines shown = Countdown(44, 44);
    for (const std::string& s : Countdown(42, 0)) shown.push_back(s);
    EXPECT_EQ(run.TextsOf(213), shown);
}

TEST_F(TransferDlgTest, CardBackEnablesAndFocusesOkOnThatTickAndOkEndsWithOne) {
    const auto& run = Run({Tick(), Pull(), Tick(), Insert(), Tick(), Tick(), UserStep::Press(kCommandOk)});
    EXPECT_EQ(run.result, kReinsertOk);
    EXPECT_EQ(run.During(1), (Lines{"text 213 44"}));
    EXPECT_EQ(run.During(2), Lines{});                         // card seen out: 43 not shown
    EXPECT_EQ(run.During(3), (Lines{"enable 1", "focus 1"}));  // card seen back: 42 not shown
    EXPECT_EQ(run.During(4), (Lines{"text 213 41"}));
    EXPECT_EQ(run.During(5), (Lines{"end 1"}));
    EXPECT_EQ(run.focus, 1);
    EXPECT_EQ(dialog.PresenceHistory, (std::array<std::int32_t, 3>{0, 1, 0}));
    EXPECT_EQ(dialog.SecondsLeft, 41);
}

TEST_F(TransferDlgTest, ChangesAfterTheThirdAreNotRecordedAndOkStaysEnabled) {
    const auto& run = Run({Pull(), Tick(), Insert(), Tick(), Pull(), Tick(), Insert(), Tick(), Pull(), Tick(),
                           UserStep::Press(kCommandOk)});
    EXPECT_EQ(run.result, kReinsertOk);
    EXPECT_EQ(run.During(1), Lines{});
    EXPECT_EQ(run.During(2), (Lines{"enable 1", "focus 1"}));
    // Out again, back, out: nothing recorded, ordinary ticks.
    EXPECT_EQ(run.During(3), (Lines{"text 213 42"}));
    EXPECT_EQ(run.During(4), (Lines{"text 213 41"}));
    EXPECT_EQ(run.During(5), (Lines{"text 213 40"}));
    EXPECT_EQ(run.During(6), (Lines{"end 1"}));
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
        const auto& run = Run(plans[i]);
        EXPECT_EQ(run.result, kReinsertCancel) << "plan " << i;
        EXPECT_EQ(run.Log().back(), "end 2") << "plan " << i;
    }
}

TEST_F(TransferDlgTest, EveryOpeningStartsTheCountdownAndTheHistoryAfresh) {
    EXPECT_EQ(Run({Pull(), Tick(), Insert(), Tick(), UserStep::Press(kCommandOk)}).result, kReinsertOk);
    const auto& again = Run({Tick(), UserStep::Press(kCommandOk), UserStep::Press(kCommandCancel)});
    EXPECT_EQ(again.result, kReinsertCancel);
    EXPECT_EQ(again.During(1), (Lines{"text 213 44"}));
    EXPECT_TRUE(Has(again.Log(), "refused 1")) << "OK is disabled again";
    EXPECT_EQ(dialog.PresenceHistory, (std::array<std::int32_t, 3>{0, 9, 9}));
    EXPECT_EQ(dialog.SecondsLeft, 44);
}

TEST_F(TransferDlgTest, AFailedQueryRecordsNoChange) {
    // The tick after the pull gets no answer: the card is seen out one tick
    // later.
    const auto& run =
        Run({Tick(), Pull(), UserStep::Act([this] { layer.FailNext("SCardGetStatusChangeA", scard::kCommError); }),
             Tick(), Tick(), Insert(), Tick(), UserStep::Press(kCommandOk)});
    EXPECT_EQ(run.result, kReinsertOk);
    EXPECT_EQ(run.During(1), (Lines{"text 213 44"}));
    EXPECT_EQ(run.During(2), (Lines{"text 213 43"}));
    EXPECT_EQ(run.During(3), Lines{});
    EXPECT_EQ(run.During(4), (Lines{"enable 1", "focus 1"}));
}

TEST_F(TransferDlgTest, AReleasedContextSeesNothingAndTheDialogTimesOut) {
    const auto& run = Run({Tick(), UserStep::Act([this] { layer.ReleaseContext(context); }), Pull(), Tick(),
                           Insert(), Tick(), UserStep::Press(kCommandOk)});
    EXPECT_EQ(run.result, kReinsertTimeLimit);
    EXPECT_EQ(dialog.PresenceHistory, (std::array<std::int32_t, 3>{0, 9, 9}));
    EXPECT_FALSE(Has(run.Log(), "enable 1"));
}

TEST_F(TransferDlgTest, AReaderThatDoesNotAnswerAtOpeningIsNotAnEmptyReader) {
    // Dead context at opening (or a reader gone): no "no card" answer that
    // would have the procedure open the dialog again and again.
    layer.ReleaseContext(context);
    layer.Pull(kReader);
    const auto& run = Run({Tick(), UserStep::Press(kCommandCancel)});
    EXPECT_EQ(run.result, kReinsertCancel);
    const Lines opening = run.During(0);
    EXPECT_EQ(opening.back(), "start timer 1 1000");
    EXPECT_EQ(run.During(1), (Lines{"text 213 44"}));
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
