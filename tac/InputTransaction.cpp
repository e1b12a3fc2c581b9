// DoInput: a number typed with the mouse on the keypad of CInputDlg (201),
// handed to the page as Value and, enciphered under the session key, as
// ValueTAC. The keypad is offered only after the server token check has
// keyed the cipher with the session key the digits are enciphered under.
#include "dialogs/InputDlg.h"
#include "engine/CardEngine.h"
#include "engine/EngineCipher.h"
#include "engine/ResultCodes.h"
#include "tac/TacCore.h"

namespace kova {
namespace {

// The dialog's ends that refuse the digits; Value and ValueTAC stay.
struct RefusedEnd {
    std::int32_t end;
    std::int32_t code;
};
constexpr RefusedEnd kRefusedEnds[] = {
    {kInputCancel, code::kUserCancel},             // Cancel, Escape, the close box
    {kInputSumMismatch, code::kKeypadSumMismatch},  // the running sum disagrees with the digits
};

}  // namespace

std::int32_t CardEngine::DoInput() {
    if (std::int32_t r = CheckServerToken(*this)) return MapResult(r);

    CInputDlg dialog;
    const std::int32_t end = Dialogs().RunModal(dialog);
    for (const RefusedEnd& refused : kRefusedEnds)
        if (end == refused.end) return MapResult(refused.code);
    // A dialog that could not be shown took no digits: never a success that
    // would hand the page the previous call's Value as if just typed.
    if (end != kInputOk) return MapResult(scard::kInternalError);

    // Read before the dialog goes: its entry is wiped with it. No digit gives
    // "" for both.
    const Text digits = Text::Ascii(dialog.Digits());
    const Text enciphered = EncryptTextToHex(digits);
    if (enciphered.IsNull()) return MapResult(kCipherFailed);
    Value = digits;
    ValueTAC = enciphered;
    return MapResult(0);
}

}  // namespace kova
