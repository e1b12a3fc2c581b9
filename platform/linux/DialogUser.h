// A scripted user of kova-host's dialogs: steps read from a file, taken in
// order while a dialog is open, one line each:
//   wait SECONDS   the dialog runs (its timers tick) for that long
//   key KEY        a key typed at the dialog: Enter, Esc, Space or one character
//   run COMMAND    a shell command, such as pulling the card out of an emulated reader
//   dialog CLASS   the steps after it, up to the next such line, are for the
//                  dialog of that class (CTransferDlg, CInputDlg, ...)
// Blank lines and lines starting with '#' are skipped. Steps before the first
// dialog line go to whatever dialog is open. A dialog takes the steps of the
// first group that names its class; the groups before it are dropped (their
// dialogs never opened), and what is left of it when the dialog closes; a
// dialog that no group names takes no steps.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kova {

struct DialogUserStep {
    enum class Kind { Wait, Key, Run, Dialog };
    Kind kind;
    double seconds = 0;
    char key = 0;
    std::string command;  // Run: the shell command; Dialog: the dialog's class
};

// The steps of `text`, or nothing with the line at fault in `error`.
std::optional<std::vector<DialogUserStep>> ParseDialogUserSteps(std::string_view text, std::string& error);

// The step as its line reads.
std::string DescribeDialogUserStep(const DialogUserStep& step);

}  // namespace kova
