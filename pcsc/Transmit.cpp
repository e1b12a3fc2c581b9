// The one APDU exchange. Commands come as hexadecimal texts field by field;
// the response stays in RecvBuffer, its status word in shSW12.
#include "pcsc/Transmit.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/CardEngine.h"
#include "layers/HexText.h"

namespace kova {
namespace {

// What the exchange answers when the reader hands back something that is no
// response: fewer than two bytes (no status word), or more bytes than the
// receive length offered. Both are returned unmapped, like any failed
// exchange, and leave shSW12 and ErrorText as they were.
constexpr std::int32_t kNoStatusWord = static_cast<std::int32_t>(0x8010002Fu);  // communication error with the card
constexpr std::int32_t kResponseTooLong = scard::kInsufficientBuffer;

std::string_view View(const char* text) { return text ? std::string_view(text) : std::string_view(); }

}  // namespace

std::int32_t CardEngine::Transmit(const char* cla, const char* ins, const char* p1, const char* p2, const char* lc,
                                  const char* data, const char* le) {
    RecvLength = kRecvLengthDefault;
    SendBuffer.fill(0);

    const std::uint8_t dataCount = lc ? HexByteAt(View(lc), 0) : 0;
    std::uint32_t length = 0;
    for (const char* field : {cla, ins, p1, p2}) SendBuffer[length++] = HexByteAt(View(field), 0);
    if (lc) {
        SendBuffer[length++] = dataCount;
        for (std::size_t i = 0; i < dataCount; ++i) SendBuffer[length++] = HexByteAt(View(data), i);
    }
    if (le) SendBuffer[length++] = HexByteAt(View(le), 0);

    const SendHeader header{ActiveProtocol, 8};
    const std::uint32_t offered = RecvLength;
    const std::int32_t result =
        card_.Transmit(process_.CardHandle, header, SendBuffer.data(), length, RecvBuffer.data(), RecvLength);
    if (result != 0) return result;
    if (RecvLength > offered) return kResponseTooLong;
    if (RecvLength < 2) return kNoStatusWord;

    const std::uint8_t sw1 = RecvBuffer[RecvLength - 2];
    const std::uint8_t sw2 = RecvBuffer[RecvLength - 1];
    const std::uint8_t sw[] = {sw1, sw2};
    shSW12 = Text::Ascii(ToHexText(sw));
    // The card's "66 02" in the first two bytes counts as success and leaves
    // ErrorText alone.
    if (RecvBuffer[0] == 0x66 && RecvBuffer[1] == 0x02) return 0;
    return MapResult(sw1 * 256 + sw2);
}

}  // namespace kova

namespace kova::card {

std::int32_t Send(CardEngine& engine, const ApduText& c) {
    return engine.Transmit(c.Cla(), c.Ins(), c.P1(), c.P2(), c.Lc(), c.Data(), c.Le());
}

std::span<const std::uint8_t> ResponseData(const CardEngine& engine) {
    const std::size_t received = std::min<std::size_t>(engine.RecvLength, engine.RecvBuffer.size());
    if (received < 2) return {};
    return std::span(engine.RecvBuffer.data(), received - 2);
}

std::optional<CardResponse> LastResponse(const CardEngine& engine) {
    const std::size_t received = std::min<std::size_t>(engine.RecvLength, engine.RecvBuffer.size());
    if (received < 2) return std::nullopt;
    const auto sw = static_cast<std::uint16_t>(engine.RecvBuffer[received - 2] << 8 | engine.RecvBuffer[received - 1]);
    return CardResponse{std::span(engine.RecvBuffer.data(), received - 2), sw};
}

}  // namespace kova::card
