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
        "wait 0\n"
        "dialog CTransferDlgNew\n"
        "dialog   CTWOREADERSHOW1 \n",
        error);
    ASSERT_TRUE(steps) << error;
    std::vector<std::string> lines;
    for (const auto& s : *steps) lines.push_back(DescribeDialogUserStep(s));
    EXPECT_EQ(lines, (std::vector<std::string>{"run ctl pull", "wait 2.5", "key Enter", "key Esc", "key Space",
                                               "key y", "wait 0", "dialog CTransferDlgNew",
                                               "dialog CTWOREADERSHOW1"}));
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
        {"run\n", "line 1: not a step (wait SECONDS, key KEY, run COMMAND, dialog CLASS)"},
        {"\n# note\npress OK\n", "line 3: not a step (wait SECONDS, key KEY, run COMMAND, dialog CLASS)"},
        {"dialog\n", "line 1: dialog needs a dialog class (CTransferDlg, CInputDlg, ...)"},
        {"dialog CNoSuchDlg\n", "line 1: dialog needs a dialog class (CTransferDlg, CInputDlg, ...)"},
        {"dialog ctransferdlg\n", "line 1: dialog needs a dialog class (CTransferDlg, CInputDlg, ...)"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseDialogUserSteps(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// Counts down from 100 (or `from`), one tick a period, and ends with 3;
// Enter ends with 1, Escape with 2.
class Countdown final : public DialogLogic {
public:
    explicit Countdown(DialogClass c = DialogClass::CTransferDlg, int from = 100) : class_(c), left_(from) {}
    DialogClass Class() const override { return class_; }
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
    DialogClass class_;
    int left_;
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

// Steps grouped by dialog: a dialog takes the first group that names its
// class and drops the groups before it (dialogs that never opened) and what
// is left of its own when it closes; a dialog no group names takes nothing.
TEST(DialogUserSteps, GroupsGoToTheDialogTheyName) {
    InstallPlatformCodec();
    std::string error;
    auto steps = ParseDialogUserSteps(
        "dialog CInputDlg\nkey 1\n"
        "dialog CTransferDlg\nkey Enter\nkey Esc\n"
        "dialog CTransferDlgNew\nkey Esc\n",
        error);
    ASSERT_TRUE(steps) << error;

    std::ostringstream out;
    TerminalDialogLayer layer(out, -1, 0.01);
    layer.SetUser(*steps);
    Countdown transfer(DialogClass::CTransferDlg), reader(DialogClass::CTWOREADERSHOW1, 2),
        keypad(DialogClass::CTransferDlgNew);
    EXPECT_EQ(layer.RunModal(transfer), kCommandOk);
    EXPECT_EQ(layer.RunModal(reader), 3);
    EXPECT_EQ(layer.RunModal(keypad), kCommandCancel);
    EXPECT_EQ(out.str(),
              "dialog CTransferDlg (904) opens\n"
              "  title: T\n"
              "  [213] 100\n"
              "  keys: Enter=OK Esc=Cancel\n"
              "  user: the steps for CInputDlg dropped: it never opened\n"
              "  user: dialog CTransferDlg\n"
              "  user: key Enter\n"
              "  user: the rest of the steps for CTransferDlg dropped: it closed\n"
              "dialog CTransferDlg closes: result 1\n"
              "dialog CTWOREADERSHOW1 (904) opens\n"
              "  title: T\n"
              "  [213] 2\n"
              "  keys: Enter=OK Esc=Cancel\n"
              "  [213] 1\n"
              "  [213] 0\n"
              "dialog CTWOREADERSHOW1 closes: result 3\n"
              "dialog CTransferDlgNew (904) opens\n"
              "  title: T\n"
              "  [213] 100\n"
              "  keys: Enter=OK Esc=Cancel\n"
              "  user: dialog CTransferDlgNew\n"
              "  user: key Esc\n"
              "dialog CTransferDlgNew closes: result 2\n");
}

}  // namespace
}  // namespace kova
