// The reader dialogs' exchange: the one APDU exchange on the card handle with
// protocol 0 in the send header, into a receive buffer cleared first and
// offering 272 bytes of it. The answer is the PC/SC code when the exchange
// fails, otherwise the status word SW1 * 256 + SW2.
#pragma once

#include <cstdint>
#include <span>

#include "card/wire/ApduText.h"
#include "card/wire/Exchange.h"
#include "layers/CardLayer.h"

namespace kova {

inline constexpr std::size_t kReaderReceiveBufferSize = 1024;
inline constexpr std::uint32_t kReaderReceiveLength = 272;

struct ReaderLink {
    CardLayer& card;
    ScardHandle handle;
    std::span<std::uint8_t, kReaderReceiveBufferSize> recv;
    std::uint32_t& recvLength;
    // The transaction dialogs report the reader's time-out 69 F0 as 5037;
    // the PIN dialog passes it on unchanged.
    bool timeoutAsConfirmTimeout;
};

// A response without a whole status word answers 8010002F, one longer than
// offered 80100008, and leaves the received length 0.
std::int32_t ReaderTransmit(const ReaderLink& link, const ApduText& command);

// The rule of the PIN step before a TAC command: it passed when the reader
// answered 90 00 (or 0).
inline bool PinStepPassed(std::int32_t result) { return result == kStatusOk || result == 0; }

}  // namespace kova
