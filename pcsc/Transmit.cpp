// The engine's APDU exchange. Commands come as hexadecimal texts field by
// field; the response stays in RecvBuffer, its status word in shSW12.
#include "pcsc/Transmit.h"

#include "card/wire/Exchange.h"
#include "engine/CardEngine.h"
#include "layers/HexText.h"

namespace kova {

std::int32_t CardEngine::Transmit(const char* cla, const char* ins, const char* p1, const char* p2, const char* lc,
                                  const char* data, const char* le) {
    return card::Send(*this, ApduText::FromTexts(cla, ins, p1, p2, lc, data, le));
}

}  // namespace kova

namespace kova::card {

// The command is built in SendBuffer, which holds nothing once sent; the card
// is offered the first 272 bytes of RecvBuffer. A failed exchange or a
// refused answer comes back unmapped and leaves shSW12 and ErrorText as they
// were, and RecvLength 0.
std::int32_t Send(CardEngine& engine, const ApduText& command) {
    const CardChannel channel{engine.Card(), engine.Process().CardHandle, SendHeader{engine.ActiveProtocol, 8}};
    const Exchanged answer = ExchangeApdu(channel, command, engine.SendBuffer,
                                          std::span(engine.RecvBuffer).first(kRecvLengthDefault), engine.RecvLength);
    if (answer.result != 0) return answer.result;
    NoteStatus(engine, answer.response.status);
    return StatusResult(engine, answer.response.status);
}

void NoteStatus(CardEngine& engine, std::uint16_t status) {
    const std::uint8_t bytes[] = {static_cast<std::uint8_t>(status >> 8), static_cast<std::uint8_t>(status)};
    char digits[4];
    engine.shSW12.AssignAscii(ToHexText(bytes, digits));
}

std::int32_t StatusResult(CardEngine& engine, std::uint16_t status) {
    // The card's status 66 02 counts as success and leaves ErrorText alone.
    // Only the status word counts: data that begin with 66 02 are data.
    if (status == kStatusCountedAsSuccess) return 0;
    return engine.MapResult(status);
}

std::optional<CardResponse> LastResponse(const CardEngine& engine) {
    return ResponseIn(engine.RecvBuffer, engine.RecvLength);
}

std::span<const std::uint8_t> ResponseData(const CardEngine& engine) {
    const std::optional<CardResponse> response = LastResponse(engine);
    return response ? response->data : std::span<const std::uint8_t>();
}

}  // namespace kova::card
