// Where a dialog that another process of the session shows has its
// controls, for the Wine bench to click them from outside through X:
//
//   kova_dialog_places.exe XWINDOW
//
// XWINDOW is the dialog's X window (as xdotool names it, decimal). Wine
// keeps each top-level window's X window in the window property
// "__wine_x11_whole_window"; the program finds the dialog by it and prints
//
//   WINDOW left top width height      the dialog on the screen
//   CONTROL id x y enabled            each child with an id: its centre, from
//                                     the dialog window's top-left corner,
//                                     and 1 or 0
//   KEY digit id x y                  for a keypad dialog (104, 201): the key
//                                     that stands for the digit (0 to 9, or
//                                     "clear"), by the template's key table
//                                     (the control's id picks the digit)
//   ENTRY id text                     and the control that shows the digits
//                                     typed, with its text
//
// The keypad is the template whose every key is an owner-drawn button of
// the dialog. Exit code 0, or 1 when no such window exists.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialogs/InputDlg.h"
#include "dialogs/KeypadDialogTemplates.h"
#include "dialogs/TransferDlgNew.h"

namespace {

struct Found {
    ULONG_PTR xWindow;
    HWND window;
};

BOOL CALLBACK MatchXWindow(HWND window, LPARAM param) {
    auto* found = reinterpret_cast<Found*>(param);
    const auto x = reinterpret_cast<ULONG_PTR>(GetPropA(window, "__wine_x11_whole_window"));
    if (x == found->xWindow) {
        found->window = window;
        return FALSE;
    }
    return TRUE;
}

POINT CentreIn(HWND dialog, HWND item) {
    RECT outer{}, r{};
    GetWindowRect(dialog, &outer);
    GetWindowRect(item, &r);
    return {(r.left + r.right) / 2 - outer.left, (r.top + r.bottom) / 2 - outer.top};
}

bool IsOwnerDrawnButton(HWND item) {
    wchar_t cls[16] = {};
    GetClassNameW(item, cls, 16);
    return item && std::wstring(cls) == L"Button" && (GetWindowLongW(item, GWL_STYLE) & BS_TYPEMASK) == BS_OWNERDRAW;
}

struct Keypad {
    const kova::KeypadDialogTemplate& keys;
    int entryControl;
};

const Keypad* KeypadOf(HWND dialog) {
    static const Keypad keypads[] = {
        {kova::TransferDlgNewTemplate(), kova::CTransferDlgNew::kEntryControl},
        {kova::InputDlgTemplate(), kova::CInputDlg::kEditControl},
    };
    for (const Keypad& k : keypads) {
        bool all = true;
        for (const kova::KeypadKey& key : k.keys.keys) all = all && IsOwnerDrawnButton(GetDlgItem(dialog, key.controlId));
        if (all) return &k;
    }
    return nullptr;
}

// The control's text through its own window procedure (an edit keeps its
// text to itself), waiting at most two seconds for the dialog's thread.
std::string TextOf(HWND item) {
    wchar_t buffer[128] = {};
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(item, WM_GETTEXT, 128, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 2000,
                             &length))
        return "?";
    std::string out;
    for (const wchar_t* c = buffer; *c; ++c) out += *c < 0x80 ? static_cast<char>(*c) : '?';
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kova_dialog_places XWINDOW\n");
        return 2;
    }
    Found found{std::strtoull(argv[1], nullptr, 0), nullptr};
    EnumWindows(&MatchXWindow, reinterpret_cast<LPARAM>(&found));
    if (!found.window) {
        std::fprintf(stderr, "no window of X window %s\n", argv[1]);
        return 1;
    }
    const HWND dialog = found.window;
    RECT outer{};
    GetWindowRect(dialog, &outer);
    std::printf("WINDOW %ld %ld %ld %ld\n", outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top);
    for (HWND item = GetWindow(dialog, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(item);
        if (id <= 0 || id == 0xFFFF) continue;
        const POINT c = CentreIn(dialog, item);
        std::printf("CONTROL %d %ld %ld %d\n", id, c.x, c.y, IsWindowEnabled(item) ? 1 : 0);
    }
    if (const Keypad* keypad = KeypadOf(dialog)) {
        for (const kova::KeypadKey& key : keypad->keys.keys) {
            const POINT c = CentreIn(dialog, GetDlgItem(dialog, key.controlId));
            const std::string digit = key.digit == kova::kClearKey ? "clear" : std::to_string(key.digit);
            std::printf("KEY %s %d %ld %ld\n", digit.c_str(), key.controlId, c.x, c.y);
        }
        std::printf("ENTRY %d %s\n", keypad->entryControl,
                    TextOf(GetDlgItem(dialog, keypad->entryControl)).c_str());
    }
    std::fflush(stdout);
    return 0;
}
