// CTransferDlgNew (104) and CInputDlg (201) as real Win32 dialogs (run under
// Wine with a display) with their own logic: each template as laid out, the
// keys as owner-drawn buttons, digits clicked on the keys and what the
// dialog made of them, its owned message boxes, the card pulled and put back
// between timer messages, OK. Prints one line per check and
// "N passed, N failed".
#include <windows.h>
// DialogSurface::MessageBox, not the Win32 macro of that name.
#undef MessageBox

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/InputDlg.h"
#include "dialogs/KeypadDialogTemplates.h"
#include "layers/AnsiCodec.h"
#include "layers/Text.h"
#include "platform/win/WinAnsiCodec.h"
#include "platform/win/dialogs/Win32DialogLayer.h"
#include "tools/wine/dialogs/WineDialogChecks.h"
#include "tools/wine/dialogs/KeypadDialogSample.h"

namespace {

using kova::wine::ClickAll;
using kova::wine::PlainReader;
using kova::wine::TickScript;

using namespace kova::wine::checks;

std::wstring ClassOf(HWND window) {
    wchar_t buffer[32] = {};
    GetClassNameW(window, buffer, 32);
    return buffer;
}

bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

// Message boxes the dialogs own: owner and text, each answered with OK.
struct Box {
    HWND owner;
    std::wstring text;
    std::wstring caption;
};
std::vector<Box> g_boxes;
HHOOK g_cbt = nullptr;

LRESULT CALLBACK AtTheMessageBox(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wParam);
        if (ClassOf(box) == L"#32770" && GetDlgItem(box, 0xFFFF)) {
            g_boxes.push_back({GetWindow(box, GW_OWNER), ItemText(box, 0xFFFF), WindowText(box)});
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(g_cbt, code, wParam, lParam);
}

// Every control of the template where the table puts it, the keys
// owner-drawn buttons, the client area and the font as the template says.
void LaidOut(HWND window, const kova::KeypadDialogTemplate& k) {
    const kova::PlacedDialogTemplate& t = k.placed;
    const std::string name = std::to_string(t.id);
    RECT expected{0, 0, t.width, t.height};
    MapDialogRect(window, &expected);
    RECT client{};
    GetClientRect(window, &client);
    Expect(client.right == expected.right && client.bottom == expected.bottom,
           name + ": client area of " + std::to_string(t.width) + " x " + std::to_string(t.height) + " dialog units");
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof font, &font);
    Expect(font.lfFaceName == WideOfUtf8(t.fontFace), name + ": font face of the template");
    int misplaced = 0;
    for (const kova::PlacedControl& c : t.controls) {
        if (c.id == kova::kStaticNoId) continue;
        HWND item = GetDlgItem(window, c.id);
        RECT box{c.x, c.y, c.width, c.height};
        MapDialogRect(window, &box);
        RECT shown{};
        GetWindowRect(item, &shown);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&shown), 2);
        if (!item || shown.left != box.left || shown.top != box.top || shown.right - shown.left != box.right ||
            shown.bottom - shown.top != box.bottom) {
            ++misplaced;
            std::printf("# control %d misplaced\n", c.id);
        }
    }
    Expect(misplaced == 0, name + ": every control sits where the table puts it");
    int keysAsButtons = 0;
    for (const kova::KeypadKey& key : k.keys) {
        HWND item = GetDlgItem(window, key.controlId);
        const auto style = static_cast<DWORD>(GetWindowLongW(item, GWL_STYLE));
        if (item && ClassOf(item) == L"Button" && (style & BS_TYPEMASK) == BS_OWNERDRAW && (style & WS_VISIBLE))
            ++keysAsButtons;
    }
    Expect(keysAsButtons == 11, name + ": the eleven keys are visible owner-drawn buttons");
}

std::int32_t Run(kova::DialogLogic& logic, std::function<void(HWND)> opened) {
    kova::win::Win32DialogLayer layer;
    layer.SetOpenedHook(std::move(opened));
    return layer.RunModal(logic);
}

// ---- 104

// The first tick: 5, 7, 8 (wrong at the third: the message, an empty
// entry), then 5, 7, 9 (locked), the card out; the second: the card back;
// the third sees it and enables OK; OK ends with 1.
void TransferKeypadWithTheCardOutAndBack() {
    PlainReader reader;
    kova::CTransferDlgNew dialog(reader.layer);
    kova::wine::FillTransferNewSample(dialog, reader);
    TickScript script(dialog);
    HWND window = nullptr;
    script.after[1] = [&] {
        Expect(ItemText(window, 216).empty() && !Enabled(window, 216), "104: the entry starts empty and disabled");
        g_boxes.clear();
        ClickAll(window, {222, 224});
        Expect(ItemText(window, 216) == L"57", "104: 5, 7 clicked on the keys show 57");
        ClickAll(window, {225});
        Expect(g_boxes.size() == 1 && g_boxes[0].owner == window &&
                   g_boxes[0].text == WideOfUtf8("您輸入的 轉入帳號 末三碼不正確!!") && g_boxes[0].caption.empty(),
               "104: 8 as the third digit: the dialog's own message box, empty caption");
        Expect(ItemText(window, 216).empty(), "104: the wrong entry is emptied");
        ClickAll(window, {222, 224, 226});
        Expect(ItemText(window, 216) == L"579" && dialog.EntryLocked, "104: 5, 7, 9 lock the entry");
        ClickAll(window, {219, 215});
        Expect(ItemText(window, 216) == L"579", "104: digit and clear keys do nothing once locked");
        ClickAll(window, {IDOK});
        Expect(!Enabled(window, IDOK) && !dialog.Entry.Digits().empty(), "104: OK stays disabled while the card was not out");
        reader.Pull();
    };
    script.after[2] = [&] { reader.Insert(); };
    script.after[3] = [&] {
        Expect(Enabled(window, IDOK) && GetFocus() == GetDlgItem(window, IDOK), "104: card seen back, OK enabled");
        PostMessageW(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
    };
    const std::int32_t result = Run(script, [&](HWND w) {
        window = w;
        LaidOut(w, kova::TransferDlgNewTemplate());
        Expect(WindowText(w) == WideOfUtf8("轉帳確認"), "104: the caption is the title");
        Expect(ItemText(w, 206) == L"004/00000000000000000579", "104: the in-account in static 206");
        Expect(!Enabled(w, IDOK), "104: OK disabled at start");
    });
    Expect(result == kova::kReinsertOk && script.ticks == 3, "104: OK ends with 1");
}

// OK enabled but no digits, then two: a message each, the dialog stays;
// Escape ends with 2.
void TransferOkBeforeTheEntryIsComplete() {
    PlainReader reader;
    kova::CTransferDlgNew dialog(reader.layer);
    kova::wine::FillTransferNewSample(dialog, reader);
    TickScript script(dialog);
    HWND window = nullptr;
    script.after[1] = [&] { reader.Pull(); };
    script.after[2] = [&] { reader.Insert(); };
    script.after[3] = [&] {
        g_boxes.clear();
        ClickAll(window, {IDOK, 222, 224, IDOK});
        Expect(g_boxes.size() == 2 && g_boxes[0].text == WideOfUtf8("您的轉入帳號末三碼未輸入!!") &&
                   g_boxes[1].text == WideOfUtf8("您輸入的轉入帳號末三碼不正確!!"),
               "104: OK with no digits, then with two: the two messages");
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    };
    const std::int32_t result = Run(script, [&](HWND w) { window = w; });
    Expect(result == kova::kReinsertCancel && script.ticks == 3, "104: the dialog stayed open; Cancel ends with 2");
}

void TransferNoCardAtOpening() {
    PlainReader reader;
    reader.Pull();
    kova::CTransferDlgNew dialog(reader.layer);
    kova::wine::FillTransferNewSample(dialog, reader);
    TickScript script(dialog);
    Expect(Run(script, nullptr) == kova::kReinsertNoCard && script.ticks == 0, "104: no card at opening ends with 4");
}

// ---- 201: no timer of its own; the person acts on a timer of the test.

std::function<void(HWND)> g_person;

void CALLBACK Person(HWND window, UINT, UINT_PTR id, DWORD) {
    KillTimer(window, id);
    if (g_person) g_person(window);
}

std::int32_t RunInput(kova::CInputDlg& dialog, std::function<void(HWND)> person, std::function<void(HWND)> opened = {}) {
    g_person = std::move(person);
    return Run(dialog, [&](HWND w) {
        if (opened) opened(w);
        SetTimer(w, 0x7E57, 50, &Person);
    });
}

// 1, 2, 3, clear, 4, then OK: the edit shows each step, OK ends with 1 and
// the dialog hands back "4".
void InputClearInTheMiddle() {
    kova::CInputDlg dialog;
    const std::int32_t result = RunInput(
        dialog,
        [&](HWND w) {
            ClickAll(w, {203, 204, 205});
            Expect(ItemText(w, 201) == L"123", "201: 1, 2, 3 clicked show 123 in the edit");
            ClickAll(w, {212});
            Expect(ItemText(w, 201).empty(), "201: clear empties the edit");
            ClickAll(w, {206});
            Expect(ItemText(w, 201) == L"4", "201: then 4");
            PostMessageW(GetDlgItem(w, IDOK), BM_CLICK, 0, 0);
        },
        [&](HWND w) {
            LaidOut(w, kova::InputDlgTemplate());
            Expect(WindowText(w) == WideOfUtf8("輸入資料"), "201: the template's caption");
            HWND edit = GetDlgItem(w, 201);
            Expect(edit && ClassOf(edit) == L"Edit" && !IsWindowEnabled(edit) && ItemText(w, 201).empty(),
                   "201: the edit is disabled and empty");
        });
    Expect(result == kova::kInputOk && dialog.Digits() == "4", "201: OK ends with 1 and hands back 4");
}

// Twenty-one clicks: the first twenty digits; Cancel ends with 2.
void InputTwentyOneDigitsThenCancel() {
    kova::CInputDlg dialog;
    const std::int32_t result = RunInput(dialog, [&](HWND w) {
        for (int i = 0; i < 21; ++i) ClickAll(w, {202 + i % 10});
        Expect(ItemText(w, 201) == L"01234567890123456789", "201: 21 clicks show the first 20 digits");
        PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
    });
    Expect(result == kova::kInputCancel && dialog.Digits() == "01234567890123456789", "201: Cancel ends with 2");
}

}  // namespace

int main() {
    static const kova::WinAnsiCodec codec;
    kova::SetAnsiCodec(&codec);
    Expect(GetACP() == 950, "the ANSI code page is 950 (run with LC_ALL=zh_TW.UTF-8)");
    g_cbt = SetWindowsHookExW(WH_CBT, &AtTheMessageBox, nullptr, GetCurrentThreadId());
    TransferKeypadWithTheCardOutAndBack();
    TransferOkBeforeTheEntryIsComplete();
    TransferNoCardAtOpening();
    InputClearInTheMiddle();
    InputTwentyOneDigitsThenCancel();
    UnhookWindowsHookEx(g_cbt);
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}
