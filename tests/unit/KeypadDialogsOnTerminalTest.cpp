// CTransferDlgNew and CInputDlg in kova-host's terminal view, a user typing
// at a pseudo-terminal: the digit keys are clicks on the keypad's keys (the
// entry shows what the dialog made of them, never what was typed), 'c' the
// clear key, Enter OK. The user's hand acts between the dialog's ticks on a
// timer of its own; a watchdog ends a dialog the keys did not end.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs/InputDlg.h"
#include "dialogs/TransferDlgNew.h"
#include "layers/Text.h"
#include "platform/linux/IconvCodec.h"
#include "platform/linux/TerminalDialogLayer.h"
#include "platform/memory/InMemoryCardLayer.h"
#include "tools/fisc-card/FiscCard.h"

namespace kova {
namespace {

constexpr const char* kReader = "Plain Reader 00 00";
constexpr std::int32_t kNoAnswer = -1;

struct Pty {
    int master = -1, slave = -1;
    Pty() { EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
    ~Pty() {
        close(slave);
        close(master);
    }
};

// The dialog under test with a user beside it: each period of the hand's
// timer runs the next of `hand`; the watchdog ends the dialog after 1000
// of the dialog's seconds. Everything else is the dialog's own.
class WithAHand final : public DialogLogic {
public:
    WithAHand(DialogLogic& dialog, std::vector<std::function<void()>> hand)
        : dialog_(dialog), hand_(std::move(hand)) {}
    DialogClass Class() const override { return dialog_.Class(); }
    int TemplateId() const override { return dialog_.TemplateId(); }
    std::vector<DialogKey> Keys() const override { return dialog_.Keys(); }
    std::optional<StaticColours> ColoursOf(int id) const override { return dialog_.ColoursOf(id); }
    void OnOpen(DialogSurface& s) override {
        dialog_.OnOpen(s);
        s.StartTimer(kHand, 1500);
        s.StartTimer(kWatchdog, 1000 * 1000);
    }
    void OnTimer(int id, DialogSurface& s) override {
        if (id == kWatchdog) s.End(kNoAnswer);
        if (id != kHand) return dialog_.OnTimer(id, s);
        if (next_ < hand_.size()) hand_[next_++]();
        if (next_ == hand_.size()) s.StopTimer(kHand);
    }
    void OnCommand(int id, DialogSurface& s) override { dialog_.OnCommand(id, s); }

private:
    static constexpr int kHand = 7, kWatchdog = 8;
    DialogLogic& dialog_;
    std::vector<std::function<void()>> hand_;
    std::size_t next_ = 0;
};

class KeypadOnTerminal : public ::testing::Test {
protected:
    void SetUp() override { InstallPlatformCodec(); }
    void TearDown() override { SetAnsiCodec(nullptr); }
    std::function<void()> Typing(const std::string& keys) {
        return [this, keys] { ASSERT_EQ(write(pty.master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); };
    }
    static std::size_t Find(const std::string& all, const std::string& part, std::size_t from = 0) {
        const std::size_t at = all.find(part, from);
        EXPECT_NE(at, std::string::npos) << part << "\nin:\n" << all;
        return at == std::string::npos ? from : at;
    }
    Pty pty;
    std::ostringstream out;
};

TEST_F(KeypadOnTerminal, TransferDlgNewTakesTheDigitsAsKeysAndOkAfterTheCardWentOutAndBack) {
    InMemoryCardLayer reader;
    auto card = fisc::FiscCard::FromFile(KOVA_FISC_CARDS_DIR "/normal.card");
    reader.AddReader(kReader);
    reader.Insert(kReader, card);
    CTransferDlgNew dialog(reader);
    reader.EstablishContext(scard::kScopeUser, dialog.Context);
    dialog.ReaderName = kReader;
    dialog.Title = Text::FromUtf8("轉帳確認").Ansi();
    dialog.RowValue = {"005/0050123456789012", "004/00000000000000000579", "2024/03/15 09:30:05", "1,500"};
    // Enter on a disabled OK does nothing; 5, 8 is wrong at the third, 'c'
    // while empty does nothing visible; 5, 7, 9 locks.
    WithAHand user(dialog, {Typing("\r578"), [&] { reader.Pull(kReader); }, [&] { reader.Insert(kReader, card); },
                            Typing("c579\r")});
    TerminalDialogLayer layer(out, pty.slave, 0.01);
    EXPECT_EQ(layer.RunModal(user), kReinsertOk);
    const std::string all = out.str();
    std::size_t at = Find(all, "dialog CTransferDlgNew (104) opens\n  title: 轉帳確認\n  [1] disabled\n");
    at = Find(all, "  [216] \n  [216] disabled\n", at);
    at = Find(all, "  keys: Enter=OK Esc=Cancel 0=0 1=1 2=2 3=3 4=4 5=5 6=6 7=7 8=8 9=9 c=clear\n", at);
    at = Find(all, "  [216] 5\n  [216] 57\n  [216] 578\n  message box : 您輸入的 轉入帳號 末三碼不正確!!\n  [216] \n", at);
    at = Find(all, "  [1] enabled\n", at);
    at = Find(all, "  [216] 5\n  [216] 57\n  [216] 579\n", at);
    Find(all, "dialog CTransferDlgNew closes: result 1\n", at);
    EXPECT_EQ(dialog.Entry.Digits(), "579");
}

TEST_F(KeypadOnTerminal, InputDlgShowsTheDigitsAsTheKeysMadeThemAndHandsThemBack) {
    CInputDlg dialog;
    WithAHand user(dialog, {Typing("12c4x5\r")});  // 'x' is no key
    TerminalDialogLayer layer(out, pty.slave, 0.01);
    EXPECT_EQ(layer.RunModal(user), kInputOk);
    EXPECT_EQ(dialog.Digits(), "45");
    const std::string all = out.str();
    std::size_t at = Find(all, "dialog CInputDlg (201) opens\n");
    at = Find(all, "  keys: Enter=OK Esc=Cancel 0=0 1=1 2=2 3=3 4=4 5=5 6=6 7=7 8=8 9=9 c=clear\n", at);
    at = Find(all, "  [201] 1\n  [201] 12\n  [201] \n  [201] 4\n  [201] 45\n", at);
    Find(all, "dialog CInputDlg closes: result 1\n", at);
}

}  // namespace
}  // namespace kova
