// The Win32 dialog view of the dialog layer: a template of this client's
// resources driven by a logic of the test's own, under the virtual display.
#include <windows.h>

#include <stdexcept>

#include "platform/win/WinDialogLayer.h"
#include "tests/wine/client/Checks.h"

namespace kova::wine {
namespace {

constexpr int kProbeTemplate = 900;
constexpr int kProbeText = 1001;
constexpr int kProbeButton = 1002;
constexpr int kProbeHidden = 1003;
constexpr int kProbeBitmap = 950;
constexpr int kTimer = 7;

class ProbeLogic final : public DialogLogic {
public:
    int ticks = 0;
    std::string textSeen, titleSeen;
    bool hiddenSeen = false, disabledSeen = false;

    DialogClass Class() const override { return DialogClass::CInputDlg; }
    int TemplateId() const override { return kProbeTemplate; }
    void OnOpen(DialogSurface& s) override {
        s.SetTitle("kova probe");
        s.SetItemText(kProbeText, "hello view");
        s.SetButtonBitmap(kProbeButton, kProbeBitmap);
        s.ShowItem(kProbeHidden, false);
        s.EnableItem(kProbeButton, false);
        s.StartTimer(kTimer, 50);
    }
    void OnTimer(int id, DialogSurface& s) override {
        if (id != kTimer) return;
        if (++ticks == 1) {
            HWND dialog = FindWindowA(nullptr, "kova probe");
            char text[64] = {};
            GetDlgItemTextA(dialog, kProbeText, text, sizeof text);
            textSeen = text;
            GetWindowTextA(dialog, text, sizeof text);
            titleSeen = text;
            hiddenSeen = !IsWindowVisible(GetDlgItem(dialog, kProbeHidden));
            disabledSeen = !IsWindowEnabled(GetDlgItem(dialog, kProbeButton));
        } else {
            s.StopTimer(kTimer);
            s.End(42);
        }
    }
    void OnCommand(int id, DialogSurface& s) override {
        if (id == kCommandCancel) s.End(kCommandCancel);
    }
};

class ThrowingLogic final : public DialogLogic {
public:
    int template_ = kProbeTemplate;
    DialogClass Class() const override { return DialogClass::CInputDlg; }
    int TemplateId() const override { return template_; }
    void OnOpen(DialogSurface&) override { throw std::runtime_error("the logic fails"); }
    void OnTimer(int, DialogSurface&) override {}
    void OnCommand(int, DialogSurface&) override {}
};

}  // namespace

void DialogViewChecks(Checks& c) {
    WinDialogLayer layer;
    ProbeLogic probe;
    c.Expect(layer.RunModal(probe) == 42, "the dialog ends with the logic's value");
    c.Expect(probe.ticks == 2, "its timer ticks", std::to_string(probe.ticks));
    c.Expect(probe.titleSeen == "kova probe", "the title the logic set", probe.titleSeen);
    c.Expect(probe.textSeen == "hello view", "the text the logic set", probe.textSeen);
    c.Expect(probe.hiddenSeen && probe.disabledSeen, "items hidden and disabled by the logic");

    ThrowingLogic throwing;
    c.Expect(layer.RunModal(throwing) == kCommandCancel, "a logic that throws ends the dialog as cancelled");
    ThrowingLogic missing;
    missing.template_ = 12345;
    c.Expect(layer.RunModal(missing) == kCommandCancel, "a missing template ends as cancelled");
}

}  // namespace kova::wine
