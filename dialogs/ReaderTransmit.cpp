#include "dialogs/ReaderTransmit.h"

#include <algorithm>
#include <array>

#include "crypto/SecureWipe.h"
#include "engine/ResultCodes.h"

namespace kova {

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
    const std::uint32_t received = std::min<std::uint32_t>(link.recvLength, kReaderReceiveBufferSize);
    if (received < 2) return scard::kCommError;
    const std::int32_t sw = link.recv[received - 2] * 256 + link.recv[received - 1];
    if (sw == kStatusReaderTimeout && link.timeoutAsConfirmTimeout) return code::kConfirmTimeout;
    return sw;
}

}  // namespace kova
