// put nono / put lulu: the key that deciphers the server token, picked from
// KeyTable by sixteen three-digit groups of the page's text.
#include <algorithm>
#include <array>
#include <string_view>

#include "engine/EngineCipher.h"
#include "engine/CardEngine.h"
#include "layers/DecimalText.h"

namespace kova {
namespace {

constexpr std::size_t kMixedLength = 48;  // 16 groups of three characters
constexpr std::size_t kHalf = kMixedLength / 2;
constexpr std::size_t kGroupLength = 3;

// The first 48 bytes of the text (zero bytes past its end) with the even
// positions of the two halves exchanged.
std::array<char, kMixedLength> Mix(const std::string& text) {
    std::array<char, kMixedLength> plain{};
    std::copy_n(text.begin(), std::min(text.size(), plain.size()), plain.begin());
    std::array<char, kMixedLength> mixed = plain;
    for (std::size_t i = 0; i < kHalf; i += 2) {
        mixed[i] = plain[i + kHalf];
        mixed[i + kHalf] = plain[i];
    }
    return mixed;
}

}  // namespace

// A text over 200 bytes is ignored. So is a text with a group that points
// outside KeyTable (a minus sign gives a negative index): the key stays as it
// was, as for any input a setter refuses. Nothing is reported.
void CardEngine::PutNono(const Text& v) {
    const std::string& text = v.Ansi();
    if (text.size() > kNonoTextLimit) return;

    const std::string& table = KeyTable.Ansi();
    const auto mixed = Mix(text);
    std::string key;
    for (std::size_t g = 0; g < kMixedLength; g += kGroupLength) {
        const std::int32_t index = ReadDecimal(std::string_view(mixed.data() + g, kGroupLength));
        if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return;
        key.push_back(table[static_cast<std::size_t>(index)]);
    }
    CipherKeyText = Text::FromAnsi(key);
}

}  // namespace kova
