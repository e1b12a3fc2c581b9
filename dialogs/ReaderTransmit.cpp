#include "dialogs/ReaderTransmit.h"

#include <algorithm>
#include <array>

#include "engine/ResultCodes.h"

namespace kova {

std::int32_t ReaderTransmit(const ReaderLink& link, const ApduText& command) {
    std::fill(link.recv.begin(), link.recv.end(), std::uint8_t{0});
    std::array<std::uint8_t, kMaxCommandApdu> send{};
    const CardChannel channel{link.card, link.handle, SendHeader{0, 8}};
    const Exchanged answer =
        ExchangeApdu(channel, command, send, std::span(link.recv).first(kReaderReceiveLength), link.recvLength);
    if (answer.result != 0) return answer.result;
    const std::int32_t sw = answer.response.status;
    if (sw == kStatusReaderTimeout && link.timeoutAsConfirmTimeout) return code::kConfirmTimeout;
    return sw;
}

}  // namespace kova
