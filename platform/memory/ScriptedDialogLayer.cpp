#include "platform/memory/ScriptedDialogLayer.h"

namespace kova {

std::int32_t ScriptedDialogLayer::RunModal(DialogLogic& dialog) {
    runs_.emplace_back(dialog.Class(), dialog.TemplateId());
    Run& run = runs_.back();
    std::vector<UserStep> steps;
    if (!plans_.empty()) {
        steps = std::move(plans_.front());
        plans_.pop_front();
    }
    run.Open(dialog);
    for (const UserStep& step : steps) {
        if (run.ended) break;
        switch (step.kind) {
            case UserStep::Kind::Second: run.Second(dialog); break;
            case UserStep::Kind::Timer: run.Timer(dialog, step.id); break;
            case UserStep::Kind::Command: run.Click(dialog, step.id); break;
            case UserStep::Kind::Action: step.action(); break;
        }
    }
    for (int s = 0; s < maxSeconds_ && !run.ended; ++s) run.Second(dialog);
    if (!run.ended) run.Click(dialog, kCommandCancel);
    run.result = run.ended.value_or(kCommandCancel);
    timeline_.push_back(std::string("run ") + DialogClassName(run.dialogClass) + " " + std::to_string(run.result));
    return run.result;
}

void ScriptedDialogLayer::MessageBox(const std::string& text, const std::string& caption) {
    messageBoxes_.push_back(caption + "|" + text);
    timeline_.push_back("message box " + caption + "|" + text);
    if (onMessageBox_) onMessageBox_();
}

}  // namespace kova
