#include "platform/win/dialogs/Win32DialogWindow.h"

#include <utility>

#include "dialogs/KeyBitmaps.h"
#include "layers/AnsiCodec.h"

namespace kova::win {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 wide text is UTF-16");

std::wstring WideFromAnsi(const std::string& ansi) {
    const std::u16string wide = Ansi().FromAnsi(ansi);
    return std::wstring(wide.begin(), wide.end());
}

namespace {

// The background behind a coloured static: the button face, or the colour
// the dialog paints its own client area with (the system's dialog face).
COLORREF BackgroundOf(const StaticColours& colours) {
    return GetSysColor(colours.buttonFaceBackground ? COLOR_BTNFACE : COLOR_3DFACE);
}

}  // namespace

DialogWindow::DialogWindow(DialogLogic& logic, HINSTANCE module, std::function<void(HWND)> opened)
    : logic_(logic), module_(module), opened_(std::move(opened)) {}

DialogWindow::~DialogWindow() {
    buttons_.clear();  // before their bitmaps go
    for (auto& [colour, brush] : brushes_) DeleteObject(brush);
    for (auto& [id, bitmap] : bitmaps_) {
        if (bitmap) DeleteObject(bitmap);
    }
}

std::optional<INT_PTR> DialogWindow::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            hwnd_ = hwnd;
            Forward([&] { logic_.OnOpen(*this); });
            if (opened_ && !closed_) opened_(hwnd);
            return TRUE;  // the system sets the focus
        case WM_TIMER:
            Forward([&] { logic_.OnTimer(static_cast<int>(wParam), *this); });
            return TRUE;
        case WM_COMMAND:
            // Clicks, Enter (IDOK), Escape and the close box (IDCANCEL).
            // Other notifications (an edit's changes...) are no commands.
            if (HIWORD(wParam) != BN_CLICKED) return std::nullopt;
            Forward([&] { logic_.OnCommand(LOWORD(wParam), *this); });
            return TRUE;
        case WM_CTLCOLORSTATIC:
            return StaticColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        case WM_DRAWITEM:
            if (DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
            return std::nullopt;
        default: return std::nullopt;
    }
}

void DialogWindow::Forward(const std::function<void()>& handler) {
    if (end_ || failure_) return;
    try {
        handler();
    } catch (...) {
        failure_ = std::current_exception();
    }
    if ((end_ || failure_) && !closed_) {
        closed_ = true;
        EndDialog(hwnd_, end_.value_or(-1));
    }
}

INT_PTR DialogWindow::StaticColour(HDC dc, HWND control) {
    const std::optional<StaticColours> colours = logic_.ColoursOf(GetDlgCtrlID(control));
    if (!colours) return FALSE;  // the default colours
    const COLORREF background = BackgroundOf(*colours);
    SetTextColor(dc, colours->text);
    SetBkColor(dc, background);
    return reinterpret_cast<INT_PTR>(BrushOf(background));
}

HBRUSH DialogWindow::BrushOf(COLORREF colour) {
    auto it = brushes_.find(colour);
    if (it == brushes_.end()) it = brushes_.emplace(colour, CreateSolidBrush(colour)).first;
    return it->second;
}

bool DialogWindow::DrawButton(const DRAWITEMSTRUCT& item) {
    if (item.CtlType != ODT_BUTTON) return false;
    // The notification reflected back to the key; an owner-drawn button
    // without bitmaps shows a plain face.
    const auto button = buttons_.find(static_cast<int>(item.CtlID));
    if (button != buttons_.end()) {
        button->second->Draw(item);
    } else {
        FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    }
    return true;
}

void DialogWindow::SetTitle(const std::string& text) { SetWindowTextW(hwnd_, WideFromAnsi(text).c_str()); }

void DialogWindow::SetItemText(int controlId, const std::string& text) {
    SetDlgItemTextW(hwnd_, controlId, WideFromAnsi(text).c_str());
}

void DialogWindow::ShowItem(int controlId, bool visible) {
    if (HWND item = GetDlgItem(hwnd_, controlId)) ShowWindow(item, visible ? SW_SHOW : SW_HIDE);
}

void DialogWindow::EnableItem(int controlId, bool enabled) {
    if (HWND item = GetDlgItem(hwnd_, controlId)) EnableWindow(item, enabled ? TRUE : FALSE);
}

void DialogWindow::SetFocus(int controlId) {
    // A dialog moves the focus with WM_NEXTDLGCTL, so the default button
    // follows it.
    if (HWND item = GetDlgItem(hwnd_, controlId)) SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item), TRUE);
}

// A key image brings its selected and hot looks (dialogs/KeyBitmaps.h); any
// other bitmap is shown in every state.
void DialogWindow::SetButtonBitmap(int controlId, int bitmapId) {
    HWND item = GetDlgItem(hwnd_, controlId);
    if (!item) return;
    std::unique_ptr<CAtlBitmapButton>& button = buttons_[controlId];
    if (!button) {
        button = std::make_unique<CAtlBitmapButton>();
        button->Attach(item);
    }
    const ButtonBitmaps ids = ButtonBitmapsOf(bitmapId);
    button->SetBitmaps(BitmapOf(ids.normal), BitmapOf(ids.selected), BitmapOf(ids.hot));
}

HBITMAP DialogWindow::BitmapOf(int bitmapId) {
    if (bitmapId == kNoBitmap) return nullptr;
    auto it = bitmaps_.find(bitmapId);
    if (it == bitmaps_.end()) {
        it = bitmaps_.emplace(bitmapId, static_cast<HBITMAP>(LoadImageW(module_, MAKEINTRESOURCEW(bitmapId),
                                                                          IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)))
                 .first;
    }
    return it->second;
}

void DialogWindow::StartTimer(int timerId, std::uint32_t periodMs) {
    SetTimer(hwnd_, static_cast<UINT_PTR>(timerId), periodMs, nullptr);
}

void DialogWindow::StopTimer(int timerId) { KillTimer(hwnd_, static_cast<UINT_PTR>(timerId)); }

void DialogWindow::End(std::int32_t result) {
    if (!end_) end_ = result;  // the first end counts
}

void DialogWindow::MessageBox(const std::string& text, const std::string& caption) {
    MessageBoxW(hwnd_, WideFromAnsi(text).c_str(), WideFromAnsi(caption).c_str(), MB_OK);
}

}  // namespace kova::win
