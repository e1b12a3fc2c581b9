// The dialog layer on Windows: a generic modal view over the module's dialog
// templates, driven by the dialog's logic. The views with their own drawing
// (bitmap keypads, coloured texts) build on it.
#pragma once

#include "layers/DialogLayer.h"

namespace kova {

class WinDialogLayer final : public DialogLayer {
public:
    // Runs the logic's template modally over the active window. When the
    // template cannot be shown (no such resource, no desktop) the dialog ends
    // as cancelled.
    std::int32_t RunModal(DialogLogic& dialog) override;
    void MessageBox(const std::string& text, const std::string& caption) override;
};

}  // namespace kova
