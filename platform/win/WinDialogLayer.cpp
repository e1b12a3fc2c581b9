#include "platform/win/WinDialogLayer.h"

#include <windows.h>
// The layer's own MessageBox, not the Win32 macro of that name.
#undef MessageBox

#include <map>

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace kova {
namespace {

HINSTANCE Module() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

// One open dialog: the Win32 window on one side, the logic on the other.
class View final : public DialogSurface {
public:
    explicit View(DialogLogic& logic) : logic_(logic) {}

    void SetTitle(const std::string& text) override { SetWindowTextA(window_, text.c_str()); }
    void SetItemText(int id, const std::string& text) override { SetDlgItemTextA(window_, id, text.c_str()); }
    void ShowItem(int id, bool visible) override { ShowWindow(GetDlgItem(window_, id), visible ? SW_SHOW : SW_HIDE); }
    void EnableItem(int id, bool enabled) override { EnableWindow(GetDlgItem(window_, id), enabled); }
    void SetButtonBitmap(int id, int bitmapId) override {
        bitmaps_[id] = bitmapId;
        InvalidateRect(GetDlgItem(window_, id), nullptr, TRUE);
    }
    void StartTimer(int id, std::uint32_t periodMs) override { SetTimer(window_, static_cast<UINT_PTR>(id), periodMs, nullptr); }
    void StopTimer(int id) override { KillTimer(window_, static_cast<UINT_PTR>(id)); }
    void End(std::int32_t result) override { EndDialog(window_, result); }
    void MessageBox(const std::string& text, const std::string& caption) override {
        MessageBoxA(window_, text.c_str(), caption.c_str(), MB_OK);
    }

    static INT_PTR CALLBACK Procedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_INITDIALOG) SetWindowLongPtrW(window, DWLP_USER, lParam);
        auto* view = reinterpret_cast<View*>(GetWindowLongPtrW(window, DWLP_USER));
        if (!view) return FALSE;
        try {
            return view->Handle(window, msg, wParam, lParam);
        } catch (...) {
            // Nothing may unwind through the window manager: the dialog ends
            // as cancelled.
            EndDialog(window, kCommandCancel);
            return TRUE;
        }
    }

private:
    INT_PTR Handle(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
        switch (msg) {
            case WM_INITDIALOG:
                window_ = window;
                logic_.OnOpen(*this);
                return TRUE;
            case WM_TIMER: logic_.OnTimer(static_cast<int>(wParam), *this); return TRUE;
            case WM_COMMAND: logic_.OnCommand(LOWORD(wParam), *this); return TRUE;
            case WM_CTLCOLORSTATIC: return Colour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
            case WM_DRAWITEM: return DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            default: return FALSE;
        }
    }

    INT_PTR Colour(HDC dc, HWND item) {
        const std::optional<StaticColours> colours = logic_.ColoursOf(GetDlgCtrlID(item));
        if (!colours) return FALSE;
        SetTextColor(dc, colours->text);
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(colours->buttonFaceBackground ? COLOR_BTNFACE : COLOR_3DFACE));
    }

    INT_PTR DrawButton(const DRAWITEMSTRUCT& item) {
        const auto it = bitmaps_.find(static_cast<int>(item.CtlID));
        if (it == bitmaps_.end()) return FALSE;
        HBITMAP bitmap = LoadBitmapW(Module(), MAKEINTRESOURCEW(it->second));
        if (!bitmap) return FALSE;
        BITMAP info{};
        GetObjectW(bitmap, sizeof info, &info);
        HDC memory = CreateCompatibleDC(item.hDC);
        HGDIOBJ old = SelectObject(memory, bitmap);
        const RECT& r = item.rcItem;
        StretchBlt(item.hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, 0, 0, info.bmWidth,
                   info.bmHeight, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
        DeleteObject(bitmap);
        return TRUE;
    }

    DialogLogic& logic_;
    HWND window_ = nullptr;
    std::map<int, int> bitmaps_;  // owner-drawn button -> bitmap resource
};

}  // namespace

std::int32_t WinDialogLayer::RunModal(DialogLogic& dialog) {
    View view(dialog);
    const INT_PTR result = DialogBoxParamW(Module(), MAKEINTRESOURCEW(dialog.TemplateId()), GetActiveWindow(),
                                           &View::Procedure, reinterpret_cast<LPARAM>(&view));
    return result == -1 ? kCommandCancel : static_cast<std::int32_t>(result);
}

void WinDialogLayer::MessageBox(const std::string& text, const std::string& caption) {
    MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK);
}

}  // namespace kova
