// CInputDlg (template 201): the keypad input of DoInput. Up to 20 digits
// typed with the mouse on ten digit keys and a clear key, shown unmasked in
// the disabled edit 201. No time limit. Ends with 1 (OK, the running sum
// agrees with the digits), 5 (OK, it does not) or 2 (Cancel, Escape, the
// close box). The digits stay in the dialog, wiped when it is destroyed:
// DoInput reads them (Digits) before the dialog goes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "dialogs/KeypadEntry.h"
#include "layers/DialogLayer.h"

namespace kova {

inline constexpr std::int32_t kInputOk = 1;
inline constexpr std::int32_t kInputCancel = 2;
inline constexpr std::int32_t kInputSumMismatch = 5;

class CInputDlg final : public DialogLogic {
public:
    static constexpr int kEditControl = 201;
    static constexpr int kFirstDigitControl = 202;  // 202 + d for the digit d
    static constexpr int kClearControl = 212;
    static constexpr std::size_t kMaxDigits = 20;

    DialogClass Class() const override { return DialogClass::CInputDlg; }
    int TemplateId() const override { return 201; }
    void OnOpen(DialogSurface& surface) override;
    void OnTimer(int, DialogSurface&) override {}
    void OnCommand(int commandId, DialogSurface& surface) override;
    // Enter, Escape, the digits '0' to '9' and 'c' for the clear key.
    std::vector<DialogKey> Keys() const override;

    // The digits entered, as DoInput takes them after OK (1).
    std::string_view Digits() const { return Entry.Digits(); }

    // The digits with their running sum.
    KeypadEntry<kMaxDigits> Entry;
};

}  // namespace kova
