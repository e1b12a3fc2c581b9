#include "platform/win/dialogs/Win32BitmapButton.h"

#include <windowsx.h>

namespace kova::win {
namespace {

// The window property that leads from a button window to its object.
constexpr wchar_t kObjectProperty[] = L"kova.CAtlBitmapButton";

}  // namespace

bool DrawStretched(HDC dc, const RECT& rect, HBITMAP bitmap) {
    BITMAP info{};
    if (!bitmap || !GetObjectW(bitmap, sizeof info, &info)) return false;
    HDC source = CreateCompatibleDC(dc);
    if (!source) return false;
    HGDIOBJ old = SelectObject(source, bitmap);
    SetStretchBltMode(dc, COLORONCOLOR);
    const bool drawn = StretchBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, source, 0,
                                  0, info.bmWidth, info.bmHeight, SRCCOPY) != FALSE;
    SelectObject(source, old);
    DeleteDC(source);
    return drawn;
}

CAtlBitmapButton::~CAtlBitmapButton() { Detach(); }

bool CAtlBitmapButton::Attach(HWND button) {
    if (hwnd_ || !button || !IsWindow(button) || GetPropW(button, kObjectProperty)) return false;
    if (!SetPropW(button, kObjectProperty, this)) return false;
    hwnd_ = button;
    previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CAtlBitmapButton::Procedure)));
    return true;
}

void CAtlBitmapButton::Detach() {
    if (!hwnd_) return;
    if (IsWindow(hwnd_)) {
        if (GetWindowLongPtrW(hwnd_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&CAtlBitmapButton::Procedure))
            SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
        RemovePropW(hwnd_, kObjectProperty);
    }
    hwnd_ = nullptr;
}

void CAtlBitmapButton::SetBitmaps(HBITMAP normal, HBITMAP selected, HBITMAP hot) {
    normal_ = normal;
    selected_ = selected;
    hotBitmap_ = hot;
    Redraw();
}

void CAtlBitmapButton::Draw(const DRAWITEMSTRUCT& item) const {
    HBITMAP shown = normal_;
    if (item.itemState & ODS_SELECTED) {
        shown = selected_;
    } else if (hot_ && hotBitmap_) {
        shown = hotBitmap_;
    }
    if (!DrawStretched(item.hDC, item.rcItem, shown)) FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
}

void CAtlBitmapButton::Redraw() const {
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

LRESULT CALLBACK CAtlBitmapButton::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* button = static_cast<CAtlBitmapButton*>(GetPropW(hwnd, kObjectProperty));
    if (!button) return DefWindowProcW(hwnd, message, wParam, lParam);
    return button->OnMessage(message, wParam, lParam);
}

LRESULT CAtlBitmapButton::Default(UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcW(previous_, hwnd_, message, wParam, lParam);
}

LRESULT CAtlBitmapButton::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // the bitmap covers the whole button
        case WM_MOUSEMOVE: {
            RECT client{};
            GetClientRect(hwnd_, &client);
            const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            const bool inside = PtInRect(&client, at) != FALSE;
            // Hot while the pointer is over it: a move that the capture
            // brings from elsewhere does not make it hot.
            if (!hot_ && inside) {
                TRACKMOUSEEVENT leave{sizeof leave, TME_LEAVE, hwnd_, 0};
                if (TrackMouseEvent(&leave)) {
                    hot_ = true;
                    Redraw();
                }
            } else if (hot_ && !inside) {
                // A move from outside (the capture brings those) is the
                // pointer's leaving.
                TRACKMOUSEEVENT cancel{sizeof cancel, TME_LEAVE | TME_CANCEL, hwnd_, 0};
                TrackMouseEvent(&cancel);
                hot_ = false;
                Redraw();
            }
            if (GetCapture() == hwnd_) {
                const bool pushed = (SendMessageW(hwnd_, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
                if (inside != pushed) {
                    SendMessageW(hwnd_, BM_SETSTATE, inside ? TRUE : FALSE, 0);
                    Redraw();
                }
            }
            break;
        }
        case WM_MOUSELEAVE:
            hot_ = false;
            Redraw();
            break;
        case WM_LBUTTONDBLCLK:
            // An owner-drawn button reports a quick second press as a
            // double click, no click: on a key it is one more press.
            message = WM_LBUTTONDOWN;
            [[fallthrough]];
        case WM_LBUTTONDOWN: {
            TRACKMOUSEEVENT cancel{sizeof cancel, TME_LEAVE | TME_CANCEL, hwnd_, 0};
            TrackMouseEvent(&cancel);
            hot_ = false;
            captured_ = true;
            break;
        }
        case WM_LBUTTONUP:
            captured_ = false;
            break;
        case WM_KILLFOCUS:
            if (GetCapture() == hwnd_) ReleaseCapture();
            captured_ = false;
            break;
        case WM_NCDESTROY: {
            // The window's last message: it goes on without this object.
            const WNDPROC previous = previous_;
            const HWND hwnd = hwnd_;
            Detach();
            return CallWindowProcW(previous, hwnd, message, wParam, lParam);
        }
        default: break;
    }
    return Default(message, wParam, lParam);
}

}  // namespace kova::win
