// Reading fields out of a record response. A response shorter than a field's
// layout reads as if it went on with zero bytes: nothing beyond the received
// bytes is looked at, an "n characters" field ends where the data end, and a
// hex field keeps its full width with "00" for the missing bytes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "card/wire/CardFiles.h"
#include "layers/Text.h"

namespace kova::card {

// The field's bytes, zero bytes standing in for what the data do not reach.
std::vector<std::uint8_t> FieldBytes(std::span<const std::uint8_t> data, FieldAt field);
// The same into `out` (its first field.length bytes; the rest of `out` zero).
void CopyField(std::span<const std::uint8_t> data, FieldAt field, std::span<std::uint8_t> out);

// "n characters": 8-bit text ending at the first zero byte, from the ANSI code
// page.
Text CharactersOf(std::span<const std::uint8_t> bytes);
Text CharactersAt(std::span<const std::uint8_t> data, FieldAt field);
// "As hex digits": two upper-case digits per byte; zero bytes give "00".
Text HexDigitsAt(std::span<const std::uint8_t> data, FieldAt field);

// The same three readings written into `out` (Text::AssignAnsi /
// AssignAscii): a field that reads as it did makes no heap copy (nor any
// other of up to kMaxHexBytes). And all of `bytes` as hex digits.
void ReadCharacters(std::span<const std::uint8_t> bytes, Text& out);
void ReadCharactersAt(std::span<const std::uint8_t> data, FieldAt field, Text& out);
void ReadHexDigitsAt(std::span<const std::uint8_t> data, FieldAt field, Text& out);
inline constexpr std::size_t kMaxHexBytes = 272;
void ReadHexDigits(std::span<const std::uint8_t> bytes, Text& out);

// An account field is absent when its 16 bytes are all spaces, all zero bytes
// or all '0' characters; any other byte, or a mixture of the three, makes it
// present.
bool IsAccountPresent(std::span<const std::uint8_t, 16> account);

}  // namespace kova::card
