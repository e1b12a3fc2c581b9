// The bank side's reading of its inputs: strict hex, decimal digits,
// printable ASCII, and the refusal every malformed input ends in.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kova::bank {

using Bytes = std::vector<std::uint8_t>;

// An input the bank cannot work with (wrong length, not hex, a key of the
// wrong form...). Its text says which input and what is wrong.
class MalformedInput : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Hex digits in either case and nothing else, two per byte; nullopt for an
// odd count or any other character. The empty text gives no bytes.
std::optional<Bytes> ParseHex(std::string_view text);

// Upper-case hex of `text`'s bytes.
std::string HexOf(std::string_view bytes);

bool IsDecimalDigits(std::string_view text);
bool IsHexDigits(std::string_view text);
bool IsPrintableAscii(std::string_view text);

std::string UpperCase(std::string_view text);

// MalformedInput unless `text` has `length` characters ("WHAT: N characters;
// L expected"), and for the two others also unless they are all decimal
// digits ("WHAT: not decimal digits"), all hex digits ("WHAT: not hex").
void RequireLength(std::string_view what, std::string_view text, std::size_t length);
void RequireDecimalDigits(std::string_view what, std::string_view text, std::size_t length);
void RequireHexDigits(std::string_view what, std::string_view text, std::size_t length);

}  // namespace kova::bank
