// ReadBasicData: the issuing bank, the remark, the eight account slots and the
// card number from EF 1001.
#include <array>

#include "card/wire/CardCommands.h"
#include "card/CardReading.h"
#include "card/wire/RecordFields.h"
#include "engine/CardEngine.h"

namespace kova {

std::int32_t CardEngine::ReadBasicData() {
    using namespace card;
    // A slot that already reads empty keeps its text (no new copy per call).
    static const Text empty = Text::Ascii(kEmptyAccountNo);
    for (auto& slot : AccountNoSlot)
        if (!(slot == empty)) slot = empty;

    if (std::int32_t r = Send(*this, SelectFile(kBasicDataFile))) return MapResult(r);
    if (std::int32_t r = ReadInto(*this, ReadRecord(kIssuerBankRecord),
                                  [&](auto data) { IssuerBankNo = CharactersAt(data, kIssuerBankNoField); }))
        return MapResult(r);
    if (std::int32_t r = ReadInto(*this, ReadRecord(kCardRemarkRecord),
                                  [&](auto data) { CardRemark = HexDigitsAt(data, kCardRemarkField); }))
        return MapResult(r);

    std::int32_t count = 0;
    for (int k = 0; k < kAccountSlots; ++k) {
        const std::int32_t r = ReadInto(*this, ReadRecord(kFirstAccountRecord + k), [&](auto data) {
            std::array<std::uint8_t, kAccountNoField.length> account;
            CopyField(data, kAccountNoField, account);
            if (!IsAccountPresent(account)) return;
            AccountNoSlot[k] = CharactersOf(account);
            if (k == 0) MasterAccountNo = AccountNoSlot[0];
            ++count;
        });
        if (r) return MapResult(r);
    }

    if (std::int32_t r = ReadInto(*this, ReadBinary(),
                                  [&](auto data) { process_.CardNo = HexDigitsAt(data, kCardNumberField); }))
        return MapResult(r);
    AccountCount = count;
    return MapResult(0);
}

}  // namespace kova
