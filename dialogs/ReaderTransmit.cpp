#include "dialogs/ReaderTransmit.h"

#include <algorithm>
#include <array>

#include "crypto/SecureWipe.h"
#include "engine/ResultCodes.h"

namespace kova {
namespace {

// As the engine's exchange: a reader that hands back fewer than two bytes (no
// status word) or more than offered gave no response.
constexpr std::int32_t kNoStatusWord = static_cast<std::int32_t>(0x8010002Fu);  // communication error with the card

}  // namespace

std::int32_t ReaderTransmit(const ReaderLink& link, const ApduText& command) {
    link.recvLength = kReaderReceiveLength;
    std::fill(link.recv.begin(), link.recv.end(), std::uint8_t{0});
    std::array<std::uint8_t, kMaxCommandApdu> send{};
    const std::uint32_t n = BuildCommandApdu(command, send);
    const SendHeader header{0, 8};
    const std::int32_t r = link.card.Transmit(link.handle, header, send.data(), n, link.recv.data(), link.recvLength);
    // The command may have carried a PIN block.
    SecureWipe(send.data(), send.size());
    if (r != 0) return r;
    if (link.recvLength > kReaderReceiveLength) return scard::kInsufficientBuffer;
    if (link.recvLength < 2) return kNoStatusWord;
    const std::int32_t sw = link.recv[link.recvLength - 2] * 256 + link.recv[link.recvLength - 1];
    if (sw == kStatusReaderTimeout && link.timeoutAsConfirmTimeout) return code::kConfirmTimeout;
    return sw;
}

}  // namespace kova
