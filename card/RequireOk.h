// A command whose only success is the card's 90 00. The engine's exchange
// counts a 66 02 status as success and leaves ErrorText alone; for a PIN
// verification or an activation step that would report as done what the card
// did not do, so here 66 02 (or any other status that is not 90 00) comes
// back as its own code with its text.
#pragma once

#include <cstdint>

#include "card/wire/ApduText.h"

namespace kova {
class CardEngine;
}

namespace kova::card {

// The mapped result of the exchange: 0 only for 90 00.
std::int32_t SendRequiringOk(CardEngine& engine, const ApduText& command);

}  // namespace kova::card
