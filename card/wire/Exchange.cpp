#include "card/wire/Exchange.h"

#include <algorithm>

#include "crypto/SecureWipe.h"

namespace kova {

std::optional<CardResponse> ResponseIn(std::span<const std::uint8_t> buffer, std::uint32_t length) {
    const std::size_t received = std::min<std::size_t>(length, buffer.size());
    if (received < 2) return std::nullopt;
    const auto status = static_cast<std::uint16_t>(buffer[received - 2] << 8 | buffer[received - 1]);
    return CardResponse{buffer.first(received - 2), status};
}

Exchanged ExchangeBytes(const CardChannel& channel, std::span<const std::uint8_t> command,
                        std::span<std::uint8_t> recv, std::uint32_t& received) {
    const auto offered = static_cast<std::uint32_t>(recv.size());
    received = offered;
    std::int32_t result = channel.card.Transmit(channel.handle, channel.header, command.data(),
                                                static_cast<std::uint32_t>(command.size()), recv.data(), received);

    if (result == 0 && received > offered) result = scard::kInsufficientBuffer;
    // An answer too short for a status word, or ending in 00 00, which no card
    // sends as one, is a broken exchange: 00 00 taken as the status would
    // read as success.
    if (result == 0 && (received < 2 || (recv[received - 2] == 0 && recv[received - 1] == 0)))
        result = scard::kCommDataLost;
    if (result != 0) {
        received = 0;
        return Exchanged{result, {}};
    }
    return Exchanged{0, *ResponseIn(recv, received)};
}

Exchanged ExchangeApdu(const CardChannel& channel, const ApduText& command, std::span<std::uint8_t> send,
                       std::span<std::uint8_t> recv, std::uint32_t& received) {
    // The command bytes go once sent, also when the card layer throws.
    struct Wiper {
        std::span<std::uint8_t> bytes;
        ~Wiper() { SecureWipe(bytes.data(), bytes.size()); }
    } wiper{send.first(BuildCommandApdu(command, send))};
    return ExchangeBytes(channel, wiper.bytes, recv, received);
}

}  // namespace kova
