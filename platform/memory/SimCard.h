// A card as the in-memory reader sees it: an object that answers command
// APDUs. The FISC card model plugs in here.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kova {

class SimCard {
public:
    virtual ~SimCard() = default;
    virtual std::vector<std::uint8_t> Atr() const { return {0x3B, 0x80, 0x80, 0x01, 0x01}; }
    // Power-up or reset of the card (a new connection resets it).
    virtual void Reset() {}
    // One command APDU in, the response (data + SW1 SW2) out.
    virtual std::vector<std::uint8_t> Exchange(std::span<const std::uint8_t> apdu) = 0;
};

}  // namespace kova
