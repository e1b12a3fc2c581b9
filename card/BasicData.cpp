// ReadBasicData: the issuing bank, the remark, the eight account slots and the
// card number from EF 1001.
#include <array>

#include "card/CardReading.h"
#include "card/wire/CardCommands.h"
#include "card/wire/RecordFields.h"
#include "engine/CardEngine.h"
#include "pcsc/CommandRun.h"

namespace kova {

std::int32_t CardEngine::ReadBasicData() {
    using namespace card;
    // SELECT, the issuer's and the remark's records, the eight account
    // records, the card number: sent as one run, read once it is over.
    constexpr std::size_t kFirstAccount = 3, kCardNumber = kFirstAccount + kAccountSlots;
    static const auto kCommands = [] {
        CommandList<kCardNumber + 1> list;
        list.Add(SelectFile(kBasicDataFile)).Add(ReadRecord(kIssuerBankRecord)).Add(ReadRecord(kCardRemarkRecord));
        for (int k = 0; k < kAccountSlots; ++k) list.Add(ReadRecord(kFirstAccountRecord + k));
        return list.Add(ReadBinary());
    }();
    const RunAnswers run(*this, kCommands);
    const std::int32_t r = run.Result();

    // Every text is written in place: a value that reads as before makes no
    // new copy. A slot without an account reads as sixteen zeros.
    run.Use(1, [&](auto data) { ReadCharactersAt(data, kIssuerBankNoField, IssuerBankNo); });
    run.Use(2, [&](auto data) { ReadHexDigitsAt(data, kCardRemarkField, CardRemark); });
    std::int32_t count = 0;
    for (int k = 0; k < kAccountSlots; ++k) {
        bool present = false;
        run.Use(kFirstAccount + k, [&](auto data) {
            std::array<std::uint8_t, kAccountNoField.length> account;
            CopyField(data, kAccountNoField, account);
            if (!IsAccountPresent(account)) return;
            ReadCharacters(account, AccountNoSlot[k]);
            if (k == 0 && !(MasterAccountNo == AccountNoSlot[0])) MasterAccountNo = AccountNoSlot[0];
            present = true;
            ++count;
        });
        if (!present) AccountNoSlot[k].AssignAscii(kEmptyAccountNo);
    }
    run.Use(kCardNumber, [&](auto data) { ReadHexDigitsAt(data, kCardNumberField, process_.CardNo); });
    if (r) return MapResult(r);
    AccountCount = count;
    return MapResult(0);
}

}  // namespace kova
