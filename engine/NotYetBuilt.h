// The answer of a member whose operation is not built yet.
#pragma once
#include "layers/CardLayer.h"

namespace kova {
inline constexpr std::int32_t kNotYetBuilt = static_cast<std::int32_t>(0x80100022u);  // unsupported feature
}
