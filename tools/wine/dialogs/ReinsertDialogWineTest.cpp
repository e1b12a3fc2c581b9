// CTransferDlg (904) as a real Win32 dialog (run under Wine with a display)
// with its own logic over the FISC card model in the in-memory reader: the
// template as laid out, the colours, the countdown and the card watch with
// the card pulled and put back between timer messages, OK refused while
// disabled and clicked once enabled; and the whole re-insert procedure with
// its ownerless message box. Prints one line per check and
// "N passed, N failed".
#include <windows.h>
// DialogSurface::MessageBox, not the Win32 macro of that name.
#undef MessageBox

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "card/wire/CardCommands.h"
#include "dialogs/TransferDlgTemplate.h"
#include "engine/CardEngine.h"
#include "layers/AnsiCodec.h"
#include "layers/Text.h"
#include "pcsc/Transmit.h"
#include "platform/win/WinAnsiCodec.h"
#include "platform/win/dialogs/Win32DialogLayer.h"
#include "tools/wine/dialogs/WineDialogChecks.h"
#include "tac/Reinsert.h"
#include "tools/wine/dialogs/ReaderDialogSamples.h"
#include "tools/wine/dialogs/ReinsertDialogSample.h"

namespace {

using kova::wine::PlainReader;
using kova::wine::TickScript;

using namespace kova::wine::checks;

bool OkEnabled(HWND dialog) { return IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE; }

// The text colour WM_CTLCOLORSTATIC sets for control `id`, or RGB(1, 2, 3)
// when its background (colour or brush) is not the button face.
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

// Runs the sample dialog over `reader`; `opened` gets the window.
std::int32_t RunSample(TickScript& script, std::function<void(HWND)> opened) {
    kova::win::Win32DialogLayer layer;
    layer.SetOpenedHook(std::move(opened));
    return layer.RunModal(script);
}

void TemplateAsLaidOut() {
    PlainReader reader;
    kova::CTransferDlg dialog(reader.layer);
    kova::wine::FillReinsertSample(dialog, reader);
    TickScript script(dialog);
    const kova::PlacedDialogTemplate& t = kova::TransferDlgTemplate();
    const std::int32_t result = RunSample(script, [&](HWND window) {
        RECT expected{0, 0, t.width, t.height};
        MapDialogRect(window, &expected);
        RECT client{};
        GetClientRect(window, &client);
        Expect(client.right == expected.right && client.bottom == expected.bottom, "client area is 174 x 131 dialog units");
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof font, &font);
        Expect(font.lfFaceName == WideOfUtf8("標楷體"), "font face of the template");
        for (const kova::PlacedControl& c : t.controls) {
            const std::string tag = "control " + std::to_string(c.id);
            HWND item = GetDlgItem(window, c.id);
            // Windows maps the place and the size each on its own.
            RECT box{c.x, c.y, c.width, c.height};
            MapDialogRect(window, &box);
            RECT shown{};
            GetWindowRect(item, &shown);
            MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&shown), 2);
            Expect(item && shown.left == box.left && shown.top == box.top && shown.right - shown.left == box.right &&
                       shown.bottom - shown.top == box.bottom,
                   tag + " sits where the table puts it");
        }
        for (int id : {1, 2, 211, 212, 213, 214}) {
            Expect(ItemText(window, id) == WideOfUtf8(kova::FindTransferDlgControl(id)->text),
                   "control " + std::to_string(id) + " shows its template text");
        }
        Expect(WindowText(window) == WideOfAnsi(kova::wine::ReinsertSampleTitle()), "title set by the logic, read as Big5");
        for (const auto& [id, text] : kova::wine::ReinsertSampleFields())
            Expect(ItemText(window, id) == WideOfAnsi(text), "static " + std::to_string(id) + " shows the logic's text");
        Expect(!OkEnabled(window) && IsWindowEnabled(GetDlgItem(window, IDCANCEL)), "OK disabled, Cancel enabled");
        const LRESULT defId = SendMessageW(window, DM_GETDEFID, 0, 0);
        Expect(HIWORD(defId) == DC_HASDEFID && LOWORD(defId) == IDOK, "OK is the default button");
        PostKey(window, VK_ESCAPE);
    });
    Expect(result == kova::kReinsertCancel && script.ticks == 0, "Escape ends with 2");
}

void StaticColours() {
    PlainReader reader;
    kova::CTransferDlg dialog(reader.layer);
    kova::wine::FillReinsertSample(dialog, reader);
    TickScript script(dialog);
    RunSample(script, [&](HWND window) {
        for (const kova::PlacedControl& c : kova::TransferDlgTemplate().controls) {
            if (c.kind != kova::ControlKind::Static) continue;
            const std::string tag = "static " + std::to_string(c.id);
            const COLORREF shown = StaticTextColour(window, c.id);
            switch (c.colour) {
                case kova::StaticColour::Red: Expect(shown == RGB(255, 0, 0), tag + " is red on the button face"); break;
                case kova::StaticColour::Blue: Expect(shown == RGB(0, 0, 255), tag + " is blue on the button face"); break;
                case kova::StaticColour::Default:
                    Expect(shown == GetSysColor(COLOR_WINDOWTEXT), tag + " keeps the default colours");
                    break;
            }
        }
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
}

// Out after the first timer message, back after the second: the third
// enables OK and gives it the focus, and a click on it ends with 1. The
// countdown shows 44 after the first and stays on the two ticks that saw
// the card change.
void CardOutAndBackEnablesOk() {
    PlainReader reader;
    kova::CTransferDlg dialog(reader.layer);
    kova::wine::FillReinsertSample(dialog, reader);
    TickScript script(dialog);
    HWND window = nullptr;
    script.after[1] = [&] {
        Expect(ItemText(window, 213) == L"44" && !OkEnabled(window), "tick 1: 44 seconds left, OK disabled");
        reader.Pull();
    };
    script.after[2] = [&] {
        Expect(ItemText(window, 213) == L"44" && !OkEnabled(window), "tick 2: card seen out, countdown not refreshed");
        reader.Insert();
    };
    script.after[3] = [&] {
        Expect(OkEnabled(window) && GetFocus() == GetDlgItem(window, IDOK), "tick 3: card seen back, OK enabled and focused");
        Expect(ItemText(window, 213) == L"44", "tick 3: countdown not refreshed");
        PostMessageW(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
    };
    const std::int32_t result = RunSample(script, [&](HWND w) { window = w; });
    Expect(result == kova::kReinsertOk && script.ticks == 3, "OK clicked ends with 1");
}

// Enter, a forged IDOK and a click on the disabled button are no OK.
void DisabledOkTakesNoCommand() {
    PlainReader reader;
    kova::CTransferDlg dialog(reader.layer);
    kova::wine::FillReinsertSample(dialog, reader);
    TickScript script(dialog);
    HWND window = nullptr;
    script.after[1] = [&] { PostKey(window, VK_ESCAPE); };
    const std::int32_t result = RunSample(script, [&](HWND w) {
        window = w;
        PostKey(w, VK_RETURN);
        PostMessageW(w, WM_COMMAND, IDOK, 0);
        PostMessageW(GetDlgItem(w, IDOK), BM_CLICK, 0, 0);
    });
    Expect(result == kova::kReinsertCancel && script.ticks == 1, "OK while disabled does nothing; Escape ends with 2");
}

void NoCardAtOpening() {
    PlainReader reader;
    reader.Pull();
    kova::CTransferDlg dialog(reader.layer);
    kova::wine::FillReinsertSample(dialog, reader);
    TickScript script(dialog);
    const std::int32_t result = RunSample(script, nullptr);
    Expect(result == kova::kReinsertNoCard && script.ticks == 0, "no card at opening ends with 4 at once");
}

// ---- The procedure, with the person at the desk played by a poll of the
// dialog's window and state, and a hook on message boxes.

struct Desk {
    PlainReader* reader = nullptr;
    kova::CTransferDlg* dialog = nullptr;
    HWND window = nullptr;
    int step = 0;
    bool focusedOnEnable = false;
    // Message boxes seen: owner, text, caption.
    std::vector<std::pair<HWND, std::wstring>> boxes;
    std::wstring caption;
};
Desk g_desk;
HHOOK g_cbt = nullptr;

LRESULT CALLBACK AtTheMessageBox(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wParam);
        wchar_t cls[32] = {};
        GetClassNameW(box, cls, 32);
        if (lstrcmpW(cls, L"#32770") == 0 && GetDlgItem(box, 0xFFFF)) {
            g_desk.boxes.emplace_back(GetWindow(box, GW_OWNER), ItemText(box, 0xFFFF));
            g_desk.caption = WindowText(box);
            g_desk.reader->Insert();  // the user puts the card in, then OK
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(g_cbt, code, wParam, lParam);
}

// Every 50 ms while the dialog is open: wait for the first tick, pull; once
// the dialog saw the card out, put it back; once OK is enabled, click it.
void CALLBACK Person(HWND window, UINT, UINT_PTR, DWORD) {
    Desk& d = g_desk;
    switch (d.step) {
        case 0:
            if (ItemText(window, 213) != L"44") return;
            d.reader->Pull();
            break;
        case 1:
            if (d.dialog->HistoryIndex != 1) return;
            d.reader->Insert();
            break;
        case 2:
            if (!OkEnabled(window)) return;
            d.focusedOnEnable = GetFocus() == GetDlgItem(window, IDOK);
            PostMessageW(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
            break;
        default: return;
    }
    ++d.step;
}

void ProcedureWithTheWin32View() {
    PlainReader reader;
    kova::win::Win32DialogLayer view;
    kova::ProcessState process;
    kova::CardEngine engine(reader.layer, view, process);
    engine.ReaderType = 1;
    engine.ConnectDriver();
    engine.PutReaderName(kova::Text::Ascii(kova::wine::kPlainReaderName));
    const bool ready = engine.ConnectCard() == 0 && engine.ReadBasicData() == 0;
    Expect(ready, "procedure: card connected and read");

    kova::CTransferDlg dialog(reader.layer);
    kova::wine::FillReinsertSample(dialog, reader);
    g_desk = Desk{&reader, &dialog};
    view.SetOpenedHook([](HWND window) {
        g_desk.window = window;
        SetTimer(window, 0x7E57, 50, &Person);
    });
    reader.Pull();  // the first dialog finds no card
    g_cbt = SetWindowsHookExW(WH_CBT, &AtTheMessageBox, nullptr, GetCurrentThreadId());
    const std::string text = "2511005012345678901220261218";
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : text) hex += {kDigits[c >> 4], kDigits[c & 15]};
    const std::int32_t result =
        kova::RunReinsertProcedure(engine, kova::Text::Ascii("1234"), dialog, kova::card::TacCommand(0x1C, hex));
    UnhookWindowsHookEx(g_cbt);

    Expect(g_desk.boxes.size() == 1 && g_desk.boxes[0].first == nullptr &&
               g_desk.boxes[0].second == WideOfUtf8("卡已被拔出..請確認再試!") && g_desk.caption == WideOfUtf8("訊息"),
           "no card at the first opening: the ownerless message box, in Big5");
    Expect(g_desk.step == 3 && g_desk.focusedOnEnable, "second pass: pulled, put back, OK focused and clicked");
    const auto answer = kova::card::LastResponse(engine);
    Expect(result == 0 && answer && answer->status == 0x9000 && answer->data.size() == 19 &&
               std::string(answer->data.begin() + 1, answer->data.begin() + 9) == "00000042",
           "procedure ends with 0, the card's TAC answer in the engine");
    const auto sent = reader.layer.SentApdus();
    Expect(!sent.empty() && sent.back().size() == 34 && sent.back()[1] == 0xE2 && sent.back()[4] == 0x1C,
           "the TAC command was the last command sent");
}

}  // namespace

int main() {
    static const kova::WinAnsiCodec codec;
    kova::SetAnsiCodec(&codec);
    Expect(GetACP() == 950, "the ANSI code page is 950 (run with LC_ALL=zh_TW.UTF-8)");
    TemplateAsLaidOut();
    StaticColours();
    CardOutAndBackEnablesOk();
    DisabledOkTakesNoCommand();
    NoCardAtOpening();
    ProcedureWithTheWin32View();
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}
