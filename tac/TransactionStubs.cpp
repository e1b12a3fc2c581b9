// Not built yet: the TAC transactions and the keypad input.
#include "engine/CardEngine.h"
#include "engine/NotYetBuilt.h"

namespace kova {
std::int32_t CardEngine::DoLoginTAC() { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::DoInquiryTAC(const PinText&) { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::DoTransferTAC(const PinText&) { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::DoNBTransferTAC(const PinText&) { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::DoPayTaxTAC(const PinText&) { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::DoPayFeeTAC(const PinText&) { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::DoPayMoneyTAC(const PinText&) { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::DoApplyTAC(const PinText&) { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::DoInput() { return MapResult(kNotYetBuilt); }
}  // namespace kova
