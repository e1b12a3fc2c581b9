#include "platform/memory/RecordingSurface.h"

#include <algorithm>

namespace kova {
namespace {

// Win32 raises a shorter period to USER_TIMER_MINIMUM.
constexpr std::uint32_t kShortestPeriodMs = 10;

}  // namespace

std::string Describe(const SurfaceEvent& e) {
    using Kind = SurfaceEvent::Kind;
    const std::string id = std::to_string(e.id);
    switch (e.kind) {
        case Kind::Open: return "open";
        case Kind::Timer: return "timer " + id;
        case Kind::Command: return "command " + id;
        case Kind::Refused: return "refused " + id;
        case Kind::Title: return "title " + e.text;
        case Kind::Text: return "text " + id + " " + e.text;
        case Kind::Show: return (e.value ? "show " : "hide ") + id;
        case Kind::Enable: return (e.value ? "enable " : "disable ") + id;
        case Kind::Focus: return "focus " + id;
        case Kind::Bitmap: return "bitmap " + id + " " + std::to_string(e.value);
        case Kind::StartTimer: return "start timer " + id + " " + std::to_string(e.value);
        case Kind::StopTimer: return "stop timer " + id;
        case Kind::End: return "end " + std::to_string(e.value);
        case Kind::MessageBox: return "message box " + e.text;
    }
    return "?";
}

std::vector<std::string> RecordingSurface::Log() const {
    std::vector<std::string> lines;
    for (const SurfaceEvent& e : events) lines.push_back(Describe(e));
    return lines;
}

std::vector<std::string> RecordingSurface::During(int message) const {
    using Kind = SurfaceEvent::Kind;
    std::vector<std::string> lines;
    for (const SurfaceEvent& e : events) {
        const bool handed = e.kind == Kind::Open || e.kind == Kind::Timer || e.kind == Kind::Command ||
                            e.kind == Kind::Refused;
        if (e.message == message && !handed) lines.push_back(Describe(e));
    }
    return lines;
}

std::vector<std::string> RecordingSurface::TextsOf(int controlId) const {
    std::vector<std::string> shownTexts;
    for (const SurfaceEvent& e : events)
        if (e.kind == SurfaceEvent::Kind::Text && e.id == controlId) shownTexts.push_back(e.text);
    return shownTexts;
}

bool RecordingSurface::Clickable(int commandId) const {
    if (commandId == kCommandCancel) return true;
    const auto off = [commandId](const std::map<int, bool>& state) {
        const auto it = state.find(commandId);
        return it != state.end() && !it->second;
    };
    return !off(enabled) && !off(shown);
}

void RecordingSurface::Note(SurfaceEvent::Kind kind, int id, std::int64_t value, std::string text) {
    events.push_back(SurfaceEvent{kind, id, value, std::move(text), messages_});
}

void RecordingSurface::Handing(SurfaceEvent::Kind kind, int id) {
    ++messages_;
    Note(kind, id);
}

bool RecordingSurface::Open(DialogLogic& logic) {
    if (ended) return false;
    Note(SurfaceEvent::Kind::Open, 0);
    logic.OnOpen(*this);
    return true;
}

bool RecordingSurface::Timer(DialogLogic& logic, int timerId) {
    if (ended) return false;
    Handing(SurfaceEvent::Kind::Timer, timerId);
    ++timerMessages;
    logic.OnTimer(timerId, *this);
    return true;
}

bool RecordingSurface::Click(DialogLogic& logic, int commandId) {
    if (ended) return false;
    if (!Clickable(commandId)) {
        Note(SurfaceEvent::Kind::Refused, commandId);
        return false;
    }
    Handing(SurfaceEvent::Kind::Command, commandId);
    logic.OnCommand(commandId, *this);
    return true;
}

void RecordingSurface::Elapse(DialogLogic& logic, std::uint32_t ms) {
    const std::uint64_t until = now_ + ms;
    while (!ended) {
        const auto next = std::min_element(timerDue_.begin(), timerDue_.end(), [](const auto& a, const auto& b) {
            return a.second.due < b.second.due;
        });
        if (next == timerDue_.end() || next->second.due > until) break;
        const int id = next->first;
        const std::uint64_t due = next->second.due;
        now_ = due;
        Timer(logic, id);
        // Its next message is one period on, unless the handler stopped or
        // restarted it.
        const auto still = timerDue_.find(id);
        if (still != timerDue_.end() && still->second.due == due) still->second.due += still->second.period;
    }
    now_ = until;
}

void RecordingSurface::SetTitle(const std::string& text) {
    title = text;
    Note(SurfaceEvent::Kind::Title, 0, 0, text);
}

void RecordingSurface::SetItemText(int controlId, const std::string& text) {
    texts[controlId] = text;
    Note(SurfaceEvent::Kind::Text, controlId, 0, text);
}

void RecordingSurface::ShowItem(int controlId, bool visible) {
    shown[controlId] = visible;
    Note(SurfaceEvent::Kind::Show, controlId, visible);
}

void RecordingSurface::EnableItem(int controlId, bool enable) {
    enabled[controlId] = enable;
    Note(SurfaceEvent::Kind::Enable, controlId, enable);
}

void RecordingSurface::SetFocus(int controlId) {
    focus = controlId;
    Note(SurfaceEvent::Kind::Focus, controlId);
}

void RecordingSurface::SetButtonBitmap(int controlId, int bitmapId) {
    bitmaps[controlId] = bitmapId;
    Note(SurfaceEvent::Kind::Bitmap, controlId, bitmapId);
}

void RecordingSurface::StartTimer(int timerId, std::uint32_t periodMs) {
    const std::uint32_t period = std::max(periodMs, kShortestPeriodMs);
    timers[timerId] = periodMs;
    timerDue_[timerId] = Due{now_ + period, period};
    Note(SurfaceEvent::Kind::StartTimer, timerId, periodMs);
}

void RecordingSurface::StopTimer(int timerId) {
    timers.erase(timerId);
    timerDue_.erase(timerId);
    Note(SurfaceEvent::Kind::StopTimer, timerId);
}

void RecordingSurface::End(std::int32_t result) {
    if (!ended) ended = result;
    Note(SurfaceEvent::Kind::End, 0, result);
}

void RecordingSurface::MessageBox(const std::string& text, const std::string& caption) {
    messageBoxes.push_back(caption + "|" + text);
    Note(SurfaceEvent::Kind::MessageBox, 0, 0, caption + "|" + text);
}

}  // namespace kova
