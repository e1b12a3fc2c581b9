// A card's answer as the callers of an exchange read it: the data bytes and
// the status word SW1 SW2 that ended them.
#pragma once

#include <cstdint>
#include <span>

namespace kova {

struct CardResponse {
    std::span<const std::uint8_t> data;
    std::uint16_t status = 0;
};

}  // namespace kova
