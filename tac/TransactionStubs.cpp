// Not built yet: the TAC transactions and the keypad input.
#include "engine/CardEngine.h"
#include "engine/NotYetBuilt.h"

namespace kova {
std::int32_t CardEngine::DoLoginTAC() { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::DoInquiryTAC(const Text&) { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::DoTransferTAC(const Text&) { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::DoNBTransferTAC(const Text&) { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::DoPayTaxTAC(const Text&) { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::DoPayFeeTAC(const Text&) { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::DoPayMoneyTAC(const Text&) { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::DoApplyTAC(const Text&) { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::DoInput() { return MapResult(kNotYetBuilt); }
}  // namespace kova
