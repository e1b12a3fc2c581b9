// A scripted user of kova-host's dialogs: steps read from a file, taken in
// order while a dialog is open, one line each:
//   wait SECONDS   the dialog runs (its timers tick) for that long
//   key KEY        a key typed at the dialog: Enter, Esc, Space or one character
//   run COMMAND    a shell command, such as pulling the card out of an emulated reader
// Blank lines and lines starting with '#' are skipped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kova {

struct DialogUserStep {
    enum class Kind { Wait, Key, Run };
    Kind kind;
    double seconds = 0;
    char key = 0;
    std::string command;
};

// The steps of `text`, or nothing with the line at fault in `error`.
std::optional<std::vector<DialogUserStep>> ParseDialogUserSteps(std::string_view text, std::string& error);

// The step as its line reads.
std::string DescribeDialogUserStep(const DialogUserStep& step);

}  // namespace kova
