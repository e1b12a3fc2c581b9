#include "platform/linux/TerminalDialogLayer.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <sstream>
#include <thread>

#include "layers/Text.h"
#include "platform/linux/IconvCodec.h"

namespace kova {
namespace {

// A countdown: shows the seconds left each tick and ends with `result` at 0;
// Enter ends with 1, Escape with 2.
class Countdown final : public DialogLogic {
public:
    Countdown(int seconds, std::int32_t result) : left_(seconds), result_(result) {}
    DialogClass Class() const override { return DialogClass::CTransferDlgNew; }
    int TemplateId() const override { return 205; }
    void OnOpen(DialogSurface& s) override {
        s.SetTitle(Text::Wide(u"\u8f49\u5e33\u78ba\u8a8d").Ansi());
        s.SetItemText(1001, std::to_string(left_));
        s.SetItemText(1002, "Pull the card out");
        s.StartTimer(1, 1000);
    }
    void OnTimer(int id, DialogSurface& s) override {
        ++ticks;
        if (id != 1) return;
        s.SetItemText(1001, std::to_string(--left_));
        if (left_ == 0) {
            s.StopTimer(1);
            s.End(result_);
        }
    }
    void OnCommand(int id, DialogSurface& s) override {
        commands.push_back(id);
        if (id == kCommandOk || id == kCommandCancel) s.End(id);
    }
    int ticks = 0;
    std::vector<int> commands;

private:
    int left_;
    std::int32_t result_;
};

// No timer: it waits for the user.
class Question final : public DialogLogic {
public:
    DialogClass Class() const override { return DialogClass::CInputDlg; }
    int TemplateId() const override { return 904; }
    void OnOpen(DialogSurface& s) override { s.SetTitle("Question"); }
    void OnTimer(int, DialogSurface&) override {}
    void OnCommand(int id, DialogSurface& s) override { s.End(id == kCommandOk ? 10 : 20); }
};

struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        close(fds[0]);
        close(fds[1]);
    }
};

class TerminalDialogLayerTest : public ::testing::Test {
protected:
    void SetUp() override { InstallPlatformCodec(); }
    void TearDown() override { SetAnsiCodec(nullptr); }
};

TEST_F(TerminalDialogLayerTest, ShowsClassTitleTextsAndResult) {
    Pipe input;
    std::ostringstream out;
    TerminalDialogLayer layer(out, input.fds[0], 0.0);
    Countdown dialog(3, 5037);
    EXPECT_EQ(layer.RunModal(dialog), 5037);
    EXPECT_EQ(dialog.ticks, 3);
    EXPECT_EQ(out.str(),
              "dialog CTransferDlgNew (205) opens\n"
              "  title: \u8f49\u5e33\u78ba\u8a8d\n"
              "  [1001] 3\n"
              "  [1002] Pull the card out\n"
              "  keys: Enter=OK Esc=Cancel\n"
              "  [1001] 2\n"
              "  [1001] 1\n"
              "  [1001] 0\n"
              "dialog CTransferDlgNew closes: result 5037\n");
}

TEST_F(TerminalDialogLayerTest, TimersTickOncePerPeriodInRealTime) {
    Pipe input;
    std::ostringstream out;
    TerminalDialogLayer layer(out, input.fds[0], 0.02);  // a 1000 ms timer ticks every 20 ms
    Countdown dialog(3, 0);
    const auto start = std::chrono::steady_clock::now();
    layer.RunModal(dialog);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
}

TEST_F(TerminalDialogLayerTest, WithoutTimerOrTerminalTheDialogIsClosed) {
    Pipe input;
    ASSERT_EQ(write(input.fds[1], "\n", 1), 1);  // not a terminal: never read
    std::ostringstream out;
    TerminalDialogLayer layer(out, input.fds[0], 1.0);
    Question dialog;
    EXPECT_EQ(layer.RunModal(dialog), 20);
    char c = 0;
    EXPECT_EQ(read(input.fds[0], &c, 1), 1);
}

// A terminal pair: the dialog reads the slave end, the user types at the
// master end.
struct Pty {
    int master = -1, slave = -1;
    Pty() { EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
    ~Pty() {
        close(slave);
        close(master);
    }
};

constexpr std::int32_t kNoAnswer = -1;

// A keypad dialog at a terminal: Enter, Escape and the digits (commands
// 202 + d). The user types `typed` on its first timer message, once the
// dialog has the terminal; a watchdog ends it with kNoAnswer when the keys
// have not ended it within 1000 periods of the typing timer.
class AtTerminal final : public DialogLogic {
public:
    AtTerminal(int master, std::string typed, std::function<void(DialogSurface&)> open = {})
        : master_(master), typed_(std::move(typed)), open_(std::move(open)) {}
    DialogClass Class() const override { return DialogClass::CInputDlg; }
    int TemplateId() const override { return 201; }
    std::vector<DialogKey> Keys() const override {
        std::vector<DialogKey> keys = DialogLogic::Keys();
        for (const DialogKey& k : DigitKeys(202)) keys.push_back(k);
        return keys;
    }
    void OnOpen(DialogSurface& s) override {
        if (open_) open_(s);
        s.StartTimer(kTyping, 1000);
        s.StartTimer(kWatchdog, 1000 * 1000);
    }
    void OnTimer(int id, DialogSurface& s) override {
        if (id == kWatchdog) s.End(kNoAnswer);
        if (id != kTyping) return;
        s.StopTimer(kTyping);
        EXPECT_EQ(write(master_, typed_.data(), typed_.size()), static_cast<ssize_t>(typed_.size()));
    }
    void OnCommand(int id, DialogSurface& s) override {
        commands.push_back(id);
        if (id == kCommandOk || id == kCommandCancel) s.End(id);
    }
    std::vector<int> commands;

private:
    static constexpr int kTyping = 1, kWatchdog = 2;
    int master_;
    std::string typed_;
    std::function<void(DialogSurface&)> open_;
};

TEST_F(TerminalDialogLayerTest, DeclaredKeysAtATerminalAreClicksOnTheirCommands) {
    struct Case {
        const char* what;
        std::string typed;
        std::vector<int> commands;
    };
    const Case cases[] = {
        {"Return", "\r", {kCommandOk}},
        {"newline", "\n", {kCommandOk}},
        {"Escape", "\x1b", {kCommandCancel}},
        {"digits, an undeclared key, Enter", "12x3\r", {203, 204, 205, kCommandOk}},
        {"a cursor key is no Escape", "\x1b[A" "9\r", {211, kCommandOk}},
        {"a function key, then Escape", "\x1bOP" "\x1b", {kCommandCancel}},
        {"keys after the end are not handed on", "0\r45", {202, kCommandOk}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pty pty;
        ASSERT_EQ(write(pty.master, "5\r", 2), 2);  // typed before the dialog opened: dropped
        pollfd typed{pty.slave, POLLIN, 0};
        ASSERT_EQ(poll(&typed, 1, 5000), 1);  // the keys have reached the terminal
        std::ostringstream out;
        TerminalDialogLayer layer(out, pty.slave, 0.01);
        AtTerminal dialog(pty.master, c.typed);
        EXPECT_EQ(layer.RunModal(dialog), c.commands.back());
        EXPECT_EQ(dialog.commands, c.commands);
        EXPECT_NE(out.str().find("  keys: Enter=OK Esc=Cancel 0=0 1=1 2=2 3=3 4=4 5=5 6=6 7=7 8=8 9=9\n"),
                  std::string::npos)
            << out.str();
    }
}

TEST_F(TerminalDialogLayerTest, KeysOfDisabledOrHiddenControlsDoNothingEscapeAlwaysArrives) {
    Pty pty;
    std::ostringstream out;
    TerminalDialogLayer layer(out, pty.slave, 0.01);
    AtTerminal dialog(pty.master, "3\r4\x1b", [](DialogSurface& s) {
        s.ShowItem(205, false);
        s.EnableItem(kCommandOk, false);
        s.EnableItem(kCommandCancel, false);
    });
    EXPECT_EQ(layer.RunModal(dialog), kCommandCancel);
    EXPECT_EQ(dialog.commands, (std::vector<int>{206, kCommandCancel}));
    EXPECT_NE(out.str().find("  key 3: [205] is hidden\n"
                             "  key Enter: [1] is disabled\n"),
              std::string::npos)
        << out.str();
}

// Disables OK and hides the entry at opening; on the first tick enables OK
// (twice), shows the entry and hides static 209; ends on the second.
class Confirmation final : public DialogLogic {
public:
    DialogClass Class() const override { return DialogClass::CTransferDlg; }
    int TemplateId() const override { return 904; }
    void OnOpen(DialogSurface& s) override {
        s.SetTitle("T");
        s.SetItemText(213, "45");
        s.EnableItem(kCommandOk, false);
        s.ShowItem(216, false);
        s.ShowItem(209, true);
        s.StartTimer(1, 1000);
    }
    void OnTimer(int, DialogSurface& s) override {
        if (++ticks_ == 2) return s.End(3);
        s.EnableItem(kCommandOk, true);
        s.SetFocus(kCommandOk);
        s.EnableItem(kCommandOk, true);
        s.ShowItem(216, true);
        s.ShowItem(209, false);
    }
    void OnCommand(int id, DialogSurface& s) override { s.End(id); }

private:
    int ticks_ = 0;
};

TEST_F(TerminalDialogLayerTest, PrintsControlsEnabledDisabledShownAndHidden) {
    Pipe input;
    std::ostringstream out;
    TerminalDialogLayer layer(out, input.fds[0], 0.0);
    Confirmation dialog;
    EXPECT_EQ(layer.RunModal(dialog), 3);
    EXPECT_EQ(out.str(),
              "dialog CTransferDlg (904) opens\n"
              "  title: T\n"
              "  [1] disabled\n"
              "  [213] 45\n"
              "  [216] hidden\n"
              "  keys: Enter=OK Esc=Cancel\n"
              "  [1] enabled\n"
              "  [216] shown\n"
              "  [209] hidden\n"
              "dialog CTransferDlg closes: result 3\n");
}

TEST_F(TerminalDialogLayerTest, ExtraKeysActBesideTheDialogWhoseOwnKeysComeFirst) {
    struct Case {
        const char* what;
        std::string typed;
        std::vector<int> commands;
        int pulled;
    };
    const Case cases[] = {
        {"an extra key twice, then Enter", "xpp\r", {kCommandOk}, 2},
        {"the dialog's digit 1 is no extra key", "1p\r", {203, kCommandOk}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pty pty;
        std::ostringstream out;
        TerminalDialogLayer layer(out, pty.slave, 0.01);
        int pulled = 0;
        layer.SetKeys({{'p', "pulls the card out", [&] { ++pulled; }}, {'1', "never", [&] { pulled += 100; }}});
        AtTerminal dialog(pty.master, c.typed);
        EXPECT_EQ(layer.RunModal(dialog), kCommandOk);
        EXPECT_EQ(dialog.commands, c.commands);
        EXPECT_EQ(pulled, c.pulled);
        EXPECT_NE(out.str().find("  more keys: p=pulls the card out 1=never\n"), std::string::npos) << out.str();
        EXPECT_NE(out.str().find("  key p: pulls the card out\n"), std::string::npos) << out.str();
    }
}

TEST_F(TerminalDialogLayerTest, AtATerminalAMessageBoxWaitsForEnterWithTheExtraKeys) {
    Pty pty;
    std::atomic<bool> closed{false};
    bool watchdog = false;
    // The user types once the box has the terminal; a watchdog ends the wait
    // with Enter when the box has not closed within 10 s.
    std::thread user([&] {
        termios mode{};
        for (int i = 0; i < 5000 && tcgetattr(pty.slave, &mode) == 0 && (mode.c_lflag & ICANON); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(write(pty.master, "i\r", 2), 2);
        for (int i = 0; i < 1000 && !closed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (closed) return;
        watchdog = true;
        EXPECT_EQ(write(pty.master, "\r", 1), 1);
    });
    std::ostringstream out;
    TerminalDialogLayer layer(out, pty.slave, 1.0);
    int inserted = 0;
    layer.SetKeys({{'i', "puts the card back", [&] { ++inserted; }}});
    layer.MessageBox("No card", "Notice");
    closed = true;
    user.join();
    EXPECT_FALSE(watchdog);
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(out.str(),
              "message box Notice: No card\n"
              "  keys: Enter=OK i=puts the card back\n"
              "  key i: puts the card back\n"
              "message box closes\n");
}

TEST_F(TerminalDialogLayerTest, MessageBoxesPrintTheirCaptionAndText) {
    std::ostringstream out;
    TerminalDialogLayer layer(out, -1, 0.0);
    layer.MessageBox(Text::Wide(u"\u5361\u7247").Ansi(), "Notice");
    EXPECT_EQ(out.str(), "message box Notice: \u5361\u7247\n");
}

}  // namespace
}  // namespace kova
