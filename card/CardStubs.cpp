// Not built yet: card data, PIN, activation.
#include "engine/CardEngine.h"
#include "engine/NotYetBuilt.h"

namespace kova {
std::int32_t CardEngine::DoActiveTAC() { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::SetCardActive() { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::SetPinActive() { return MapResult(kNotYetBuilt); }
std::int32_t CardEngine::SetCardData() { return MapResult(kNotYetBuilt); }
}  // namespace kova
