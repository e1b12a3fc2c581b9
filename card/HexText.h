// Hexadecimal text as the engine and the card exchange use it: upper-case,
// two digits per byte, high nibble first.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kova {

// The value a character counts for as a hex digit: c - '0' up to '9', else
// c - '7' ('A' to 'F' read right; other characters give what that gives).
int HexDigitValue(char c);

// Two characters from `text` as one byte, advancing `text`. Once the end of
// the text is reached every further byte is 00 and `text` stays at its end;
// a last lone digit gives its high nibble.
std::uint8_t TakeHexByte(const char*& text);

std::string HexOf(std::span<const std::uint8_t> bytes);

}  // namespace kova
