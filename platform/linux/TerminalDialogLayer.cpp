#include "platform/linux/TerminalDialogLayer.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>
#include <ostream>
#include <thread>

#include "layers/Text.h"

namespace kova {
namespace {

using Clock = std::chrono::steady_clock;

std::string Shown(const std::string& ansi) { return Text::FromAnsi(ansi).Utf8(); }

std::string KeyName(char key) {
    if (key == kKeyEnter) return "Enter";
    if (key == kKeyEscape) return "Esc";
    if (key == ' ') return "Space";
    return std::string(1, key);
}

// Keys one at a time, no echo, while a dialog is open; restored after. Keys
// typed before the dialog opened are dropped: they must not answer it.
class RawTerminal {
public:
    explicit RawTerminal(int fd) : fd_(fd) {
        if (!isatty(fd) || tcgetattr(fd, &saved_) != 0) return;
        termios raw = saved_;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        active_ = tcsetattr(fd, TCSAFLUSH, &raw) == 0;
    }
    ~RawTerminal() {
        if (active_) tcsetattr(fd_, TCSANOW, &saved_);
    }
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;
    bool Active() const { return active_; }

private:
    int fd_;
    termios saved_{};
    bool active_ = false;
};

// A control's text, or whether it is shown or enabled, printed when it
// changes. Controls start shown and enabled, as their templates make them.
class TerminalSurface final : public DialogSurface {
public:
    TerminalSurface(std::ostream& out, double secondsPerTick) : out_(out), secondsPerTick_(secondsPerTick) {}

    void SetTitle(const std::string& text) override {
        title_ = text;
        if (shown_) out_ << "  title: " << Shown(text) << '\n' << std::flush;
    }
    void SetItemText(int id, const std::string& text) override {
        auto [it, added] = texts_.try_emplace(id, text);
        if (!added && it->second == text) return;
        it->second = text;
        if (shown_) out_ << "  [" << id << "] " << Shown(text) << '\n' << std::flush;
    }
    void ShowItem(int id, bool visible) override { Change(visible_, id, visible); }
    void EnableItem(int id, bool enabled) override { Change(enabled_, id, enabled); }
    void SetFocus(int) override {}
    void SetButtonBitmap(int, int) override {}
    void StartTimer(int id, std::uint32_t periodMs) override {
        const auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(periodMs / 1000.0 * secondsPerTick_));
        timers_[id] = Timer{period, Clock::now() + period};
    }
    void StopTimer(int id) override { timers_.erase(id); }
    void End(std::int32_t result) override {
        if (!ended_) ended_ = result;
    }
    void MessageBox(const std::string& text, const std::string& caption) override {
        out_ << "  message box " << Shown(caption) << ": " << Shown(text) << '\n' << std::flush;
    }

    // Prints what the dialog shows when it opens and the keys it takes;
    // later changes print as they come.
    void Show(const char* className, int templateId, const std::vector<DialogKey>& keys) {
        out_ << "dialog " << className << " (" << templateId << ") opens\n";
        out_ << "  title: " << Shown(title_) << '\n';
        std::set<int> ids;
        for (const auto* states : {&visible_, &enabled_})
            for (const auto& [id, on] : *states) ids.insert(id);
        for (const auto& [id, text] : texts_) ids.insert(id);
        for (int id : ids) {
            if (const auto text = texts_.find(id); text != texts_.end())
                out_ << "  [" << id << "] " << Shown(text->second) << '\n';
            for (const auto& [states, offWord] : {std::pair{&visible_, "hidden"}, std::pair{&enabled_, "disabled"}})
                if (const auto it = states->find(id); it != states->end() && !it->second)
                    out_ << "  [" << id << "] " << offWord << '\n';
        }
        out_ << "  keys:";
        for (const DialogKey& k : keys) out_ << ' ' << KeyName(k.key) << '=' << Shown(k.label);
        out_ << '\n' << std::flush;
        shown_ = true;
    }

    // Why a click on `commandId` cannot happen now (its control is disabled
    // or hidden), or nothing. Cancel always arrives: Escape and the close box
    // send it whatever the buttons show.
    const char* Refusal(int commandId) const {
        if (commandId == kCommandCancel) return nullptr;
        if (Off(enabled_, commandId)) return "disabled";
        if (Off(visible_, commandId)) return "hidden";
        return nullptr;
    }

    struct Timer {
        Clock::duration period;
        Clock::time_point due;
    };
    // The timer due first (the lowest id among equals).
    std::optional<std::pair<int, Clock::time_point>> NextTimer() const {
        std::optional<std::pair<int, Clock::time_point>> next;
        for (const auto& [id, timer] : timers_)
            if (!next || timer.due < next->second) next = {id, timer.due};
        return next;
    }
    // The timer fired: its next tick is one period later, unless the handler
    // restarted or stopped it.
    void Fired(int id, Clock::time_point due) {
        auto it = timers_.find(id);
        if (it != timers_.end() && it->second.due == due) it->second.due += it->second.period;
    }

    std::optional<std::int32_t> ended_;

private:
    static bool Off(const std::map<int, bool>& states, int id) {
        const auto it = states.find(id);
        return it != states.end() && !it->second;
    }
    void Change(std::map<int, bool>& states, int id, bool on) {
        const bool was = !Off(states, id);
        states[id] = on;
        if (!shown_ || was == on) return;
        const char* word = &states == &visible_ ? (on ? "shown" : "hidden") : (on ? "enabled" : "disabled");
        out_ << "  [" << id << "] " << word << '\n' << std::flush;
    }

    std::ostream& out_;
    double secondsPerTick_;
    std::string title_;
    std::map<int, std::string> texts_;
    std::map<int, bool> visible_;
    std::map<int, bool> enabled_;
    std::map<int, Timer> timers_;
    bool shown_ = false;
};

// The keys in what the terminal sent: Return or newline is kKeyEnter, a lone
// Escape is kKeyEscape, a cursor or function key (Escape, '[' or 'O', up to
// its final letter) is nothing.
std::string KeysIn(std::string_view bytes) {
    std::string keys;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n' || c == '\r') {
            keys += kKeyEnter;
        } else if (c == kKeyEscape && i + 1 < bytes.size() && (bytes[i + 1] == '[' || bytes[i + 1] == 'O')) {
            i += 2;
            while (i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x7E)) ++i;
        } else {
            keys += c;
        }
    }
    return keys;
}

// Waits until `deadline` (forever when absent) or keys; returns the keys
// that came, if any.
std::string WaitForKeys(int fd, bool terminal, std::optional<Clock::time_point> deadline) {
    if (!terminal) {
        if (deadline) std::this_thread::sleep_until(*deadline);
        return {};
    }
    for (;;) {
        int timeoutMs = -1;
        if (deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
            timeoutMs = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 1 << 30));
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return {};
        char bytes[64];
        const ssize_t n = read(fd, bytes, sizeof bytes);
        if (n <= 0) return {};
        std::string keys = KeysIn(std::string_view(bytes, static_cast<std::size_t>(n)));
        if (!keys.empty()) return keys;
        if (deadline && Clock::now() >= *deadline) return {};
    }
}

}  // namespace

bool TerminalDialogLayer::RunExtraKey(char c) {
    const auto key = std::find_if(keys_.begin(), keys_.end(), [c](const TerminalKey& k) { return k.key == c; });
    if (key == keys_.end()) return false;
    out_ << "  key " << KeyName(c) << ": " << key->what << '\n' << std::flush;
    key->action();
    return true;
}

// At a group's first line: whether the dialog `className` takes a group. It
// takes the first that names it (once per opening), dropping those before it,
// whose dialogs never opened; the group stays in front, its line first.
bool TerminalDialogLayer::TakeGroupOf(const std::string& className, bool& tookGroup) {
    if (tookGroup) return false;  // the next group is another dialog's
    const auto names = [&](const DialogUserStep& s) {
        return s.kind == DialogUserStep::Kind::Dialog && s.command == className;
    };
    const auto group = std::find_if(user_.begin(), user_.end(), names);
    if (group == user_.end()) return false;
    for (auto s = user_.begin(); s != group; ++s)
        if (s->kind == DialogUserStep::Kind::Dialog)
            out_ << "  user: the steps for " << s->command << " dropped: it never opened\n" << std::flush;
    user_.erase(user_.begin(), group);
    tookGroup = true;
    return true;
}

TerminalDialogLayer::TerminalDialogLayer(std::ostream& out, int inputFd, double secondsPerTick)
    : out_(out), inputFd_(inputFd), secondsPerTick_(secondsPerTick) {}

std::int32_t TerminalDialogLayer::RunModal(DialogLogic& dialog) {
    TerminalSurface surface(out_, secondsPerTick_);
    const char* className = DialogClassName(dialog.Class());
    dialog.OnOpen(surface);
    const std::vector<DialogKey> keys = dialog.Keys();
    surface.Show(className, dialog.TemplateId(), keys);

    RawTerminal terminal(inputFd_);
    if (terminal.Active() && !keys_.empty()) {
        out_ << "  more keys:";
        for (const TerminalKey& k : keys_) out_ << ' ' << KeyName(k.key) << '=' << k.what;
        out_ << '\n' << std::flush;
    }
    // A key typed at the dialog: a click on its command, unless that control
    // is disabled or hidden; a key the dialog does not take may be an extra key.
    const auto type = [&](char c) {
        const auto key = std::find_if(keys.begin(), keys.end(), [c](const DialogKey& k) { return k.key == c; });
        if (key == keys.end()) {
            RunExtraKey(c);
            return;
        }
        if (const char* refusal = surface.Refusal(key->commandId)) {
            out_ << "  key " << KeyName(c) << ": [" << key->commandId << "] is " << refusal << '\n' << std::flush;
            return;
        }
        dialog.OnCommand(key->commandId, surface);
    };
    // The timers due before `until`, in real time, while the dialog is open.
    const auto runUntil = [&](Clock::time_point until) {
        for (auto next = surface.NextTimer(); !surface.ended_ && next && next->second <= until;
             next = surface.NextTimer()) {
            std::this_thread::sleep_until(next->second);
            dialog.OnTimer(next->first, surface);
            surface.Fired(next->first, next->second);
        }
        if (!surface.ended_) std::this_thread::sleep_until(until);
    };
    bool tookGroup = false;
    while (!surface.ended_ && !user_.empty()) {
        if (user_.front().kind == DialogUserStep::Kind::Dialog && !TakeGroupOf(className, tookGroup)) break;
        const DialogUserStep step = user_.front();
        user_.pop_front();
        out_ << "  user: " << DescribeDialogUserStep(step) << '\n' << std::flush;
        switch (step.kind) {
            case DialogUserStep::Kind::Dialog:
                break;
            case DialogUserStep::Kind::Wait:
                runUntil(Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(step.seconds)));
                break;
            case DialogUserStep::Kind::Key:
                type(step.key);
                break;
            case DialogUserStep::Kind::Run:
                if (const int rc = std::system(step.command.c_str()); rc != 0)
                    out_ << "  user: the command ended with " << rc << '\n' << std::flush;
                break;
        }
    }
    // What is left of its group ends with the dialog.
    if (tookGroup && !user_.empty() && user_.front().kind != DialogUserStep::Kind::Dialog) {
        while (!user_.empty() && user_.front().kind != DialogUserStep::Kind::Dialog) user_.pop_front();
        out_ << "  user: the rest of the steps for " << className << " dropped: it closed\n" << std::flush;
    }
    while (!surface.ended_) {
        const auto next = surface.NextTimer();
        if (!next && !terminal.Active()) {
            out_ << "  no one at a terminal to answer: closed\n" << std::flush;
            dialog.OnCommand(kCommandCancel, surface);
            if (!surface.ended_) surface.ended_ = kCommandCancel;
            break;
        }
        const std::string typed =
            WaitForKeys(inputFd_, terminal.Active(), next ? std::optional(next->second) : std::nullopt);
        for (char c : typed) {
            if (surface.ended_) break;
            type(c);
        }
        if (!typed.empty()) continue;
        if (next && Clock::now() >= next->second) {
            dialog.OnTimer(next->first, surface);
            surface.Fired(next->first, next->second);
        }
    }
    out_ << "dialog " << className << " closes: result " << *surface.ended_ << '\n' << std::flush;
    return *surface.ended_;
}

// At a terminal the box waits for its OK (Enter or Escape), the extra keys
// working meanwhile; otherwise it is only printed.
// At a terminal the box waits for its OK (Enter or Escape), the extra keys
// working meanwhile; otherwise it is only printed.
void TerminalDialogLayer::MessageBox(const std::string& text, const std::string& caption) {
    out_ << "message box " << Shown(caption) << ": " << Shown(text) << '\n' << std::flush;
    RawTerminal terminal(inputFd_);
    if (!terminal.Active()) return;
    out_ << "  keys: Enter=OK";
    for (const TerminalKey& k : keys_) out_ << ' ' << KeyName(k.key) << '=' << k.what;
    out_ << '\n' << std::flush;
    for (;;) {
        const std::string typed = WaitForKeys(inputFd_, true, std::nullopt);
        if (typed.empty()) return;  // the terminal's input ended
        for (char c : typed) {
            if (c == kKeyEnter || c == kKeyEscape) {
                out_ << "message box closes\n" << std::flush;
                return;
            }
            RunExtraKey(c);
        }
    }
}

}  // namespace kova
