#include "dialogs/InputDlg.h"

#include <string>

#include "dialogs/KeypadDialogTemplates.h"

namespace kova {

void CInputDlg::OnOpen(DialogSurface& surface) {
    surface.SetItemText(kEditControl, "");
    for (const KeypadKey& key : InputDlgTemplate().keys) surface.SetButtonBitmap(key.controlId, key.normal);
    Entry.Clear();
}

void CInputDlg::OnCommand(int commandId, DialogSurface& surface) {
    if (commandId >= kFirstDigitControl && commandId < kFirstDigitControl + 10) {
        // A 21st digit is ignored without a word.
        if (Entry.Add(commandId - kFirstDigitControl)) surface.SetItemText(kEditControl, std::string(Entry.Digits()));
        return;
    }
    if (commandId == kClearControl) {
        Entry.Clear();
        surface.SetItemText(kEditControl, "");
        return;
    }
    if (commandId == kCommandOk) surface.End(Entry.SumOfDigits() == Entry.Sum() ? kInputOk : kInputSumMismatch);
    if (commandId == kCommandCancel) surface.End(kInputCancel);
}

std::vector<DialogKey> CInputDlg::Keys() const {
    std::vector<DialogKey> keys = DefaultDialogKeys();
    for (const DialogKey& k : DigitKeys(kFirstDigitControl)) keys.push_back(k);
    keys.push_back({'c', kClearControl, "clear"});
    return keys;
}

}  // namespace kova
