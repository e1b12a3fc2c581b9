// The terminal keys of the in-memory reader: a person walking a payment by
// hand pulls the card out of the first reader that holds one and puts it
// back, while a dialog counts down.
#pragma once

#include <vector>

#include "platform/linux/TerminalDialogLayer.h"
#include "platform/memory/InMemoryCardLayer.h"

namespace kova::host {

// 'p' pulls the card out, 'i' puts the same card back. No keys when no
// reader holds a card.
std::vector<TerminalKey> MemoryCardKeys(InMemoryCardLayer& layer);

}  // namespace kova::host
