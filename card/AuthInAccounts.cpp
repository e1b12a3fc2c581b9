// ReadAuthInAcctNo: the eight authorized in-accounts of EF 1002, slot k from
// record k + 1.
#include <array>

#include "card/CardReading.h"
#include "card/wire/CardCommands.h"
#include "card/wire/RecordFields.h"
#include "engine/CardEngine.h"
#include "pcsc/CommandRun.h"

namespace kova {

std::int32_t CardEngine::ReadAuthInAcctNo() {
    using namespace card;
    // SELECT and the eight records: one run, read once it is over.
    static const auto kCommands = [] {
        CommandList<1 + kAuthInSlots> list;
        list.Add(SelectFile(kAuthInFile));
        for (int k = 0; k < kAuthInSlots; ++k) list.Add(ReadRecord(k + 1));
        return list;
    }();
    const RunAnswers run(*this, kCommands);
    const std::int32_t r = run.Result();

    // Written in place: a value that reads as before makes no new copy. A
    // slot without an account reads as zeros.
    std::int32_t count = 0;
    for (int k = 0; k < kAuthInSlots; ++k) {
        bool present = false;
        run.Use(1 + k, [&](auto data) {
            std::array<std::uint8_t, kAuthInAccountNoField.length> account;
            CopyField(data, kAuthInAccountNoField, account);
            if (!IsAccountPresent(account)) return;
            ReadCharactersAt(data, kAuthInBankNoField, AuthInBankNo[k]);
            ReadCharacters(account, AuthInAccountNo[k]);
            present = true;
            ++count;
        });
        if (!present) {
            AuthInBankNo[k].AssignAscii(kEmptyBankNo);
            AuthInAccountNo[k].AssignAscii(kEmptyAccountNo);
        }
    }
    if (r) return MapResult(r);
    AuthInCount = count;
    return MapResult(0);
}

}  // namespace kova
