// One open Win32 dialog: the DialogSurface a logic draws on, and the dialog
// procedure's work for one message. The window only shows what the logic
// sets and hands opening, timer messages and commands to the logic; it knows
// nothing of cards or transactions.
#pragma once

#include <windows.h>
// DialogSurface::MessageBox, not the Win32 macro of that name.
#undef MessageBox

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "layers/DialogLayer.h"
#include "platform/win/dialogs/Win32BitmapButton.h"

namespace kova::win {

class DialogWindow final : public DialogSurface {
public:
    // `module` holds the bitmaps the logic names. `opened` (may be empty) runs
    // once the logic has handled the opening.
    DialogWindow(DialogLogic& logic, HINSTANCE module, std::function<void(HWND)> opened);
    // Releases the brushes and bitmaps this dialog made.
    ~DialogWindow() override;
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    // The dialog procedure for this dialog: the answer to `message`, or
    // nothing when the default dialog handling applies.
    std::optional<INT_PTR> Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    bool Opened() const { return hwnd_ != nullptr; }
    // The value the logic ended the dialog with, if it did.
    std::optional<std::int32_t> Result() const { return end_; }
    // An exception a logic handler threw; the dialog was closed at once.
    std::exception_ptr Failure() const { return failure_; }

    // DialogSurface
    void SetTitle(const std::string& text) override;
    void SetItemText(int controlId, const std::string& text) override;
    void ShowItem(int controlId, bool visible) override;
    void EnableItem(int controlId, bool enabled) override;
    void SetFocus(int controlId) override;
    void SetButtonBitmap(int controlId, int bitmapId) override;
    void StartTimer(int timerId, std::uint32_t periodMs) override;
    void StopTimer(int timerId) override;
    void End(std::int32_t result) override;
    void MessageBox(const std::string& text, const std::string& caption) override;

private:
    // Runs one logic handler; afterwards closes the window if the handler
    // ended the dialog (or threw). Nothing runs once the dialog has ended.
    void Forward(const std::function<void()>& handler);
    INT_PTR StaticColour(HDC dc, HWND control);
    HBRUSH BrushOf(COLORREF colour);
    bool DrawButton(const DRAWITEMSTRUCT& item);
    HBITMAP BitmapOf(int bitmapId);

    DialogLogic& logic_;
    HINSTANCE module_;
    std::function<void(HWND)> opened_;
    HWND hwnd_ = nullptr;
    std::optional<std::int32_t> end_;
    bool closed_ = false;
    std::exception_ptr failure_;
    std::map<int, std::unique_ptr<CAtlBitmapButton>> buttons_;  // control id -> its bitmap button
    std::map<int, HBITMAP> bitmaps_;  // bitmap resource id -> loaded bitmap (null: missing)
    std::map<COLORREF, HBRUSH> brushes_;  // static backgrounds
};

// 8-bit text in the ANSI code page, as the logic writes it, to the wide text
// Win32 shows.
std::wstring WideFromAnsi(const std::string& ansi);

}  // namespace kova::win
