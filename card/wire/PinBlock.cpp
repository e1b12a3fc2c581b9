#include "card/wire/PinBlock.h"

#include <algorithm>
#include <string>

#include "layers/HexText.h"
#include "crypto/SecureWipe.h"
#include "layers/AnsiCodec.h"

namespace kova {
namespace {

std::u16string_view BeforeNul(std::u16string_view w) { return w.substr(0, w.find(u'\0')); }

}  // namespace

std::size_t PinAnsiLength(std::u16string_view pin) {
    const std::u16string_view wide = BeforeNul(pin);
    // ASCII is one byte in every ANSI code page: a PIN of digits never goes
    // through the codec at all.
    if (std::all_of(wide.begin(), wide.end(), [](char16_t c) { return c < 0x80; })) return wide.size();
    return Ansi().AnsiLength(wide);
}

std::size_t PinAnsiLength(const Text& pin) { return PinAnsiLength(pin.WideText()); }

PinCharacters::PinCharacters(const Text& pin) : PinCharacters(std::u16string_view(pin.WideText())) {}

PinCharacters::PinCharacters(std::u16string_view pin) {
    for (char16_t c : BeforeNul(pin)) {
        if (size_ == chars_.size()) break;
        chars_[size_++] = static_cast<char>(c & 0xFF);
    }
}

void PinCharacters::Wipe() {
    SecureWipe(chars_.data(), chars_.size());
    size_ = 0;
}

PinBlock::PinBlock(const PinCharacters& pin) {
    // The characters go through the exchange's hex reading, so any character
    // gives the byte that reading gives; the block itself is then clean hex.
    std::array<char, 16> digits;
    digits.fill('F');
    for (std::size_t i = 0; i < pin.size(); ++i) digits[i] = pin[i];
    for (std::size_t i = 0; i < bytes_.size(); ++i)
        bytes_[i] = HexByteAt(std::string_view(digits.data(), digits.size()), i);
    SecureWipe(digits.data(), digits.size());
    // Written in place: a std::string of the digits would leave a copy behind.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        hex_[2 * i] = kDigits[bytes_[i] >> 4];
        hex_[2 * i + 1] = kDigits[bytes_[i] & 0x0F];
    }
    hex_[16] = '\0';
}

void PinBlock::Wipe() {
    SecureWipe(bytes_.data(), bytes_.size());
    SecureWipe(hex_.data(), hex_.size());
}

}  // namespace kova
