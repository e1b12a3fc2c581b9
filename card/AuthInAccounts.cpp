// ReadAuthInAcctNo: the eight authorized in-accounts of EF 1002, slot k from
// record k + 1.
#include <array>

#include "card/wire/CardCommands.h"
#include "card/CardReading.h"
#include "card/wire/RecordFields.h"
#include "engine/CardEngine.h"

namespace kova {

std::int32_t CardEngine::ReadAuthInAcctNo() {
    using namespace card;
    // Written in place: a value that reads as before makes no new copy.
    for (auto& bank : AuthInBankNo) bank.AssignAscii(kEmptyBankNo);
    for (auto& account : AuthInAccountNo) account.AssignAscii(kEmptyAccountNo);

    if (std::int32_t r = Send(*this, SelectFile(kAuthInFile))) return MapResult(r);
    std::int32_t count = 0;
    for (int k = 0; k < kAuthInSlots; ++k) {
        const std::int32_t r = ReadInto(*this, ReadRecord(k + 1), [&](auto data) {
            std::array<std::uint8_t, kAuthInAccountNoField.length> account;
            CopyField(data, kAuthInAccountNoField, account);
            if (!IsAccountPresent(account)) return;
            ReadCharactersAt(data, kAuthInBankNoField, AuthInBankNo[k]);
            ReadCharacters(account, AuthInAccountNo[k]);
            ++count;
        });
        if (r) return MapResult(r);
    }
    AuthInCount = count;
    return MapResult(0);
}

}  // namespace kova
