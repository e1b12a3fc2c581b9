// CTransferDlgNew (template 104): the re-insert confirmation of a transfer on
// a plain reader. It is CTransferDlg (countdown of 45, card watch, OK enabled
// once the card was seen out and back) with a keypad: the last three digits
// of the in-account (row value 2) must be typed again on the dialog's own
// digit keys before OK is accepted. Ends with 1 (OK, three right digits),
// 2 (Cancel), 3 (time limit), 4 (no card when it opened) or 5 (OK, but the
// final check of the entry failed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/KeypadEntry.h"
#include "dialogs/TransferDlg.h"

namespace kova {

inline constexpr std::int32_t kTransferEntryRefused = 5;

class CTransferDlgNew final : public CTransferDlg {
public:
    static constexpr int kEntryControl = 216;
    static constexpr int kClearControl = 215;
    static constexpr int kFirstDigitControl = 217;  // 217 + d for the digit d
    // The entry's 12 bytes: 11 digits and the terminator.
    static constexpr std::size_t kEntryDigits = 11;
    static constexpr std::size_t kCheckedDigits = 3;

    explicit CTransferDlgNew(CardLayer& card) : CTransferDlg(card) {}

    DialogClass Class() const override { return DialogClass::CTransferDlgNew; }
    int TemplateId() const override { return 104; }
    void OnOpen(DialogSurface& surface) override;
    void OnCommand(int commandId, DialogSurface& surface) override;
    std::optional<StaticColours> ColoursOf(int controlId) const override;
    // Enter, Escape, the digits '0' to '9' and 'c' for the clear key.
    std::vector<DialogKey> Keys() const override;

    // The digits typed so far, their running sum, and whether three right
    // digits locked the entry (the keys are then ignored).
    KeypadEntry<kEntryDigits> Entry;
    bool EntryLocked = false;

private:
    void Digit(int digit, DialogSurface& surface);
    void CheckThreeDigits(DialogSurface& surface);
    void ClearEntry(DialogSurface& surface);
    void Ok(DialogSurface& surface);
    // The in-account's last three characters (fewer when its text is
    // shorter: the missing ones never match).
    std::string Expected() const;
};

}  // namespace kova
