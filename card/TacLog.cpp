// ReadTACLog: the card's last transactions, EF 1080 records 1 to 10, each
// whole as hex digits. Only for a verified card holder.
#include "card/wire/CardCommands.h"
#include "pcsc/Transmit.h"
#include "card/CardReading.h"
#include "card/wire/RecordFields.h"
#include "engine/CardEngine.h"
#include "engine/ResultCodes.h"

namespace kova {

std::int32_t CardEngine::ReadTACLog() {
    using namespace card;
    if (!process_.InquiryDone && !process_.PinVerified) return MapResult(code::kPinNotVerified);

    if (std::int32_t r = Send(*this, SelectFile(kTacLogFile))) return MapResult(r);
    for (int k = 0; k < kTacLogFile.records; ++k) {
        const std::int32_t r =
            ReadInto(*this, ReadRecord(k + 1), [&](auto data) { ReadHexDigits(data, TACLog[k]); });
        if (r) return MapResult(r);
    }
    return MapResult(0);
}

}  // namespace kova
