// The two transfers, plans for the skeleton of tac/Transaction.h: the same
// inputs, text, command, dialogs and outputs; the NB transfer does not ask
// whether AccountNo is one of the card's accounts.
#pragma once

#include <memory>

#include "tac/Transaction.h"

namespace kova {

const TransactionPlan& TransferPlan();    // DoTransferTAC
const TransactionPlan& NBTransferPlan();  // DoNBTransferTAC

// The plain reader's confirmation of both transfers, CTransferDlgNew (the
// three-digit entry of the in-account's end, template 104).
std::unique_ptr<ReinsertDialog> MakeTransferDlgNew(CardEngine& engine);

}  // namespace kova
