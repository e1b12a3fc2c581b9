// kova-host's scripted dialog user: its steps file, and its steps taken by
// the terminal dialog layer while dialogs are open.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "layers/Text.h"
#include "platform/linux/DialogUser.h"
#include "platform/linux/IconvCodec.h"
#include "platform/linux/TerminalDialogLayer.h"

namespace kova {
namespace {

TEST(DialogUserSteps, ReadsWaitKeyAndRunLines) {
    std::string error;
    const auto steps = ParseDialogUserSteps(
        "# the card out and back\n"
        "run ctl pull  \n"
        "\n"
        "wait 2.5\r\n"
        "  key Enter\n"
        "key Esc\n"
        "key Space\n"
        "key y\n"
        "wait 0\n",
        error);
    ASSERT_TRUE(steps) << error;
    std::vector<std::string> lines;
    for (const auto& s : *steps) lines.push_back(DescribeDialogUserStep(s));
    EXPECT_EQ(lines, (std::vector<std::string>{"run ctl pull", "wait 2.5", "key Enter", "key Esc", "key Space",
                                               "key y", "wait 0"}));
    EXPECT_EQ((*steps)[0].command, "ctl pull");
    EXPECT_EQ((*steps)[2].key, kKeyEnter);
}

TEST(DialogUserSteps, RefusesWhatIsNoStep) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"wait\n", "line 1: wait needs seconds from 0 to 3600"},
        {"key Enter\nwait -1\n", "line 2: wait needs seconds from 0 to 3600"},
        {"wait 2s\n", "line 1: wait needs seconds from 0 to 3600"},
        {"wait 3601\n", "line 1: wait needs seconds from 0 to 3600"},
        {"wait nan\n", "line 1: wait needs seconds from 0 to 3600"},
        {"key\n", "line 1: key needs Enter, Esc, Space or one character"},
        {"key Return\n", "line 1: key needs Enter, Esc, Space or one character"},
        {"run\n", "line 1: not a step (wait SECONDS, key KEY, run COMMAND)"},
        {"\n# note\npress OK\n", "line 3: not a step (wait SECONDS, key KEY, run COMMAND)"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseDialogUserSteps(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// Counts down from 100, one tick a period; Enter ends with 1, Escape with 2.
class Countdown final : public DialogLogic {
public:
    DialogClass Class() const override { return DialogClass::CTransferDlg; }
    int TemplateId() const override { return 904; }
    void OnOpen(DialogSurface& s) override {
        s.SetTitle("T");
        s.SetItemText(213, std::to_string(left_));
        s.StartTimer(1, 1000);
    }
    void OnTimer(int, DialogSurface& s) override {
        s.SetItemText(213, std::to_string(--left_));
        if (left_ == 0) s.End(3);
    }
    void OnCommand(int id, DialogSurface& s) override { s.End(id); }

private:
    int left_ = 100;
};

TEST(DialogUserSteps, TakenInOrderWhileDialogsAreOpen) {
    InstallPlatformCodec();
    const std::string mark = (std::filesystem::path(testing::TempDir()) / "kova-dialog-user.mark").string();
    std::filesystem::remove(mark);
    std::string error;
    auto steps = ParseDialogUserSteps("wait 0.035\nrun touch '" + mark + "'\nkey Enter\nkey Esc\n", error);
    ASSERT_TRUE(steps) << error;

    std::ostringstream out;
    TerminalDialogLayer layer(out, -1, 0.01);  // no terminal; a 1000 ms timer ticks every 10 ms
    layer.SetUser(*steps);
    Countdown first, second;
    EXPECT_EQ(layer.RunModal(first), kCommandOk);
    EXPECT_TRUE(std::filesystem::exists(mark));
    EXPECT_EQ(layer.RunModal(second), kCommandCancel);
    EXPECT_EQ(out.str(),
              "dialog CTransferDlg (904) opens\n"
              "  title: T\n"
              "  [213] 100\n"
              "  keys: Enter=OK Esc=Cancel\n"
              "  user: wait 0.035\n"
              "  [213] 99\n"
              "  [213] 98\n"
              "  [213] 97\n"
              "  user: run touch '" + mark + "'\n"
              "  user: key Enter\n"
              "dialog CTransferDlg closes: result 1\n"
              "dialog CTransferDlg (904) opens\n"
              "  title: T\n"
              "  [213] 100\n"
              "  keys: Enter=OK Esc=Cancel\n"
              "  user: key Esc\n"
              "dialog CTransferDlg closes: result 2\n");
    std::filesystem::remove(mark);
}

}  // namespace
}  // namespace kova
