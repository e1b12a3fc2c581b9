#include "platform/memory/RecordingSurface.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/memory/ScriptedDialogLayer.h"

namespace kova {
namespace {

// A logic whose handlers are whatever the test says; it notes nothing itself.
struct Scripted final : DialogLogic {
    std::function<void(DialogSurface&)> open = [](DialogSurface&) {};
    std::function<void(int, DialogSurface&)> timer = [](int, DialogSurface&) {};
    std::function<void(int, DialogSurface&)> command = [](int id, DialogSurface& s) { s.End(id); };
    DialogClass Class() const override { return DialogClass::CTransferDlg; }
    int TemplateId() const override { return 904; }
    void OnOpen(DialogSurface& s) override { open(s); }
    void OnTimer(int id, DialogSurface& s) override { timer(id, s); }
    void OnCommand(int id, DialogSurface& s) override { command(id, s); }
};

// Counts down from 3 in static 213, disables OK at opening and enables and
// focuses it on the second tick; ends with 3 at zero.
Scripted Countdown() {
    Scripted d;
    auto left = std::make_shared<int>(3);
    d.open = [](DialogSurface& s) {
        s.SetTitle("T");
        s.EnableItem(1, false);
        s.StartTimer(1, 1000);
    };
    d.timer = [left](int, DialogSurface& s) {
        --*left;
        if (*left == 1) {
            s.EnableItem(1, true);
            s.SetFocus(1);
            return;
        }
        s.SetItemText(213, std::to_string(*left));
        if (*left == 0) s.End(3);
    };
    return d;
}

TEST(RecordingSurface, LogsEveryCallWithTheMessageItCameIn) {
    Scripted dialog = Countdown();
    RecordingSurface s;
    s.Open(dialog);
    s.Second(dialog);
    EXPECT_FALSE(s.Click(dialog, kCommandOk));  // OK still disabled
    s.Second(dialog);
    s.Second(dialog);
    s.Second(dialog);  // ended: no more messages
    EXPECT_EQ(s.Log(), (std::vector<std::string>{"open", "title T", "disable 1", "start timer 1 1000",
                                                 "timer 1", "text 213 2", "refused 1", "timer 1", "enable 1",
                                                 "focus 1", "timer 1", "text 213 0", "end 3"}));
    EXPECT_EQ(s.During(2), (std::vector<std::string>{"enable 1", "focus 1"}));
    EXPECT_EQ(s.During(0), (std::vector<std::string>{"title T", "disable 1", "start timer 1 1000"}));
    EXPECT_EQ(s.TextsOf(213), (std::vector<std::string>{"2", "0"}));
    EXPECT_EQ(s.ended, 3);
    EXPECT_EQ(s.timerMessages, 3);
    EXPECT_EQ(s.Messages(), 3);
    EXPECT_EQ(s.enabled, (std::map<int, bool>{{1, true}}));
    EXPECT_EQ(s.focus, 1);
    EXPECT_EQ(s.timers, (std::map<int, std::uint32_t>{{1, 1000}}));
}

TEST(RecordingSurface, ControlStateIsWhatTheLogicLeft) {
    Scripted dialog;
    dialog.open = [](DialogSurface& s) {
        s.SetItemText(216, "12");
        s.SetItemText(216, "");
        s.ShowItem(216, false);
        s.ShowItem(216, true);
        s.ShowItem(209, false);
        s.SetButtonBitmap(217, 732);
        s.SetButtonBitmap(217, 743);
        s.StartTimer(1, 1000);
        s.StartTimer(2, 500);
        s.StopTimer(1);
        s.MessageBox("text", "caption");
        s.End(5);
        s.End(6);  // the first end counts
    };
    RecordingSurface s;
    s.Open(dialog);
    EXPECT_EQ(s.texts, (std::map<int, std::string>{{216, ""}}));
    EXPECT_EQ(s.shown, (std::map<int, bool>{{209, false}, {216, true}}));
    EXPECT_EQ(s.bitmaps, (std::map<int, int>{{217, 743}}));
    EXPECT_EQ(s.timers, (std::map<int, std::uint32_t>{{2, 500}}));
    EXPECT_EQ(s.messageBoxes, (std::vector<std::string>{"caption|text"}));
    EXPECT_EQ(s.ended, 5);
    EXPECT_EQ(s.Log().back(), "end 6");
    EXPECT_FALSE(s.Timer(dialog, 2));
    EXPECT_FALSE(s.Click(dialog, kCommandCancel));
}

TEST(RecordingSurface, TimersFireAsTheirPeriodsSayTheEarliestFirst) {
    Scripted dialog;
    dialog.open = [](DialogSurface& s) {
        s.StartTimer(2, 1000);
        s.StartTimer(1, 1000);
        s.StartTimer(3, 400);
    };
    // Timer 3 restarts itself at 700 ms on its second message; timer 2 stops.
    dialog.timer = [n = 0](int id, DialogSurface& s) mutable {
        if (id == 3 && ++n == 2) s.StartTimer(3, 700);
        if (id == 2) s.StopTimer(2);
    };
    RecordingSurface s;
    s.Open(dialog);
    s.Elapse(dialog, 1000);  // 3 at 400, 3 at 800 (restarted: next at 1500), 1 and 2 at 1000
    s.Elapse(dialog, 1000);  // 3 at 1500, 1 at 2000
    std::vector<std::string> messages;
    for (const auto& line : s.Log())
        if (line.rfind("timer ", 0) == 0) messages.push_back(line);
    EXPECT_EQ(messages, (std::vector<std::string>{"timer 3", "timer 3", "timer 1", "timer 2", "timer 3", "timer 1"}));
}

TEST(RecordingSurface, AZeroPeriodRunsAsTenMilliseconds) {
    Scripted dialog;
    dialog.open = [](DialogSurface& s) { s.StartTimer(1, 0); };
    RecordingSurface s;
    s.Open(dialog);
    s.Elapse(dialog, 35);
    EXPECT_EQ(s.timerMessages, 3);
    EXPECT_EQ(s.timers, (std::map<int, std::uint32_t>{{1, 0}}));
}

TEST(RecordingSurface, ClicksOnDisabledOrHiddenControlsDoNotHappenCancelAlwaysDoes) {
    struct Case {
        const char* what;
        std::function<void(DialogSurface&)> open;
        int command;
        bool arrives;
    };
    const Case cases[] = {
        {"untouched", [](DialogSurface&) {}, 202, true},
        {"disabled", [](DialogSurface& s) { s.EnableItem(202, false); }, 202, false},
        {"hidden", [](DialogSurface& s) { s.ShowItem(202, false); }, 202, false},
        {"enabled again", [](DialogSurface& s) { s.EnableItem(202, false); s.EnableItem(202, true); }, 202, true},
        {"another control disabled", [](DialogSurface& s) { s.EnableItem(203, false); }, 202, true},
        {"cancel disabled and hidden",
         [](DialogSurface& s) { s.EnableItem(kCommandCancel, false); s.ShowItem(kCommandCancel, false); },
         kCommandCancel, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scripted dialog;
        dialog.open = c.open;
        RecordingSurface s;
        s.Open(dialog);
        EXPECT_EQ(s.Click(dialog, c.command), c.arrives);
        EXPECT_EQ(s.ended, c.arrives ? std::optional<std::int32_t>(c.command) : std::nullopt);
    }
}

TEST(ScriptedDialogLayer, RecordsEachRunAndRefusesPressesOnDisabledControls) {
    ScriptedDialogLayer layer;
    Scripted first = Countdown();
    layer.PlanNext({UserStep::Press(kCommandOk), UserStep::Seconds(), UserStep::Seconds(), UserStep::Press(kCommandOk)});
    EXPECT_EQ(layer.RunModal(first), kCommandOk);
    Scripted second = Countdown();
    EXPECT_EQ(layer.RunModal(second), 3);  // no plan: seconds pass until it ends
    ASSERT_EQ(layer.Runs().size(), 2u);
    const auto& run = layer.Runs()[0];
    EXPECT_EQ(run.dialogClass, DialogClass::CTransferDlg);
    EXPECT_EQ(run.templateId, 904);
    EXPECT_EQ(run.title, "T");
    EXPECT_EQ(run.result, kCommandOk);
    EXPECT_EQ(run.Log(), (std::vector<std::string>{"open", "title T", "disable 1", "start timer 1 1000", "refused 1",
                                                   "timer 1", "text 213 2", "timer 1", "enable 1", "focus 1",
                                                   "command 1", "end 1"}));
    EXPECT_EQ(layer.Runs()[1].TextsOf(213), (std::vector<std::string>{"2", "0"}));
    layer.MessageBox("text", "caption");
    EXPECT_EQ(layer.Timeline(),
              (std::vector<std::string>{"run CTransferDlg 1", "run CTransferDlg 3", "message box caption|text"}));
    EXPECT_EQ(layer.Runs()[1].timerMessages, 3);
}

TEST(ScriptedDialogLayer, ARunThatNeverEndsIsClosedAfterItsSeconds) {
    ScriptedDialogLayer layer;
    layer.SetMaxSeconds(4);
    Scripted dialog;
    dialog.open = [](DialogSurface& s) { s.StartTimer(1, 500); };
    EXPECT_EQ(layer.RunModal(dialog), kCommandCancel);
    EXPECT_EQ(layer.Runs().back().timerMessages, 8);
    EXPECT_EQ(layer.Runs().back().Log().back(), "end 2");
}

}  // namespace
}  // namespace kova
