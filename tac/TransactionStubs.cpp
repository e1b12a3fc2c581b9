// Not built yet: the keypad input.
#include "engine/CardEngine.h"
#include "engine/NotYetBuilt.h"

namespace kova {
std::int32_t CardEngine::DoInput() { return MapResult(kNotYetBuilt); }
}  // namespace kova
