// Card activation: the card's random number, and the three writing members
// (the PIN; the PIN and the card data; the card data, read back). Each
// writing member checks every value it will write before it sends anything,
// presents Key with EXTERNAL AUTHENTICATE, and then writes in a fixed order;
// the first command the card does not answer with 90 00 ends the call with
// its code, and what was written before stays written.
#include <algorithm>
#include <string_view>

#include "card/ActivationInputs.h"
#include "card/RequireOk.h"
#include "card/wire/CardCommands.h"
#include "engine/CardEngine.h"
#include "engine/ResultCodes.h"
#include "layers/HexText.h"
#include "pcsc/Transmit.h"

namespace kova {
namespace {

using namespace card;

constexpr std::size_t kRandomBytes = 8;
constexpr std::u16string_view kWriteCardData = u"Y";

// An activated card answers 66 02: nothing is authenticated, and that is
// reported, not taken for success.
std::int32_t Authenticate(CardEngine& engine, const SecretHex8& key) {
    return SendRequiringOk(engine, ExternalAuthenticate(key.Hex()));
}

// A locked PIN file (66 20 to its selection) is unblocked once, then
// selected again.
std::int32_t WritePinRecord(CardEngine& engine, const SecretHex8& pinBlock) {
    std::int32_t r = SendRequiringOk(engine, SelectFile(kPinFile));
    if (r == code::kFiscCardLocked) {
        if (const std::int32_t unblock = SendRequiringOk(engine, ResetRetryCounter())) return unblock;
        r = SendRequiringOk(engine, SelectFile(kPinFile));
    }
    if (r != 0) return r;
    return SendRequiringOk(engine, WritePin(std::string_view(pinBlock.Hex())));
}

std::int32_t WriteCardData(CardEngine& engine, const CardDataRecords& records) {
    if (const std::int32_t r = SendRequiringOk(engine, SelectFile(kBasicDataFile))) return r;
    for (std::size_t k = 0; k < records.accounts.size(); ++k)
        if (const std::int32_t r = SendRequiringOk(engine, WriteAccount(static_cast<int>(k), records.accounts[k])))
            return r;
    if (const std::int32_t r = SendRequiringOk(engine, SelectFile(kAuthInFile))) return r;
    for (std::size_t k = 0; k < records.inAccounts.size(); ++k)
        if (const std::int32_t r =
                SendRequiringOk(engine, WriteAuthInAccount(static_cast<int>(k), records.inAccounts[k])))
            return r;
    return 0;
}

}  // namespace

// RandomNo shows the data bytes the card answered (at most eight), never its
// status word.
std::int32_t CardEngine::DoActiveTAC() {
    if (const std::int32_t r = SendRequiringOk(*this, CardRandomNumber())) return r;
    const std::span<const std::uint8_t> data = ResponseData(*this);
    RandomNo = Text::Ascii(ToHexText(data.first(std::min(data.size(), kRandomBytes))));
    return 0;
}

std::int32_t CardEngine::SetPinActive() {
    const SecretHex8 key(Key);
    const SecretHex8 pinBlock(aPIN);
    if (!key.Valid() || !pinBlock.Valid()) return MapResult(code::kParaInputError);
    if (const std::int32_t r = Authenticate(*this, key)) return r;
    return WritePinRecord(*this, pinBlock);
}

std::int32_t CardEngine::SetCardActive() {
    const SecretHex8 key(Key);
    const SecretHex8 pinBlock(aPIN);
    if (!key.Valid() || !pinBlock.Valid()) return MapResult(code::kParaInputError);
    const bool withData = aSetData.WideText() == kWriteCardData;
    CardDataRecords records;
    if (withData && !MakeCardDataRecords(aAccountNo, aAuthInAccountNo, records))
        return MapResult(code::kParaInputError);

    if (const std::int32_t r = Authenticate(*this, key)) return r;
    if (const std::int32_t r = WritePinRecord(*this, pinBlock)) return r;
    return withData ? WriteCardData(*this, records) : 0;
}

// What the card now holds ends in the engine's card fields.
std::int32_t CardEngine::SetCardData() {
    const SecretHex8 key(Key);
    CardDataRecords records;
    if (!key.Valid() || !MakeCardDataRecords(aAccountNo, aAuthInAccountNo, records))
        return MapResult(code::kParaInputError);

    if (const std::int32_t r = Authenticate(*this, key)) return r;
    if (const std::int32_t r = WriteCardData(*this, records)) return r;
    if (const std::int32_t r = ReadBasicData()) return r;
    return ReadAuthInAcctNo();
}

}  // namespace kova
