// The abstract dialog layer. A dialog's behaviour (fields, countdowns, card
// watch, keypad sums, reader exchanges) is a DialogLogic: plain portable code
// that reacts to opening, timer messages and commands. A view (the Win32
// dialog, the terminal of the Linux host, the scripted user of the tests)
// only draws what the logic tells its DialogSurface and forwards the user's
// clicks and keys as commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kova {

enum class DialogClass {
    CTwoReaderShow,
    CTWOREADERSHOW1,
    CTwoReaderShowN,
    CTransferDlg,
    CTransferDlgNew,
    CInputDlg,
    CDoApplyTACDlg,
    CDoApplyTACDlg1,
    CDoApplyTACDlg151,
    CDoApplyTACDlg152,
    CDoApplyTACDlg251,
    CDoApplyTACDlg252,
};

const char* DialogClassName(DialogClass c);

// Command identifiers every dialog knows: Enter and Escape (or closing the
// window) arrive as these.
inline constexpr int kCommandOk = 1;
inline constexpr int kCommandCancel = 2;

// A key a dialog offers to a user at a keyboard-only view (the terminal of
// the Linux host): typing it is a click on `commandId`, nothing else; a digit
// key never types into a field. The Win32 view ignores the list: its user
// clicks the dialog's buttons, and the dialog manager sends Enter and Escape
// as OK and Cancel.
struct DialogKey {
    char key;           // the character typed; kKeyEnter and kKeyEscape for those keys
    int commandId;
    std::string label;  // what the key does, 8-bit in the ANSI code page
};
inline constexpr char kKeyEnter = '\r';
inline constexpr char kKeyEscape = '\x1b';

// Enter for OK (1) and Escape for Cancel (2): what every dialog offers.
std::vector<DialogKey> DefaultDialogKeys();
// The keys '0' to '9' as clicks on the commands commandOfZero + d.
std::vector<DialogKey> DigitKeys(int commandOfZero);

// RGB as 0x00BBGGRR, the Win32 COLORREF layout.
using Colour = std::uint32_t;
constexpr Colour Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<Colour>(r) | (static_cast<Colour>(g) << 8) | (static_cast<Colour>(b) << 16);
}

// How the view paints one static text.
struct StaticColours {
    Colour text;
    // Background: the button-face colour when true, else the dialog's.
    bool buttonFaceBackground;
};

// What a view offers to the logic while the dialog is open. Texts are 8-bit in
// the ANSI code page.
class DialogSurface {
public:
    virtual ~DialogSurface() = default;
    virtual void SetTitle(const std::string& text) = 0;
    virtual void SetItemText(int controlId, const std::string& text) = 0;
    virtual void ShowItem(int controlId, bool visible) = 0;
    virtual void EnableItem(int controlId, bool enabled) = 0;
    // Gives the keyboard focus to a control.
    virtual void SetFocus(int controlId) = 0;
    // Owner-drawn bitmap button: the bitmap resource it shows; a key image
    // brings its pushed and hot looks (dialogs/KeyBitmaps.h).
    virtual void SetButtonBitmap(int controlId, int bitmapId) = 0;
    virtual void StartTimer(int timerId, std::uint32_t periodMs) = 0;
    virtual void StopTimer(int timerId) = 0;
    // Ends the modal run with `result`; the view closes after the handler
    // that called it returns.
    virtual void End(std::int32_t result) = 0;
    // A modal message box owned by the dialog, OK button only.
    virtual void MessageBox(const std::string& text, const std::string& caption) = 0;
};

class DialogLogic {
public:
    virtual ~DialogLogic() = default;
    virtual DialogClass Class() const = 0;
    // The dialog template resource the view builds the window from.
    virtual int TemplateId() const = 0;
    virtual void OnOpen(DialogSurface& surface) = 0;
    virtual void OnTimer(int timerId, DialogSurface& surface) = 0;
    virtual void OnCommand(int commandId, DialogSurface& surface) = 0;
    // The colours of a static text, or nothing for the default colours.
    virtual std::optional<StaticColours> ColoursOf(int /*controlId*/) const { return std::nullopt; }
    // The keys a keyboard-only view offers; a dialog with more keys (a
    // keypad) adds its own to the default ones.
    virtual std::vector<DialogKey> Keys() const { return DefaultDialogKeys(); }
};

class DialogLayer {
public:
    virtual ~DialogLayer() = default;
    // Runs the dialog modally with the active window as parent and returns
    // the value it ended with.
    virtual std::int32_t RunModal(DialogLogic& dialog) = 0;
    // A message box without owner window, OK button only.
    virtual void MessageBox(const std::string& text, const std::string& caption) = 0;
};

}  // namespace kova
