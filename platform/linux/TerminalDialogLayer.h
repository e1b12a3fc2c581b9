// The dialog layer of the Linux script host: a dialog is shown as lines of
// text. Opening prints its class, title, texts (UTF-8, from their ANSI
// form), the controls it disabled or hid, and the keys it takes (its
// DialogLogic::Keys); later changes of a text, and a control enabled,
// disabled, shown or hidden, print again; closing prints the result. Its
// timers run in real time, one tick per timer period times `secondsPerTick`
// (1.0: as on Windows; 0: at once). Input is read only when `inputFd` is a
// terminal: a declared key typed is a click on its command; a key whose
// control is disabled or hidden does nothing (Escape, the close box, always
// arrives). A dialog with no timer running and no terminal to answer it is
// closed as by its close box (command 2). Extra keys (SetKeys) act beside
// the dialog while it is open, such as pulling the card out of a simulated
// reader; the dialog names them when it opens at a terminal. A message box
// without owner waits at a terminal for Enter (or Escape), the extra keys
// working meanwhile. A scripted user (SetUser) takes its steps in order
// while dialogs are open, each printed as "  user: STEP"; a key it types
// counts as typed at a terminal; steps grouped under a dialog's class go to
// that dialog only (DialogUser.h). Once its steps are taken, an open dialog
// goes on as with no terminal.
#pragma once

#include <deque>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "layers/DialogLayer.h"
#include "platform/linux/DialogUser.h"

namespace kova {

// A key that acts outside the dialog: its character, what it does in a few
// words (printed when a dialog opens at a terminal and when the key is
// pressed), and the action.
struct TerminalKey {
    char key;
    std::string what;
    std::function<void()> action;
};

class TerminalDialogLayer final : public DialogLayer {
public:
    TerminalDialogLayer(std::ostream& out, int inputFd, double secondsPerTick);

    // The dialog's own keys come first: an extra key of the same character
    // is never reached.
    void SetKeys(std::vector<TerminalKey> keys) { keys_ = std::move(keys); }
    void SetUser(std::vector<DialogUserStep> steps) { user_.assign(steps.begin(), steps.end()); }

    std::int32_t RunModal(DialogLogic& dialog) override;
    void MessageBox(const std::string& text, const std::string& caption) override;

private:
    std::ostream& out_;
    int inputFd_;
    double secondsPerTick_;
    // Runs the extra key `c` stands for, if any.
    bool RunExtraKey(char c);
    bool TakeGroupOf(const std::string& className, bool& tookGroup);

    std::vector<TerminalKey> keys_;
    std::deque<DialogUserStep> user_;
};

}  // namespace kova
