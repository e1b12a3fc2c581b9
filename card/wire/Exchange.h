// The one APDU exchange under the engine's Transmit and the reader dialogs'
// ReaderTransmit: the command bytes built from its texts, sent on a card
// handle with a send header, the answer received into the caller's buffer
// and seen as data and status word. What the status word means is each
// caller's own business.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "card/wire/ApduText.h"
#include "card/wire/CardResponse.h"
#include "layers/CardLayer.h"

namespace kova {

// Status words the callers look at.
inline constexpr std::uint16_t kStatusOk = 0x9000;
inline constexpr std::uint16_t kStatusReaderTimeout = 0x69F0;
// The engine's exchange counts 66 02 as success and leaves ErrorText alone.
inline constexpr std::uint16_t kStatusCountedAsSuccess = 0x6602;

// Where a command goes.
struct CardChannel {
    CardLayer& card;
    ScardHandle handle;
    SendHeader header;
};

// 0 with the card's answer, or the PC/SC code of a failed exchange or of an
// answer that is no response (then `response` is empty).
struct Exchanged {
    std::int32_t result = 0;
    CardResponse response;
};

// The answer of `length` bytes in `buffer`: nothing when it holds no status
// word; never more than the buffer holds.
std::optional<CardResponse> ResponseIn(std::span<const std::uint8_t> buffer, std::uint32_t length);

// Sends command bytes already built. The card is offered all of `recv`;
// `received` holds recv's size during the call and the answer's length after
// it. An answer under two bytes (no status word) or ending in 00 00 is a
// broken exchange (8010002F), one longer than offered does not fit
// (80100008): both are refused like a failed exchange, and after any failure
// `received` is 0, so nothing reads what the card layer claimed.
Exchanged ExchangeBytes(const CardChannel& channel, std::span<const std::uint8_t> command,
                        std::span<std::uint8_t> recv, std::uint32_t& received);

// Builds `command` at the start of `send` (at least kMaxCommandApdu bytes),
// sends it and wipes the bytes it built (a command may carry a PIN block),
// also when the card layer throws; the rest of `send` is not touched. The
// exchange is that of ExchangeBytes.
Exchanged ExchangeApdu(const CardChannel& channel, const ApduText& command, std::span<std::uint8_t> send,
                       std::span<std::uint8_t> recv, std::uint32_t& received);

}  // namespace kova
