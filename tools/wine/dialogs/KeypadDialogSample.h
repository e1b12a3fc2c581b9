// CTransferDlgNew (104) with a transfer's sample rows over the plain reader,
// for the Wine programs of the keypad dialogs; and clicking a dialog's keys
// as a mouse does (BM_CLICK, handled before it returns).
#pragma once

#include <windows.h>
#undef MessageBox

#include <string>

#include "dialogs/TransferDlgNew.h"
#include "tools/wine/dialogs/ReinsertDialogSample.h"

namespace kova::wine {

// The in-account ends in 579.
void FillTransferNewSample(CTransferDlgNew& dialog, const PlainReader& reader);

// A click on each control of `ids` in turn; each handler (and any message
// box it shows) has run when it returns.
void ClickAll(HWND dialog, std::initializer_list<int> ids);

}  // namespace kova::wine
