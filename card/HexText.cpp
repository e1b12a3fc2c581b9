#include "card/HexText.h"

namespace kova {

int HexDigitValue(char c) {
    const int v = static_cast<unsigned char>(c);
    return v <= '9' ? v - '0' : v - '7';
}

std::uint8_t TakeHexByte(const char*& text) {
    if (text == nullptr || *text == '\0') return 0;
    const int high = HexDigitValue(*text++);
    int low = 0;
    if (*text != '\0') low = HexDigitValue(*text++);
    return static_cast<std::uint8_t>(high * 16 + low);
}

std::string HexOf(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0x0F]);
    }
    return out;
}

}  // namespace kova
