// The engine's exchange of one command of the card's command set, and the
// data of the answer it left in RecvBuffer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "card/wire/ApduText.h"
#include "card/wire/CardResponse.h"

namespace kova {
class CardEngine;
}

namespace kova::card {

// The engine's exchange (Transmit) of one command.
std::int32_t Send(CardEngine& engine, const ApduText& command);

// What Send does with the status word of an answer: shSW12 shows it, and
// StatusResult is Send's result for it (0 for 90 00 and for 66 02, which
// leaves ErrorText as it was).
void NoteStatus(CardEngine& engine, std::uint16_t status);
std::int32_t StatusResult(CardEngine& engine, std::uint16_t status);

// The data bytes of the last response (RecvBuffer without its status word).
std::span<const std::uint8_t> ResponseData(const CardEngine& engine);

// The last response of the engine's exchange (or of a reader dialog that
// answered into the engine's buffer): nothing when it held no status word.
std::optional<CardResponse> LastResponse(const CardEngine& engine);

}  // namespace kova::card
