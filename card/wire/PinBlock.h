// The PIN as the card takes it. A PIN's characters (the low byte of each wide
// character) are written over sixteen 'F' characters from the left and read
// as hex digits, two per byte: "1234" gives 12 34 FF FF FF FF FF FF. Both
// objects wipe themselves when they go.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "layers/Text.h"

namespace kova {

inline constexpr std::size_t kMaxPinCharacters = 16;

// Length of the PIN's 8-bit form in the ANSI code page, up to the first NUL
// (null counts as empty). The codec measures it without handing out an
// 8-bit copy.
std::size_t PinAnsiLength(std::u16string_view pin);
std::size_t PinAnsiLength(const Text& pin);

class PinCharacters {
public:
    PinCharacters() = default;
    // The first 16 characters of `pin` before any NUL, each as the low byte
    // of its wide character.
    explicit PinCharacters(std::u16string_view pin);
    explicit PinCharacters(const Text& pin);
    PinCharacters(const PinCharacters&) = default;
    PinCharacters& operator=(const PinCharacters&) = default;
    ~PinCharacters() { Wipe(); }

    std::size_t size() const { return size_; }
    char operator[](std::size_t i) const { return chars_[i]; }
    void Wipe();

private:
    std::array<char, kMaxPinCharacters> chars_{};
    std::size_t size_ = 0;
};

class PinBlock {
public:
    explicit PinBlock(const PinCharacters& pin);
    PinBlock(const PinBlock&) = default;
    PinBlock& operator=(const PinBlock&) = default;
    ~PinBlock() { Wipe(); }

    const std::array<std::uint8_t, 8>& Bytes() const { return bytes_; }
    // The 16 upper-case hex digits of the bytes.
    const char* Hex() const { return hex_.data(); }
    void Wipe();

private:
    std::array<std::uint8_t, 8> bytes_{};
    std::array<char, 17> hex_{};
};

}  // namespace kova
