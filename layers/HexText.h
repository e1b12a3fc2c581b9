// Hexadecimal text as the engine and the card commands carry it: two
// characters per byte, high digit first, upper case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kova {

// Byte `index` of `text`: characters 2*index and 2*index+1. A character c
// counts as c - '0' when c <= '9' and as c - '7' otherwise, so '0'..'9' and
// 'A'..'F' read right and anything else gives whatever that arithmetic gives.
// A byte whose first character lies at or past the end of the text is 00; a
// lone last digit is paired with the text's closing NUL, which counts as
// 0 - '0' like any character up to '9'.
std::uint8_t HexByteAt(std::string_view text, std::size_t index);

// Upper-case hexadecimal of `bytes`.
std::string ToHexText(std::span<const std::uint8_t> bytes);
// The same written into `out`, which holds two characters per byte at least
// (std::length_error otherwise): the digits, viewed in `out`.
std::string_view ToHexText(std::span<const std::uint8_t> bytes, std::span<char> out);

}  // namespace kova
