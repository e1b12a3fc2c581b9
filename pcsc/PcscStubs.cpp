// Not built yet: PC/SC session, readers, connection.
#include "engine/CardEngine.h"
#include "engine/NotYetBuilt.h"
#include "card/ApduText.h"
#include "card/HexText.h"

namespace kova {
std::int32_t CardEngine::ConnectDriver() { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::DisconnectDriver() { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::ListReadersName() { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::CheckCardInsert() { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::ConnectCard() { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::DisconnectCard() { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::CheckCardChange() { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::SetReaderType(const Text&) { return MapResult(kNotYetBuilt); }
void CardEngine::PutReaderName(const Text& name) { process_.ReaderName = name; }
void CardEngine::AdoptSharedSession() {}
// Until the PC/SC work lands: the exchange as the card operations rely on it.
std::int32_t CardEngine::Transmit(const char* cla, const char* ins, const char* p1, const char* p2, const char* lc,
                                  const char* data, const char* le) {
    RecvLength = kRecvLengthDefault;
    SendBuffer.fill(0);
    const std::uint32_t n = BuildCommandApdu(cla, ins, p1, p2, lc, data, le, SendBuffer);
    const SendHeader header{ActiveProtocol, 8};
    const std::int32_t r = card_.Transmit(process_.CardHandle, header, SendBuffer.data(), n, RecvBuffer.data(), RecvLength);
    if (r != 0) return r;
    if (RecvLength < 2) return scard::kCommError;
    const std::uint8_t sw1 = RecvBuffer[RecvLength - 2], sw2 = RecvBuffer[RecvLength - 1];
    const std::uint8_t sw[2] = {sw1, sw2};
    shSW12 = Text::Ascii(HexOf(sw));
    if (RecvBuffer[0] == 0x66 && RecvBuffer[1] == 0x02) return 0;
    return MapResult(sw1 * 256 + sw2);
}
}  // namespace kova
