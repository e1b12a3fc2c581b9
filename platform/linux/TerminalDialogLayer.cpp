#include "platform/linux/TerminalDialogLayer.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <ostream>
#include <thread>

#include "layers/Text.h"

namespace kova {
namespace {

using Clock = std::chrono::steady_clock;

std::string Shown(const std::string& ansi) { return Text::FromAnsi(ansi).Utf8(); }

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
    void ShowItem(int, bool) override {}
    void EnableItem(int, bool) override {}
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

    // Prints what the dialog shows when it opens; later changes print as
    // they come.
    void Show(const char* className, int templateId) {
        out_ << "dialog " << className << " (" << templateId << ") opens\n";
        out_ << "  title: " << Shown(title_) << '\n';
        for (const auto& [id, text] : texts_) out_ << "  [" << id << "] " << Shown(text) << '\n';
        out_ << std::flush;
        shown_ = true;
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
    std::ostream& out_;
    double secondsPerTick_;
    std::string title_;
    std::map<int, std::string> texts_;
    std::map<int, Timer> timers_;
    bool shown_ = false;
};

// Waits until `deadline` (forever when absent) or a key; returns the command
// a key stands for, if one came.
std::optional<int> WaitForKey(int fd, bool terminal, std::optional<Clock::time_point> deadline) {
    if (!terminal) {
        if (deadline) std::this_thread::sleep_until(*deadline);
        return std::nullopt;
    }
    for (;;) {
        int timeoutMs = -1;
        if (deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
            timeoutMs = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 1 << 30));
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return std::nullopt;
        char keys[16];
        const ssize_t n = read(fd, keys, sizeof keys);
        if (n <= 0) return std::nullopt;
        // A lone Escape is the key; Escape with more bytes is a cursor key.
        if (keys[0] == '\x1b' && n == 1) return kCommandCancel;
        for (ssize_t i = 0; i < n; ++i)
            if (keys[i] == '\n' || keys[i] == '\r') return kCommandOk;
        if (deadline && Clock::now() >= *deadline) return std::nullopt;
    }
}

}  // namespace

TerminalDialogLayer::TerminalDialogLayer(std::ostream& out, int inputFd, double secondsPerTick)
    : out_(out), inputFd_(inputFd), secondsPerTick_(secondsPerTick) {}

std::int32_t TerminalDialogLayer::RunModal(DialogLogic& dialog) {
    TerminalSurface surface(out_, secondsPerTick_);
    const char* className = DialogClassName(dialog.Class());
    dialog.OnOpen(surface);
    surface.Show(className, dialog.TemplateId());

    RawTerminal terminal(inputFd_);
    while (!surface.ended_) {
        const auto next = surface.NextTimer();
        if (!next && !terminal.Active()) {
            out_ << "  no one at a terminal to answer: closed\n" << std::flush;
            dialog.OnCommand(kCommandCancel, surface);
            if (!surface.ended_) surface.ended_ = kCommandCancel;
            break;
        }
        if (const auto command = WaitForKey(inputFd_, terminal.Active(),
                                            next ? std::optional(next->second) : std::nullopt)) {
            dialog.OnCommand(*command, surface);
            continue;
        }
        if (next && Clock::now() >= next->second) {
            dialog.OnTimer(next->first, surface);
            surface.Fired(next->first, next->second);
        }
    }
    out_ << "dialog " << className << " closes: result " << *surface.ended_ << '\n' << std::flush;
    return *surface.ended_;
}

void TerminalDialogLayer::MessageBox(const std::string& text, const std::string& caption) {
    out_ << "message box " << Shown(caption) << ": " << Shown(text) << '\n' << std::flush;
}

}  // namespace kova
