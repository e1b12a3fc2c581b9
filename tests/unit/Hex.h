// Hex that a test or a vector file writes, read with the card model's
// parser (blanks between bytes allowed, either case); text that is no hex
// throws.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/fisc-card/Apdu.h"

namespace kova::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Hex(std::string_view hex) {
    auto bytes = fisc::ParseHex(hex);
    if (!bytes) throw std::invalid_argument("no hex: " + std::string(hex));
    return std::move(*bytes);
}

}  // namespace kova::test
