#include "layers/HexText.h"

#include <stdexcept>

namespace kova {
namespace {

int DigitValue(char c) {
    const int v = static_cast<signed char>(c);
    return v <= '9' ? v - '0' : v - '7';
}

}  // namespace

std::uint8_t HexByteAt(std::string_view text, std::size_t index) {
    const std::size_t first = 2 * index;
    if (first >= text.size()) return 0;
    const char low = first + 1 < text.size() ? text[first + 1] : '\0';
    return static_cast<std::uint8_t>(DigitValue(text[first]) * 16 + DigitValue(low));
}

std::string ToHexText(std::span<const std::uint8_t> bytes) {
    std::string out(bytes.size() * 2, '\0');
    ToHexText(bytes, out);
    return out;
}

std::string_view ToHexText(std::span<const std::uint8_t> bytes, std::span<char> out) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    if (out.size() < bytes.size() * 2) throw std::length_error("hex text buffer too small");
    std::size_t n = 0;
    for (std::uint8_t b : bytes) {
        out[n++] = kDigits[b >> 4];
        out[n++] = kDigits[b & 0x0F];
    }
    return {out.data(), n};
}

}  // namespace kova
