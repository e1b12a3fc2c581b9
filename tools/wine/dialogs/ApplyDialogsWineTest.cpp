// The application's confirmation dialogs (templates 203 to 208) as real
// Win32 dialogs under Wine: every control of each template where the
// template table places it, with its kind, text, frame and colour, the font
// and size; the four second-generation dialogs with their own logic over
// the FISC card model behind the second-generation reader: keys and the
// close box, the timers leading to the PIN step and the TAC command, the
// results; and the re-insert pair (203, 204) with its own logic over the
// plain reader: its countdown and its card watch. Driven from inside through the view's opened hook. Prints one
// line per check and "N passed, N failed".
#include <windows.h>
// DialogSurface::MessageBox, not the Win32 macro of that name.
#undef MessageBox

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/ReaderDialogTemplates.h"
#include "layers/AnsiCodec.h"
#include "layers/Text.h"
#include "platform/win/WinAnsiCodec.h"
#include "platform/win/dialogs/Win32DialogLayer.h"
#include "tools/wine/dialogs/WineDialogChecks.h"
#include "tools/wine/dialogs/ApplyDialogSamples.h"

namespace {

using kova::fisc::ReaderAction;
using kova::wine::ApplyDialogSample;
using kova::wine::ApplySampleOf;

using namespace kova::wine::checks;

std::wstring ClassOf(HWND window) {
    wchar_t cls[32] = {};
    GetClassNameW(window, cls, 32);
    return cls;
}

std::string Tag(const ApplyDialogSample& sample) { return sample.name + ": "; }

// The text colour WM_CTLCOLORSTATIC sets for control `id`; a coloured static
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

struct RunOutcome {
    std::int32_t result;
    std::vector<std::vector<std::uint8_t>> commands;  // what reached the reader
    DWORD elapsedMs;
    std::uint8_t firstReceived;  // byte 0 of the caller's receive buffer
};
RunOutcome RunSample(const ApplyDialogSample& sample, std::vector<ReaderAction> user,
                     std::function<void(HWND)> inside) {
    if (!sample.OnTheReader()) {
        // The re-insert pair watches the plain reader and sends it nothing.
        kova::wine::PlainReader plain;
        auto dialog = kova::wine::MakeApplyReinsertDialog(sample, plain);
        kova::win::Win32DialogLayer layer;
        layer.SetOpenedHook(std::move(inside));
        const DWORD start = GetTickCount();
        const std::int32_t result = layer.RunModal(*dialog);
        return {result, plain.layer.SentApdus(), GetTickCount() - start, 0};
    }
    kova::wine::SampleReader reader;
    for (ReaderAction& a : user) reader.card->ReaderUser().Queue(std::move(a));
    auto dialog = kova::wine::MakeApplyDialog(sample, reader);
    kova::win::Win32DialogLayer layer;
    layer.SetOpenedHook(std::move(inside));
    const DWORD start = GetTickCount();
    const std::int32_t result = layer.RunModal(*dialog);
    return {result, reader.layer.SentApdus(), GetTickCount() - start, reader.recvBuffer[0]};
}

bool IsButton(kova::ControlKind kind) { return kind != kova::ControlKind::Static; }

void TemplatesAsPlaced() {
    for (const ApplyDialogSample& sample : kova::wine::ApplyDialogSamples()) {
        const kova::ReaderDialogTemplate& t = *kova::FindReaderDialogTemplate(sample.templateId);
        const std::string tag = Tag(sample);
        const RunOutcome run = RunSample(sample, {}, [&](HWND dialog) {
            RECT size{0, 0, t.width, t.height};
            MapDialogRect(dialog, &size);
            RECT client{};
            GetClientRect(dialog, &client);
            Expect(client.right == size.right && client.bottom == size.bottom,
                   tag + "client area is " + std::to_string(t.width) + " x " + std::to_string(t.height) +
                       " dialog units");
            LOGFONTW font{};
            GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof font, &font);
            HDC screen = GetDC(nullptr);
            const int pixels14 = -MulDiv(14, GetDeviceCaps(screen, LOGPIXELSY), 72);
            ReleaseDC(nullptr, screen);
            Expect(font.lfFaceName == WideOfUtf8("標楷體") && font.lfHeight == pixels14,
                   tag + "font is the 14-point regular script face");
            Expect(Children(dialog).size() == t.placed.size(), tag + "no controls beyond the table's");
            const std::map<int, std::string> fields = sample.Fields();
            for (const kova::PlacedControl& c : t.placed) {
                const std::string what = tag + "control " + std::to_string(c.id);
                HWND item = GetDlgItem(dialog, c.id);
                if (!item) {
                    Expect(false, what + " exists");
                    continue;
                }
                // The dialog manager converts place and size each on its own.
                RECT units{c.x, c.y, c.width, c.height};
                MapDialogRect(dialog, &units);
                const RECT expected{units.left, units.top, units.left + units.right, units.top + units.bottom};
                RECT shown{};
                GetWindowRect(item, &shown);
                MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&shown), 2);
                char place[160];
                std::snprintf(place, sizeof place, " at %d, %d, %d x %d (%ld, %ld, %ld, %ld pixels; expected %ld, %ld)",
                              c.x, c.y, c.width, c.height, shown.left, shown.top, shown.right, shown.bottom,
                              expected.right, expected.bottom);
                Expect(EqualRect(&shown, &expected) != 0, what + place);
                const LONG style = GetWindowLongW(item, GWL_STYLE);
                if (IsButton(c.kind)) {
                    const LONG type = style & BS_TYPEMASK;
                    Expect(ClassOf(item) == L"Button" &&
                               type == (c.kind == kova::ControlKind::DefaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                           what + (c.kind == kova::ControlKind::DefaultButton ? " is the default push button"
                                                                              : " is a push button"));
                } else {
                    Expect(ClassOf(item) == L"Static" && ((style & SS_SUNKEN) != 0) == c.sunken,
                           what + (c.sunken ? " is a sunken static" : " is a static"));
                }
                const auto set = fields.find(c.id);
                if (set == fields.end()) {
                    Expect(ItemText(dialog, c.id) == WideOfUtf8(c.text), what + " has its template text");
                } else {
                    Expect(ItemText(dialog, c.id) == WideOfAnsi(set->second), what + " shows the logic's text");
                }
            }
            Expect(WindowText(dialog) == WideOfAnsi(sample.title), tag + "title set by the logic, read as Big5");
            PostKey(dialog, VK_ESCAPE);
        });
        Expect(run.result == kova::kCommandCancel && run.commands.empty(),
               tag + "Escape ends with 2, nothing sent to the reader");
    }
}

void StaticColours() {
    for (const ApplyDialogSample& sample : kova::wine::ApplyDialogSamples()) {
        const kova::ReaderDialogTemplate& t = *kova::FindReaderDialogTemplate(sample.templateId);
        RunSample(sample, {}, [&](HWND dialog) {
            for (const kova::PlacedControl& c : t.placed) {
                if (IsButton(c.kind)) continue;
                const std::string what = Tag(sample) + "static " + std::to_string(c.id);
                const COLORREF shown = StaticTextColour(dialog, c.id);
                switch (c.colour) {
                    case kova::StaticColour::Red: Expect(shown == RGB(255, 0, 0), what + " is red"); break;
                    case kova::StaticColour::Blue: Expect(shown == RGB(0, 0, 255), what + " is blue"); break;
                    case kova::StaticColour::Default:
                        Expect(shown == GetSysColor(COLOR_WINDOWTEXT), what + " keeps the default colours");
                        break;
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
    for (int templateId : {205, 206, 207, 208}) {
        for (const Case& c : cases) {
            const RunOutcome run = RunSample(ApplySampleOf(templateId), {}, c.act);
            Expect(run.result == c.result && run.commands.empty(),
                   std::to_string(templateId) + ": " + c.what + ", no command sent");
        }
    }
}

// Two timer periods after opening, the reader's turn: the PIN step (typed
// on the reader on type 2, the page's PIN on type 3), then the TAC command;
// the dialog ends with the reader's last answer, 69 F0 as 5037.
void TimersLeadToTheReader() {
    const std::string pin = kova::wine::kSamplePin;
    struct Case {
        const char* what;
        int templateId;
        std::vector<ReaderAction> user;
        std::int32_t result;
        size_t commands;   // sent by the dialog
        bool tacAnswered;  // the TAC response (18 bytes after its count) is in the caller's buffer
    };
    const Case cases[] = {
        {"205 (152, type 3): VERIFY, then the TAC confirmed", 205, {ReaderAction::Confirm()}, 0x9000, 2, true},
        {"206 (151, type 3): VERIFY, then the TAC cancelled: 5037", 206, {ReaderAction::Cancel()}, 5037, 2, false},
        {"207 (251, type 2): PIN typed, then the TAC confirmed", 207,
         {ReaderAction::Confirm(pin), ReaderAction::Confirm()}, 0x9000, 2, true},
        {"207 (251, type 2): wrong PIN typed, no TAC command", 207, {ReaderAction::Confirm("9999")}, 0x6608, 1, false},
        {"208 (252, type 2): the reader times out at the PIN: 5037, no TAC", 208, {ReaderAction::Timeout()}, 5037, 1,
         false},
    };
    for (const Case& c : cases) {
        const RunOutcome run = RunSample(ApplySampleOf(c.templateId), c.user, nullptr);
        const bool tacSent = !run.commands.empty() && run.commands.back().size() > 1 && run.commands.back()[1] == 0xE2;
        const bool tacInBuffer = tacSent && run.firstReceived == 18;
        char what[200];
        std::snprintf(what, sizeof what, "%s (ends %ld after %lu ms, %zu commands)", c.what,
                      static_cast<long>(run.result), static_cast<unsigned long>(run.elapsedMs), run.commands.size());
        Expect(run.result == c.result && run.commands.size() == c.commands && run.elapsedMs >= 1900 &&
                   tacInBuffer == c.tacAnswered,
               what);
    }
}

// The re-insert pair with its own logic: OK disabled and the template's
// "45" at opening, the seconds left after the first timer message (44 on
// 203, 89 on 204), OK enabled and focused on the message that sees the card
// back, a click on it ends with 1.
void ReinsertPairCountsAndWatches() {
    struct Case {
        int templateId;
        const wchar_t* afterFirstTick;
    };
    const Case cases[] = {{203, L"44"}, {204, L"89"}};
    for (const Case& c : cases) {
        const ApplyDialogSample& sample = ApplySampleOf(c.templateId);
        const std::string tag = Tag(sample);
        kova::wine::PlainReader plain;
        auto dialog = kova::wine::MakeApplyReinsertDialog(sample, plain);
        kova::wine::TickScript script(*dialog);
        HWND window = nullptr;
        script.after[1] = [&] {
            Expect(ItemText(window, 213) == c.afterFirstTick && !IsWindowEnabled(GetDlgItem(window, IDOK)),
                   tag + "after the first timer message the countdown shows the seconds left, OK still disabled");
            plain.Pull();
        };
        script.after[2] = [&] {
            Expect(!IsWindowEnabled(GetDlgItem(window, IDOK)), tag + "the card seen out: OK still disabled");
            plain.Insert();
        };
        script.after[3] = [&] {
            Expect(IsWindowEnabled(GetDlgItem(window, IDOK)) && GetFocus() == GetDlgItem(window, IDOK),
                   tag + "the card seen back: OK enabled and focused");
            PostMessageW(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
        };
        kova::win::Win32DialogLayer layer;
        layer.SetOpenedHook([&](HWND hwnd) {
            window = hwnd;
            Expect(ItemText(hwnd, 213) == L"45" && !IsWindowEnabled(GetDlgItem(hwnd, IDOK)),
                   tag + "at opening the countdown shows the template's 45, OK disabled");
        });
        const std::int32_t result = layer.RunModal(script);
        Expect(result == kova::kReinsertOk && script.ticks == 3, tag + "OK clicked ends with 1 on the third message");
    }
}

}  // namespace

int main() {
    static const kova::WinAnsiCodec codec;
    kova::SetAnsiCodec(&codec);
    Expect(GetACP() == 950, "the ANSI code page is 950 (run with LC_ALL=zh_TW.UTF-8)");
    TemplatesAsPlaced();
    StaticColours();
    KeysAndCloseBox();
    TimersLeadToTheReader();
    ReinsertPairCountsAndWatches();
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}
