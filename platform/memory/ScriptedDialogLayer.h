// A dialog layer for tests: a scripted user drives each dialog tick by tick
// and every run is recorded on its own RecordingSurface (class, template,
// control states, timers, message boxes, the log of every call, the end
// value).
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "layers/DialogLayer.h"
#include "platform/memory/RecordingSurface.h"

namespace kova {

// One step of the scripted user.
struct UserStep {
    enum class Kind { Second, Timer, Command, Action };
    Kind kind;
    int id = 0;  // timer id or command id
    // Something the user does outside the dialog between two messages, such
    // as pulling the card out of the reader or putting it back.
    std::function<void()> action;
    static UserStep Seconds() { return {Kind::Second, 0}; }
    static UserStep TimerMessage(int timerId) { return {Kind::Timer, timerId}; }
    static UserStep Press(int commandId) { return {Kind::Command, commandId}; }
    static UserStep Act(std::function<void()> what) { return {Kind::Action, 0, std::move(what)}; }
};

class ScriptedDialogLayer final : public DialogLayer {
public:
    // One modal run: the surface the dialog drew on, and how it ended.
    struct Run : RecordingSurface {
        Run(DialogClass c, int tpl) : dialogClass(c), templateId(tpl) {}
        DialogClass dialogClass;
        int templateId = 0;
        std::int32_t result = 0;
    };

    // The plan for the next dialog run. Steps run in order; when they are
    // used up the user waits: a second passes at a time (each running timer
    // fires as its period says, RecordingSurface::Elapse) until the dialog
    // ends. A press on a control the dialog disabled or hid does nothing, as
    // for a real user (cancel always arrives). A run that does not end
    // within `maxSeconds` is closed as if by the window's close box (2).
    void PlanNext(std::vector<UserStep> steps) { plans_.push_back(std::move(steps)); }
    // Drops the plans no run has used yet.
    void ClearPlans() { plans_.clear(); }
    // What the user does on reading an ownerless message box before
    // pressing its OK (put the card back, say); empty: nothing.
    void OnMessageBox(std::function<void()> what) { onMessageBox_ = std::move(what); }
    void SetMaxSeconds(int seconds) { maxSeconds_ = seconds; }

    // Stays in place while later runs are added.
    const std::deque<Run>& Runs() const { return runs_; }
    const std::vector<std::string>& OwnerlessMessageBoxes() const { return messageBoxes_; }
    // The runs and the ownerless message boxes in the order they came:
    // "run CTransferDlg 4", "message box caption|text".
    const std::vector<std::string>& Timeline() const { return timeline_; }

    std::int32_t RunModal(DialogLogic& dialog) override;
    void MessageBox(const std::string& text, const std::string& caption) override;

private:
    std::deque<std::vector<UserStep>> plans_;
    std::deque<Run> runs_;
    std::vector<std::string> messageBoxes_;
    std::vector<std::string> timeline_;
    int maxSeconds_ = 600;
    std::function<void()> onMessageBox_;
};

}  // namespace kova
