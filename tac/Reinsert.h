// The re-insert procedure of a transaction on a plain reader: eject, run the
// filled confirmation dialog, reconnect (one retry after 1000 ms), verify the
// PIN, re-read the card, refuse another card (5035) and send the TAC command
// through the engine's exchange. A dialog that found no card shows the
// message box and starts a new pass; the third such pass in a row ends the
// procedure with 5035, the card removed. The result is a mapped code; on 0 the
// card's TAC answer is the engine's last response.
#pragma once

#include <cstdint>

#include "card/wire/ApduText.h"
#include "dialogs/TransferDlg.h"
#include "engine/PinText.h"

namespace kova {
class CardEngine;

std::int32_t RunReinsertProcedure(CardEngine& engine, const PinText& pin, ReinsertDialog& dialog,
                                  const ApduText& tacCommand);

}  // namespace kova
