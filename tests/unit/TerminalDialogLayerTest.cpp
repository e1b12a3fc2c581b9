#include "platform/linux/TerminalDialogLayer.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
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

TEST_F(TerminalDialogLayerTest, EnterAndEscapeAtATerminalAreCommands) {
    for (const auto& [key, want] : std::vector<std::pair<std::string, std::int32_t>>{{"\r", 10}, {"\x1b", 20}}) {
        int master = -1, slave = -1;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(write(master, "\r", 1), 1);  // typed before the dialog opened: dropped
        pollfd typed{slave, POLLIN, 0};
        ASSERT_EQ(poll(&typed, 1, 5000), 1);  // the key has reached the terminal
        // The user presses the key once the dialog has the terminal.
        std::thread user([&, key = key] {
            termios mode{};
            for (int i = 0; i < 5000 && tcgetattr(slave, &mode) == 0 && (mode.c_lflag & ICANON); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_EQ(write(master, key.data(), key.size()), static_cast<ssize_t>(key.size()));
        });
        std::ostringstream out;
        TerminalDialogLayer layer(out, slave, 1.0);
        Question dialog;
        EXPECT_EQ(layer.RunModal(dialog), want);
        user.join();
        close(slave);
        close(master);
    }
}

TEST_F(TerminalDialogLayerTest, MessageBoxesPrintTheirCaptionAndText) {
    std::ostringstream out;
    TerminalDialogLayer layer(out, -1, 0.0);
    layer.MessageBox(Text::Wide(u"\u5361\u7247").Ansi(), "Notice");
    EXPECT_EQ(out.str(), "message box Notice: \u5361\u7247\n");
}

}  // namespace
}  // namespace kova
