#include "tac/InputText.h"

#include <string>

#include "layers/AnsiCodec.h"

namespace kova {
namespace {
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }
}  // namespace

Text AmountText(const Text& text) {
    const std::string& digits = text.Ansi();
    std::string formatted;
    if (digits.size() < kAmountDigits) formatted.assign(kAmountDigits - digits.size(), '0');
    formatted += digits;
    formatted += "00";
    return Text::FromAnsi(formatted);
}

Text BlankFilled(const Text& text, std::size_t width) {
    // Character by character, so that a cut falls between characters. The
    // 8-bit form ends at the first NUL, as Text::Ansi does.
    const std::u16string& wide = text.WideText();
    std::string bytes;
    for (std::size_t i = 0; i < wide.size() && wide[i] != u'\0';) {
        const std::size_t units = IsHighSurrogate(wide[i]) && i + 1 < wide.size() && IsLowSurrogate(wide[i + 1]) ? 2 : 1;
        const std::string one = Ansi().ToAnsi(std::u16string_view(wide).substr(i, units));
        if (bytes.size() + one.size() > width) break;
        bytes += one;
        i += units;
    }
    bytes.resize(width, ' ');
    return Text::FromAnsi(bytes);
}

}  // namespace kova
