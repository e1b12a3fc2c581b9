/*
 * Classifies and converts text one character at a time by explicit ASCII ranges, so the locale
 * plays no part. DigitValue is the base of the hex side: IsHexDigits accepts what it gives a
 * value, and ParseHex decodes only after that test. The Require functions throw MalformedInput
 * with the caller's name for the input, checking the length before the characters.
 */
#include "bank/BankText.h"

#include <algorithm>
#include <span>

#include "layers/HexText.h"

namespace kova::bank {
namespace {

// -1 marks a character that is no hex digit; 'B' and 'b' both give 11.
int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::optional<Bytes> ParseHex(std::string_view text) {
    // Both tests must precede the loop, which reads characters in pairs and would shift a -1 into
    // the byte.
    if (text.size() % 2 != 0 || !IsHexDigits(text)) return std::nullopt;
    Bytes bytes(text.size() / 2);
    // "4F" gives 4 << 4 | 15, which is 0x4F.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(DigitValue(text[2 * i]) << 4 | DigitValue(text[2 * i + 1]));
    return bytes;
}

std::string HexOf(std::string_view bytes) {
    return ToHexText(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// all_of holds for an empty range, so empty text passes here; a caller that needs at least one
// digit must test for that itself.
bool IsDecimalDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsHexDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return DigitValue(c) >= 0; });
}

bool IsPrintableAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

std::string UpperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

void RequireLength(std::string_view what, std::string_view text, std::size_t length) {
    if (text.size() != length)
        throw MalformedInput(std::string(what) + ": " + std::to_string(text.size()) + " characters; " +
                             std::to_string(length) + " expected");
}

void RequireDecimalDigits(std::string_view what, std::string_view text, std::size_t length) {
    RequireLength(what, text, length);
    if (!IsDecimalDigits(text)) throw MalformedInput(std::string(what) + ": not decimal digits");
}

void RequireHexDigits(std::string_view what, std::string_view text, std::size_t length) {
    RequireLength(what, text, length);
    if (!IsHexDigits(text)) throw MalformedInput(std::string(what) + ": not hex");
}

}  // namespace kova::bank
