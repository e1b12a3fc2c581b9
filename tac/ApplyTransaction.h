// DoApplyTAC: the application TAC as a plan for the one skeleton. The card
// signs PCode, ID, FdChkCode, ServerDateTime and CTelNo (52 bytes, Lc 34);
// ApplyType names the application in the dialog's title and, with the reader
// type and the reader's name, chooses the confirmation dialog.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "layers/DialogLayer.h"
#include "tac/Transaction.h"

namespace kova {

// The dialog that confirms an application, the labelled rows it shows (0:
// none, CTWOREADERSHOW1) and its own countdown in seconds (0: the reader
// keeps the time).
struct ApplyDialogChoice {
    DialogClass dialog;
    std::size_t rows;
    std::int32_t seconds;
};

// Reader type 3: CDoApplyTACDlg152 for ApplyType 1, else 151. Type 2: on a
// reader whose name begins with "Todos eCode Connectable II"
// CTWOREADERSHOW1, elsewhere CDoApplyTACDlg252 for ApplyType 1 and 2, else
// 251. Any other type, 0 and 1 included: CDoApplyTACDlg1 (90 s) for ApplyType
// 1 and 2, else CDoApplyTACDlg (45 s). `readerName` is the 8-bit form.
ApplyDialogChoice ChooseApplyDialog(std::int32_t readerType, std::int32_t applyType, std::string_view readerName);

// The dialogs' title (UTF-8): ApplyType 1 to 4 by name, anything else
// "晶片卡轉帳".
const char* ApplyTitle(std::int32_t applyType);

// The plan for the engine's ApplyType, reader type and reader name.
TransactionPlan ApplyPlan(CardEngine& engine);

}  // namespace kova
