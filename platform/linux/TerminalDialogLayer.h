// The dialog layer of the Linux script host: a dialog is shown as lines of
// text. Opening prints its class, title and texts (UTF-8, from their ANSI
// form), later changes of a text print again, closing prints the result. Its
// timers run in real time, one tick per timer period times
// `secondsPerTick` (1.0: as on Windows; 0: at once). Input is read only when
// `inputFd` is a terminal: Enter is command 1, Escape command 2. A dialog
// with no timer running and no terminal to answer it is closed as by its
// close box (command 2).
#pragma once

#include <iosfwd>

#include "layers/DialogLayer.h"

namespace kova {

class TerminalDialogLayer final : public DialogLayer {
public:
    TerminalDialogLayer(std::ostream& out, int inputFd, double secondsPerTick);

    std::int32_t RunModal(DialogLogic& dialog) override;
    void MessageBox(const std::string& text, const std::string& caption) override;

private:
    std::ostream& out_;
    int inputFd_;
    double secondsPerTick_;
};

}  // namespace kova
