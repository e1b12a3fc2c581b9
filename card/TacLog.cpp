// ReadTACLog: the card's last transactions, EF 1080 records 1 to 10, each
// whole as hex digits. Only for a verified card holder.
#include "card/wire/CardCommands.h"
#include "card/wire/RecordFields.h"
#include "engine/CardEngine.h"
#include "engine/ResultCodes.h"
#include "pcsc/CommandRun.h"

namespace kova {

std::int32_t CardEngine::ReadTACLog() {
    using namespace card;
    if (!process_.InquiryDone && !process_.PinVerified) return MapResult(code::kPinNotVerified);

    // SELECT and the records: one run, read once it is over.
    static const auto kCommands = [] {
        CommandList<1 + kTacLogFile.records> list;
        list.Add(SelectFile(kTacLogFile));
        for (int k = 0; k < kTacLogFile.records; ++k) list.Add(ReadRecord(k + 1));
        return list;
    }();
    const RunAnswers run(*this, kCommands);
    const std::int32_t r = run.Result();
    for (int k = 0; k < kTacLogFile.records; ++k)
        run.Use(1 + k, [&](auto data) { ReadHexDigits(data, TACLog[k]); });
    return MapResult(r);
}

}  // namespace kova
