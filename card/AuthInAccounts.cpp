// ReadAuthInAcctNo: the eight authorized in-accounts of EF 1002, slot k from
// record k + 1.
#include "card/wire/CardCommands.h"
#include "card/CardReading.h"
#include "card/wire/RecordFields.h"
#include "engine/CardEngine.h"

namespace kova {

std::int32_t CardEngine::ReadAuthInAcctNo() {
    using namespace card;
    for (auto& bank : AuthInBankNo) bank = Text::Ascii(kEmptyBankNo);
    for (auto& account : AuthInAccountNo) account = Text::Ascii(kEmptyAccountNo);

    if (std::int32_t r = Send(*this, SelectFile(kAuthInFile))) return MapResult(r);
    std::int32_t count = 0;
    for (int k = 0; k < kAuthInSlots; ++k) {
        const std::int32_t r = ReadInto(*this, ReadRecord(k + 1), [&](auto data) {
            const auto account = FieldBytes(data, kAuthInAccountNoField);
            if (!IsAccountPresent(std::span<const std::uint8_t, 16>(account.data(), 16))) return;
            AuthInBankNo[k] = CharactersAt(data, kAuthInBankNoField);
            AuthInAccountNo[k] = CharactersOf(account);
            ++count;
        });
        if (r) return MapResult(r);
    }
    AuthInCount = count;
    return MapResult(0);
}

}  // namespace kova
