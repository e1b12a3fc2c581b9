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
    // Every text is written in place: a value that reads as before makes no
    // new copy.
    for (auto& slot : AccountNoSlot) slot.AssignAscii(kEmptyAccountNo);

    if (std::int32_t r = Send(*this, SelectFile(kBasicDataFile))) return MapResult(r);
    if (std::int32_t r = ReadInto(*this, ReadRecord(kIssuerBankRecord),
                                  [&](auto data) { ReadCharactersAt(data, kIssuerBankNoField, IssuerBankNo); }))
        return MapResult(r);
    if (std::int32_t r = ReadInto(*this, ReadRecord(kCardRemarkRecord),
                                  [&](auto data) { ReadHexDigitsAt(data, kCardRemarkField, CardRemark); }))
        return MapResult(r);

    std::int32_t count = 0;
    for (int k = 0; k < kAccountSlots; ++k) {
        const std::int32_t r = ReadInto(*this, ReadRecord(kFirstAccountRecord + k), [&](auto data) {
            std::array<std::uint8_t, kAccountNoField.length> account;
            CopyField(data, kAccountNoField, account);
            if (!IsAccountPresent(account)) return;
            ReadCharacters(account, AccountNoSlot[k]);
            if (k == 0 && !(MasterAccountNo == AccountNoSlot[0])) MasterAccountNo = AccountNoSlot[0];
            ++count;
        });
        if (r) return MapResult(r);
    }

    if (std::int32_t r = ReadInto(*this, ReadBinary(),
                                  [&](auto data) { ReadHexDigitsAt(data, kCardNumberField, process_.CardNo); }))
        return MapResult(r);
    AccountCount = count;
    return MapResult(0);
}

}  // namespace kova
