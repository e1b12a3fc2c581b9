#include "card/wire/Exchange.h"

#include <algorithm>

#include "crypto/SecureWipe.h"

namespace kova {

Exchanged ExchangeApdu(const CardChannel& channel, const ApduText& command, std::span<std::uint8_t> send,
                       std::span<std::uint8_t> recv, std::uint32_t& received) {
    std::fill(send.begin(), send.end(), std::uint8_t{0});
    const std::uint32_t length = BuildCommandApdu(command, send);
    const auto offered = static_cast<std::uint32_t>(recv.size());
    received = offered;
    std::int32_t result = channel.card.Transmit(channel.handle, channel.header, send.data(), length, recv.data(), received);
    SecureWipe(send.data(), send.size());

    if (result == 0 && received > offered) result = scard::kInsufficientBuffer;
    if (result == 0 && received < 2) result = scard::kCommDataLost;
    if (result != 0) {
        received = 0;
        return Exchanged{result, {}};
    }
    const auto status = static_cast<std::uint16_t>(recv[received - 2] << 8 | recv[received - 1]);
    return Exchanged{0, CardResponse{recv.first(received - 2), status}};
}

}  // namespace kova
