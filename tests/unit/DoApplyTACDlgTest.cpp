// The application's re-insert pair tick by tick in the scripted view, with
// the card pulled and put back between timer messages on the in-memory
// reader: CDoApplyTACDlg (template 203, three rows, 45 s) and
// CDoApplyTACDlg1 (template 204, two rows, 90 s, its countdown static left
// at the template's "45" until the first tick).
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dialogs/DoApplyTACDlg.h"
#include "platform/memory/InMemoryCardLayer.h"
#include "platform/memory/RecordingSurface.h"
#include "platform/memory/ScriptedDialogLayer.h"
#include "tools/fisc-card/FiscCard.h"

namespace kova {
namespace {

constexpr const char* kReader = "Plain Reader 00 00";
using Lines = std::vector<std::string>;

Lines Countdown(int from, int to) {
    Lines out;
    for (int s = from; s >= to; --s) out.push_back(std::to_string(s));
    return out;
}

struct Pair {
    const char* name;
    std::unique_ptr<ApplyReinsertDlg> (*make)(CardLayer&);
    DialogClass dialogClass;
    int templateId;
    int seconds;
    Lines opening;
};

void PrintTo(const Pair& pair, std::ostream* out) { *out << pair.name; }

const Pair kPair[] = {
    {"CDoApplyTACDlg", [](CardLayer& c) -> std::unique_ptr<ApplyReinsertDlg> { return std::make_unique<CDoApplyTACDlg>(c); },
     DialogClass::CDoApplyTACDlg, 203, 45,
     {"title Apply", "text 201 L1", "text 202 L2", "text 203 L3", "text 209 E1", "text 210 E2", "text 205 V1",
      "text 206 V2", "text 207 V3", "disable 1", "start timer 1 1000"}},
    {"CDoApplyTACDlg1",
     [](CardLayer& c) -> std::unique_ptr<ApplyReinsertDlg> { return std::make_unique<CDoApplyTACDlg1>(c); },
     DialogClass::CDoApplyTACDlg1, 204, 90,
     {"title Apply", "text 201 L1", "text 202 L2", "text 209 E1", "text 210 E2", "text 205 V1", "text 206 V2",
      "disable 1", "start timer 1 1000"}},
};

class DoApplyTACDlgTest : public ::testing::TestWithParam<Pair> {
protected:
    DoApplyTACDlgTest() {
        card = fisc::FiscCard::FromFile(KOVA_FISC_CARDS_DIR "/normal.card");
        layer.AddReader(kReader);
        layer.Insert(kReader, card);
        layer.EstablishContext(scard::kScopeUser, context);
        dialog = GetParam().make(layer);
        dialog->ReaderName = kReader;
        dialog->Context = context;
        dialog->Title = "Apply";
        // The fourth row and the third of the two-row dialog are not on
        // their templates: the dialog never sets them.
        dialog->RowLabel = {"L1", "L2", "L3", "L4"};
        dialog->RowValue = {"V1", "V2", "V3", "V4"};
        dialog->ExtraText = {"E1", "E2"};
    }

    const ScriptedDialogLayer::Run& Run(std::vector<UserStep> steps) {
        dialogs.PlanNext(std::move(steps));
        dialogs.RunModal(*dialog);
        return dialogs.Runs().back();
    }
    UserStep Pull() {
        return UserStep::Act([this] { layer.Pull(kReader); });
    }
    UserStep Insert() {
        return UserStep::Act([this] { layer.Insert(kReader, card); });
    }
    static UserStep Tick() { return UserStep::Seconds(); }

    InMemoryCardLayer layer;
    std::shared_ptr<fisc::FiscCard> card;
    ScardContext context = 0;
    ScriptedDialogLayer dialogs;
    std::unique_ptr<ApplyReinsertDlg> dialog;
};

// Only the template's rows; the countdown static keeps the template's 45.
TEST_P(DoApplyTACDlgTest, OpensWithItsTemplateAndOnlyTheRowsTheTemplateHas) {
    const auto& run = Run({UserStep::Press(kCommandCancel)});
    EXPECT_EQ(run.result, kReinsertCancel);
    EXPECT_EQ(run.dialogClass, GetParam().dialogClass);
    EXPECT_EQ(run.templateId, GetParam().templateId);
    EXPECT_EQ(run.During(0), GetParam().opening);
    EXPECT_EQ(run.texts.count(213), 0u);
    EXPECT_EQ(dialog->PresenceHistory, (std::array<std::int32_t, 3>{0, 9, 9}));
}

TEST_P(DoApplyTACDlgTest, CardLeftInCountsDownFromItsLimitToThree) {
    const int seconds = GetParam().seconds;
    const auto& run = Run({UserStep::Press(kCommandOk)});
    EXPECT_EQ(run.result, kReinsertTimeLimit);
    EXPECT_EQ(run.timerMessages, seconds);
    EXPECT_EQ(run.During(1), (Lines{"text 213 " + std::to_string(seconds - 1)}));
    EXPECT_EQ(run.TextsOf(213), Countdown(seconds - 1, 0));
    EXPECT_EQ(run.During(seconds), (Lines{"end 3", "text 213 0"}));
}

TEST_P(DoApplyTACDlgTest, CardOutAndBackEnablesOkAndOkEndsWithOne) {
    const int seconds = GetParam().seconds;
    const auto& run = Run({Tick(), Pull(), Tick(), Insert(), Tick(), Tick(), UserStep::Press(kCommandOk)});
    EXPECT_EQ(run.result, kReinsertOk);
    EXPECT_EQ(run.During(1), (Lines{"text 213 " + std::to_string(seconds - 1)}));
    EXPECT_EQ(run.During(2), Lines{});
    EXPECT_EQ(run.During(3), (Lines{"enable 1", "focus 1"}));
    EXPECT_EQ(run.During(4), (Lines{"text 213 " + std::to_string(seconds - 4)}));
    EXPECT_EQ(run.During(5), (Lines{"end 1"}));
    EXPECT_EQ(dialog->PresenceHistory, (std::array<std::int32_t, 3>{0, 1, 0}));
}

TEST_P(DoApplyTACDlgTest, NoCardAtOpeningEndsWithFourAndEveryOpeningStartsAfresh) {
    layer.Pull(kReader);
    const auto& empty = Run({Tick()});
    EXPECT_EQ(empty.result, kReinsertNoCard);
    EXPECT_EQ(empty.timerMessages, 0);
    layer.Insert(kReader, card);
    const auto& again = Run({Tick(), UserStep::Press(kCommandCancel)});
    EXPECT_EQ(again.result, kReinsertCancel);
    EXPECT_EQ(again.During(1), (Lines{"text 213 " + std::to_string(GetParam().seconds - 1)}));
    EXPECT_EQ(dialog->SecondsLeft, GetParam().seconds - 1);
}

TEST_P(DoApplyTACDlgTest, ColoursAreTheTransferDialogs) {
    const Colour red = Rgb(255, 0, 0);
    for (int id : {211, 212, 214}) {
        const auto c = dialog->ColoursOf(id);
        ASSERT_TRUE(c) << id;
        EXPECT_EQ(c->text, red) << id;
        EXPECT_TRUE(c->buttonFaceBackground) << id;
    }
    const auto seconds = dialog->ColoursOf(213);
    ASSERT_TRUE(seconds);
    EXPECT_EQ(seconds->text, Rgb(0, 0, 255));
    EXPECT_TRUE(seconds->buttonFaceBackground);
    for (int id : {1, 2, 201, 202, 203, 205, 206, 207, 209, 210}) EXPECT_FALSE(dialog->ColoursOf(id)) << id;
}

INSTANTIATE_TEST_SUITE_P(Pair, DoApplyTACDlgTest, ::testing::ValuesIn(kPair),
                         [](const ::testing::TestParamInfo<Pair>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kova
