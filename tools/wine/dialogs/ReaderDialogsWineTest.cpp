// The reader dialogs as real Win32 dialogs (run under Wine with a display),
// with their own logic over the FISC card model behind a second-generation
// reader: the templates as the logic meets them, keys and the close box, the
// timers leading to the reader exchange (PIN typed on the reader, the
// reader's time-out 69 F0), the static colours; and, on test templates,
// message boxes owned by the dialog, bitmap buttons, and a logic failure
// leaving the modal run. Driven from inside: messages are posted to the
// dialog from the view's opened hook. Prints one line per check and
// "N passed, N failed".
#include <windows.h>
// DialogSurface::MessageBox, not the Win32 macro of that name.
#undef MessageBox

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dialogs/ReaderDialogTemplates.h"
#include "layers/AnsiCodec.h"
#include "layers/Text.h"
#include "platform/win/WinAnsiCodec.h"
#include "platform/win/dialogs/Win32DialogLayer.h"
#include "tools/wine/dialogs/WineDialogChecks.h"
#include "tools/wine/dialogs/ReaderDialogSamples.h"
#include "tools/wine/dialogs/WineTestDialogs.h"

namespace {

using kova::fisc::ReaderAction;
using kova::wine::DialogSample;
using kova::wine::SampleOf;

using namespace kova::wine::checks;

struct DialogSize {
    int templateId, width, height;
};
const DialogSize kSizes[] = {{103, 218, 56}, {105, 220, 75}, {106, 202, 120}};

// The coloured statics: red text on the button face, blue on the dialog's
// background; all others keep the default colours.
struct ColouredStatic {
    int templateId, id;
    COLORREF text;
};
const ColouredStatic kColoured[] = {
    {103, 204, RGB(255, 0, 0)}, {103, 207, RGB(255, 0, 0)}, {103, 208, RGB(255, 0, 0)}, {103, 205, RGB(0, 0, 255)},
    {105, 204, RGB(255, 0, 0)}, {105, 208, RGB(255, 0, 0)}, {105, 211, RGB(255, 0, 0)}, {105, 212, RGB(255, 0, 0)},
    {105, 205, RGB(0, 0, 255)}, {106, 214, RGB(255, 0, 0)}, {106, 217, RGB(255, 0, 0)}, {106, 218, RGB(255, 0, 0)},
    {106, 215, RGB(0, 0, 255)},
};

std::optional<COLORREF> ExpectedColour(int templateId, int id) {
    for (const ColouredStatic& c : kColoured)
        if (c.templateId == templateId && c.id == id) return c.text;
    return std::nullopt;
}

// The text colour WM_CTLCOLORSTATIC sets for control `id`. A coloured static
// must also get the button face as its background, in the brush too; any
// other background shows as the colour 1, 2, 3.
COLORREF StaticTextColour(HWND dialog, int id) {
    HDC dc = CreateCompatibleDC(nullptr);
    SetTextColor(dc, RGB(1, 2, 3));
    SetBkColor(dc, RGB(4, 5, 6));
    const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                             reinterpret_cast<LPARAM>(GetDlgItem(dialog, id))));
    const COLORREF text = GetTextColor(dc);
    const COLORREF background = GetBkColor(dc);
    DeleteDC(dc);
    LOGBRUSH fill{};
    if (!brush || !GetObjectW(brush, sizeof fill, &fill)) return RGB(1, 2, 3);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    if (background != face || fill.lbColor != face) return RGB(1, 2, 3);
    return text;
}

// Runs `sample`'s dialog with `inside` as the opened hook; `user` is what
// the user at the reader does at each prompt.
struct RunOutcome {
    std::int32_t result;
    std::vector<std::vector<std::uint8_t>> commands;  // what reached the reader
    DWORD elapsedMs;
    std::uint8_t firstReceived;  // byte 0 of the caller's receive buffer
};
RunOutcome RunSample(const DialogSample& sample, std::vector<ReaderAction> user, std::function<void(HWND)> inside) {
    kova::wine::SampleReader reader;
    for (ReaderAction& a : user) reader.card->ReaderUser().Queue(std::move(a));
    auto dialog = kova::wine::MakeDialog(sample, reader);
    kova::win::Win32DialogLayer layer;
    layer.SetOpenedHook(std::move(inside));
    const DWORD start = GetTickCount();
    const std::int32_t result = layer.RunModal(*dialog);
    return {result, reader.layer.SentApdus(), GetTickCount() - start, reader.recvBuffer[0]};
}

void TemplatesAsLaidOut() {
    for (const DialogSize& size : kSizes) {
        const DialogSample sample = SampleOf(size.templateId, 2);
        const std::string tag = std::to_string(size.templateId) + ": ";
        const RunOutcome run = RunSample(sample, {}, [&](HWND dialog) {
            RECT expected{0, 0, size.width, size.height};
            MapDialogRect(dialog, &expected);
            RECT client{};
            GetClientRect(dialog, &client);
            Expect(client.right == expected.right && client.bottom == expected.bottom,
                   tag + "client area is " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                       " dialog units");
            LOGFONTW font{};
            GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof font, &font);
            HDC screen = GetDC(nullptr);
            const int pixels14 = -MulDiv(14, GetDeviceCaps(screen, LOGPIXELSY), 72);
            ReleaseDC(nullptr, screen);
            Expect(font.lfFaceName == WideOfUtf8("標楷體") && font.lfHeight == pixels14,
                   tag + "font is the 14-point regular script face");
            HDC dc = GetDC(dialog);
            HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
            wchar_t face[LF_FACESIZE] = {};
            GetTextFaceW(dc, LF_FACESIZE, face);
            SelectObject(dc, old);
            ReleaseDC(dialog, dc);
            Expect(face == WideOfUtf8("標楷體"), tag + "the face is found (here: the replacement font under its name)");
            int buttons = 0;
            for (HWND child : Children(dialog)) {
                wchar_t cls[32] = {};
                GetClassNameW(child, cls, 32);
                if (lstrcmpiW(cls, L"Button") == 0) ++buttons;
            }
            Expect(buttons == 0, tag + "no buttons");
            for (const kova::StaticText& fixed : kova::FindReaderDialogTemplate(size.templateId)->statics) {
                if (fixed.id == kova::kStaticNoId || !*fixed.text) continue;
                Expect(ItemText(dialog, fixed.id) == WideOfUtf8(fixed.text),
                       tag + "static " + std::to_string(fixed.id) + " has its template text");
            }
            Expect(WindowText(dialog) == WideOfAnsi(sample.title), tag + "title set by the logic, read as Big5");
            for (const auto& [id, text] : sample.Fields())
                Expect(ItemText(dialog, id) == WideOfAnsi(text),
                       tag + "static " + std::to_string(id) + " shows the logic's text");
            PostKey(dialog, VK_ESCAPE);
        });
        Expect(run.result == kova::kCommandCancel && run.commands.empty(),
               tag + "Escape ends with 2 before the reader is asked");
    }
}

void StaticColours() {
    for (const DialogSize& size : kSizes) {
        const DialogSample sample = SampleOf(size.templateId, 3);
        const std::string tag = std::to_string(size.templateId) + ": ";
        RunSample(sample, {}, [&](HWND dialog) {
            for (HWND child : Children(dialog)) {
                const int id = GetDlgCtrlID(child);
                const std::optional<COLORREF> expected = ExpectedColour(size.templateId, id);
                const COLORREF shown = StaticTextColour(dialog, id);
                if (!expected) {
                    Expect(shown == GetSysColor(COLOR_WINDOWTEXT),
                           tag + "static " + std::to_string(id) + " keeps the default colours");
                } else {
                    Expect(shown == *expected,
                           tag + "static " + std::to_string(id) + (*expected == RGB(255, 0, 0) ? " is red" : " is blue"));
                }
            }
            PostMessageW(dialog, WM_CLOSE, 0, 0);
        });
    }
}

void KeysAndCloseBox() {
    struct Case {
        const char* what;
        std::function<void(HWND)> act;
        std::int32_t result;
    };
    const Case cases[] = {
        {"Enter ends with 1", [](HWND d) { PostKey(d, VK_RETURN); }, kova::kCommandOk},
        {"Escape ends with 2", [](HWND d) { PostKey(d, VK_ESCAPE); }, kova::kCommandCancel},
        {"the close box ends with 2", [](HWND d) { PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); },
         kova::kCommandCancel},
    };
    for (const DialogSize& size : kSizes) {
        for (const Case& c : cases) {
            const RunOutcome run = RunSample(SampleOf(size.templateId, 2), {}, c.act);
            Expect(run.result == c.result && run.commands.empty(),
                   std::to_string(size.templateId) + ": " + c.what + ", no command sent");
        }
    }
}

// Two timer periods after opening, the reader's turn: the user types the
// PIN on the reader (or lets its time run out) and the dialog ends with the
// reader's answer; 69 F0 is 5037 in the transaction dialogs only.
void TimersLeadToTheReader() {
    const std::string pin = kova::wine::kSamplePin;
    struct Case {
        const char* what;
        int templateId, readerType;
        std::vector<ReaderAction> user;
        std::int32_t result;
        size_t commands;  // sent by the dialog
        bool tacAnswered;  // the TAC response (18 bytes after its count) is in the caller's buffer
    };
    const Case cases[] = {
        {"103, type 2: PIN typed on the reader", 103, 2, {ReaderAction::Confirm(pin)}, 0x9000, 1, false},
        {"103, type 2: wrong PIN typed", 103, 2, {ReaderAction::Confirm("9999")}, 0x6608, 1, false},
        {"103, type 2: the reader times out, 69 F0 unchanged", 103, 2, {ReaderAction::Timeout()}, 0x69F0, 1, false},
        {"103, type 3: the script's PIN, confirmed", 103, 3, {}, 0x9000, 1, false},
        {"105, type 2: PIN typed, TAC confirmed", 105, 2, {ReaderAction::Confirm(pin)}, 0x9000, 1, true},
        {"105, type 2: the reader times out: 5037", 105, 2, {ReaderAction::Timeout()}, 5037, 1, false},
        {"106, type 2: PIN typed, then the TAC", 106, 2, {ReaderAction::Confirm(pin), ReaderAction::Confirm()}, 0x9000,
         2, true},
        {"106, type 2: PIN cancelled: 5037, no TAC command", 106, 2, {ReaderAction::Cancel()}, 5037, 1, false},
        {"106, type 3: VERIFY, then the TAC timed out: 5037", 106, 3, {ReaderAction::Timeout()}, 5037, 2, false},
    };
    for (const Case& c : cases) {
        const RunOutcome run = RunSample(SampleOf(c.templateId, c.readerType), c.user, nullptr);
        const bool tacSent = !run.commands.empty() && run.commands.back().size() > 1 && run.commands.back()[1] == 0xE2;
        const bool tacInBuffer = tacSent && run.firstReceived == 18;
        char what[200];
        std::snprintf(what, sizeof what, "%s (ends %ld after %lu ms, %zu commands)", c.what,
                      static_cast<long>(run.result), static_cast<unsigned long>(run.elapsedMs), run.commands.size());
        Expect(run.result == c.result && run.commands.size() == c.commands && run.elapsedMs >= 1900 &&
                   (!c.tacAnswered || tacInBuffer),
               what);
    }
}

// Test logics on the test templates (bitmap buttons, message boxes, failures).
class TestLogic final : public kova::DialogLogic {
public:
    int templateId = kova::wine::kButtonTestDialog;
    std::function<void(kova::DialogSurface&)> open = [](kova::DialogSurface&) {};
    std::function<void(int, kova::DialogSurface&)> command = [](int id, kova::DialogSurface& s) { s.End(id); };
    std::function<void(kova::DialogSurface&)> timer = [](kova::DialogSurface&) {};

    kova::DialogClass Class() const override { return kova::DialogClass::CInputDlg; }
    int TemplateId() const override { return templateId; }
    void OnOpen(kova::DialogSurface& s) override { open(s); }
    void OnTimer(int, kova::DialogSurface& s) override { timer(s); }
    void OnCommand(int id, kova::DialogSurface& s) override { command(id, s); }
};

COLORREF DrawnCentre(HWND dialog, int button) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP target = CreateCompatibleBitmap(screen, 20, 20);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, target);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(button);
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = GetDlgItem(dialog, button);
    item.hDC = dc;
    item.rcItem = RECT{0, 0, 20, 20};
    SendMessageW(dialog, WM_DRAWITEM, static_cast<WPARAM>(button), reinterpret_cast<LPARAM>(&item));
    const COLORREF centre = GetPixel(dc, 10, 10);
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
    return centre;
}

void BitmapButtons() {
    using namespace kova::wine;
    TestLogic logic;
    logic.open = [](kova::DialogSurface& s) {
        s.SetButtonBitmap(kBitmapButton, kRedBitmap);
        s.SetButtonBitmap(kMissingBitmapButton, kMissingBitmap);
    };
    kova::win::Win32DialogLayer layer;
    layer.SetOpenedHook([](HWND dialog) {
        Expect(DrawnCentre(dialog, kBitmapButton) == RGB(255, 0, 0), "a bitmap button shows its bitmap, stretched");
        Expect(DrawnCentre(dialog, kMissingBitmapButton) == GetSysColor(COLOR_BTNFACE),
               "a button whose bitmap is missing shows the button face");
        PostMessageW(GetDlgItem(dialog, kBitmapButton), BM_CLICK, 0, 0);
    });
    Expect(layer.RunModal(logic) == kBitmapButton, "a click on a bitmap button reaches the logic as its command");
}

HWND g_messageBoxOwner = nullptr;
std::wstring g_messageBoxText;
HHOOK g_cbt = nullptr;

LRESULT CALLBACK WatchMessageBox(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wParam);
        wchar_t cls[32] = {};
        GetClassNameW(box, cls, 32);
        if (lstrcmpW(cls, L"#32770") == 0 && GetDlgItem(box, 0xFFFF)) {
            g_messageBoxOwner = GetWindow(box, GW_OWNER);
            g_messageBoxText = ItemText(box, 0xFFFF);
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(g_cbt, code, wParam, lParam);
}

void MessageBoxOwnedByTheDialog() {
    TestLogic logic;
    logic.command = [](int, kova::DialogSurface& s) {
        s.MessageBox(kova::wine::AnsiOf("您的轉入帳號末三碼未輸入!!"), "");
        s.End(7);
    };
    HWND dialogWindow = nullptr;
    kova::win::Win32DialogLayer layer;
    layer.SetOpenedHook([&](HWND dialog) {
        dialogWindow = dialog;
        PostKey(dialog, VK_RETURN);
    });
    g_cbt = SetWindowsHookExW(WH_CBT, &WatchMessageBox, nullptr, GetCurrentThreadId());
    const std::int32_t result = layer.RunModal(logic);
    UnhookWindowsHookEx(g_cbt);
    Expect(result == 7 && g_messageBoxOwner == dialogWindow && dialogWindow != nullptr,
           "a message box is owned by the dialog, which ends after it");
    Expect(g_messageBoxText == WideOfUtf8("您的轉入帳號末三碼未輸入!!"), "the message box shows the Big5 text");
}

void FailureLeavesTheRun() {
    TestLogic logic;
    logic.templateId = 103;
    logic.open = [](kova::DialogSurface& s) { s.StartTimer(1, 50); };
    logic.timer = [](kova::DialogSurface&) { throw std::runtime_error("out of memory"); };
    HWND dialogWindow = nullptr;
    kova::win::Win32DialogLayer layer;
    layer.SetOpenedHook([&](HWND dialog) { dialogWindow = dialog; });
    bool thrown = false;
    try {
        layer.RunModal(logic);
    } catch (const std::runtime_error&) {
        thrown = true;
    }
    Expect(thrown && dialogWindow && !IsWindow(dialogWindow),
           "an exception in a handler closes the dialog and leaves RunModal");
}

void MissingTemplate() {
    TestLogic logic;
    logic.templateId = 4242;
    kova::win::Win32DialogLayer layer;
    Expect(layer.RunModal(logic) == kova::win::kDialogNotShown, "a template missing from the module: not shown");
}

}  // namespace

int main() {
    static const kova::WinAnsiCodec codec;
    kova::SetAnsiCodec(&codec);
    Expect(GetACP() == 950, "the ANSI code page is 950 (run with LC_ALL=zh_TW.UTF-8)");
    TemplatesAsLaidOut();
    StaticColours();
    KeysAndCloseBox();
    TimersLeadToTheReader();
    BitmapButtons();
    MessageBoxOwnedByTheDialog();
    FailureLeavesTheRun();
    MissingTemplate();
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}
