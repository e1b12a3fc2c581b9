// The card connection: ConnectCard (connect, reset, take exclusively, select
// the FISC application), DisconnectCard, CheckCardChange.
#include <array>
#include <string_view>

#include "card/wire/CardCommands.h"
#include "engine/CardEngine.h"
#include "engine/ResultCodes.h"
#include "card/wire/RecordFields.h"
#include "layers/HexText.h"
#include "pcsc/Transmit.h"

namespace kova {
namespace {

constexpr std::uint32_t kResetPauseMs = 200;

}  // namespace

std::int32_t CardEngine::ConnectCard() {
    if (process_.ReaderName.Length() < 2) return MapResult(code::kReaderNameInvalid);
    const std::string reader = process_.ReaderName.Ansi();

    // A shared connection, then two power-down disconnects (disposition 2)
    // so the card starts fresh; none of these results matter (the second
    // disconnect finds the handle closed already).
    card_.Connect(process_.SCardContext, reader, scard::kShareShared, scard::kProtocolT0 | scard::kProtocolT1,
                  process_.CardHandle, ActiveProtocol);
    for (int i = 0; i < 2; ++i) {
        card_.Disconnect(process_.CardHandle, scard::kUnpowerCard);
        card_.Sleep(kResetPauseMs);
    }

    const std::int32_t result = card_.Connect(process_.SCardContext, reader, scard::kShareExclusive,
                                              scard::kProtocolT1, process_.CardHandle, ActiveProtocol);
    // No card in the reader is 5013 here (a row of ConnectCard's own).
    if (result != 0) return MapResultAt(MappingPlace::ConnectCard, result);
    return MapResult(card::Send(*this, card::SelectFiscApplication()));
}

std::int32_t CardEngine::DisconnectCard() {
    return MapResult(card_.Disconnect(process_.CardHandle, scard::kEjectCard));
}

std::int32_t CardEngine::CheckCardChange() {
    // READ BINARY of the card number, as ReadBasicData reads it.
    const std::int32_t result = MapResult(card::Send(*this, card::ReadBinary()));
    if (result != 0) return result;
    const std::optional<CardResponse> answer = card::LastResponse(*this);
    if (!answer || answer->data.empty()) {
        CardChange = false;
        return 0;
    }
    // Only the bytes the card sent count: a short answer reads as if it went
    // on with zero bytes, never with what an earlier answer left behind.
    std::array<std::uint8_t, card::kCardNumberField.length> number;
    card::CopyField(answer->data, card::kCardNumberField, number);
    char digitBuffer[2 * card::kCardNumberField.length];
    const std::string_view digits = ToHexText(number, digitBuffer);
    if (process_.CardNo.IsEmpty()) process_.CardNo.AssignAscii(digits);
    CardChange = digits != process_.CardNo.Ansi();
    return 0;
}

}  // namespace kova
