#include "platform/memory/ScriptedDialogLayer.h"

#include <optional>
#include <set>

namespace kova {
namespace {

class RecordingSurface final : public DialogSurface {
public:
    explicit RecordingSurface(ScriptedDialogLayer::Run& run) : run_(run) {}
    void SetTitle(const std::string& text) override { run_.title = text; }
    void SetItemText(int id, const std::string& text) override { run_.texts[id] = text; }
    void ShowItem(int, bool) override {}
    void EnableItem(int, bool) override {}
    void SetFocus(int) override {}
    void SetButtonBitmap(int, int) override {}
    void StartTimer(int id, std::uint32_t) override { timers.insert(id); }
    void StopTimer(int id) override { timers.erase(id); }
    void End(std::int32_t result) override {
        if (!ended) ended = result;
    }
    void MessageBox(const std::string& text, const std::string& caption) override {
        run_.messageBoxes.push_back(caption + "|" + text);
    }

    std::set<int> timers;
    std::optional<std::int32_t> ended;

private:
    ScriptedDialogLayer::Run& run_;
};

}  // namespace

std::int32_t ScriptedDialogLayer::RunModal(DialogLogic& dialog) {
    runs_.push_back(Run{dialog.Class(), dialog.TemplateId()});
    Run& run = runs_.back();
    RecordingSurface surface(run);
    std::vector<UserStep> steps;
    if (!plans_.empty()) {
        steps = std::move(plans_.front());
        plans_.pop_front();
    }
    dialog.OnOpen(surface);
    auto second = [&] {
        const std::set<int> firing = surface.timers;
        for (int id : firing) {
            if (surface.ended) return;
            if (!surface.timers.count(id)) continue;
            ++run.timerMessages;
            dialog.OnTimer(id, surface);
        }
    };
    for (const UserStep& step : steps) {
        if (surface.ended) break;
        switch (step.kind) {
            case UserStep::Kind::Second: second(); break;
            case UserStep::Kind::Timer:
                ++run.timerMessages;
                dialog.OnTimer(step.id, surface);
                break;
            case UserStep::Kind::Command: dialog.OnCommand(step.id, surface); break;
            case UserStep::Kind::Action: step.action(); break;
        }
    }
    for (int s = 0; s < maxSeconds_ && !surface.ended; ++s) second();
    if (!surface.ended) dialog.OnCommand(kCommandCancel, surface);
    run.result = surface.ended.value_or(kCommandCancel);
    return run.result;
}

void ScriptedDialogLayer::MessageBox(const std::string& text, const std::string& caption) {
    messageBoxes_.push_back(caption + "|" + text);
}

}  // namespace kova
