// The Windows dialog layer: every dialog is a modal Win32 dialog built from
// the dialog template the logic names, in the resources of one module.
#pragma once

#include <windows.h>
// DialogSurface::MessageBox, not the Win32 macro of that name.
#undef MessageBox

#include <cstdint>
#include <functional>
#include <string>

#include "layers/DialogLayer.h"

namespace kova::win {

// RunModal's answer when the dialog could not be shown at all (no such
// template, no desktop to show it on).
inline constexpr std::int32_t kDialogNotShown = -1;

class Win32DialogLayer final : public DialogLayer {
public:
    // Templates and bitmaps come from the module this code is linked into
    // (the control's DLL, or a test program).
    Win32DialogLayer();
    explicit Win32DialogLayer(HINSTANCE resources);

    // Runs the dialog with the active window as owner. Returns the value the
    // logic ended it with; 2 (Cancel) when the window went away without the
    // logic ending it; kDialogNotShown when it could not be shown. An
    // exception thrown by the logic closes the dialog and leaves RunModal.
    std::int32_t RunModal(DialogLogic& dialog) override;
    void MessageBox(const std::string& text, const std::string& caption) override;

    // Test hook: runs inside each dialog once the logic has handled its
    // opening (before the window is first shown). Tests post messages to the
    // window from here (a command, a key, a close) to drive it from inside.
    void SetOpenedHook(std::function<void(HWND)> hook) { opened_ = std::move(hook); }

    // The module that holds the code at `address`.
    static HINSTANCE ModuleOf(const void* address);

private:
    HINSTANCE resources_;
    std::function<void(HWND)> opened_;
};

}  // namespace kova::win
