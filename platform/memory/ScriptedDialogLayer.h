// A dialog layer for tests: a scripted user drives each dialog tick by tick
// and every run is recorded (class, title, texts shown, message boxes, end
// value).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "layers/DialogLayer.h"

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
    struct Run {
        DialogClass dialogClass;
        int templateId = 0;
        std::string title;
        std::map<int, std::string> texts;
        std::vector<std::string> messageBoxes;  // "caption|text"
        std::int32_t result = 0;
        int timerMessages = 0;
    };

    // The plan for the next dialog run. Steps run in order; when they are
    // used up the user waits: a second passes at a time (every running timer
    // fires once, in id order) until the dialog ends. A run that does not end
    // within `maxSeconds` is closed as if by the window's close box (2).
    void PlanNext(std::vector<UserStep> steps) { plans_.push_back(std::move(steps)); }
    void SetMaxSeconds(int seconds) { maxSeconds_ = seconds; }

    const std::vector<Run>& Runs() const { return runs_; }
    const std::vector<std::string>& OwnerlessMessageBoxes() const { return messageBoxes_; }

    std::int32_t RunModal(DialogLogic& dialog) override;
    void MessageBox(const std::string& text, const std::string& caption) override;

private:
    std::deque<std::vector<UserStep>> plans_;
    std::vector<Run> runs_;
    std::vector<std::string> messageBoxes_;
    int maxSeconds_ = 600;
};

}  // namespace kova
