// The rules the input setters apply to a text from the page. Lengths are
// bytes of the text's ANSI form (a Chinese character of code page 950 counts
// two); a null text counts as empty.
#pragma once

#include <cstddef>
#include <limits>

#include "layers/Text.h"

namespace kova {

inline constexpr std::size_t kInputLimit = 50;   // most inputs
inline constexpr std::size_t kIdNoLimit = 100;   // IdNo
inline constexpr std::size_t kAnyLength = std::numeric_limits<std::size_t>::max();  // FeeName, aAccountNo4
inline constexpr std::size_t kIdWidth = 16;      // ID
inline constexpr std::size_t kCTelNoWidth = 10;  // CTelNo
inline constexpr std::size_t kAmountDigits = 12; // whole units before the two hundredths

// The common rule: true when the text is at most `limit` bytes.
inline bool FitsLimit(const Text& text, std::size_t limit) { return text.AnsiLength() <= limit; }

// The text right-aligned in 12 positions filled with "0" (a longer text is
// kept whole), then "00".
Text AmountText(const Text& text);

// The first `width` bytes of the text, blank-filled to `width` bytes, read
// back with the code page. A two-byte character that would be cut in half is
// left out and its place blank-filled, so the stored text never ends in half
// a character.
Text BlankFilled(const Text& text, std::size_t width);

}  // namespace kova
