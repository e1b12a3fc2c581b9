// The engine's cipher at construction and its text encryption.
#include "engine/EngineCipher.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "engine/CardEngine.h"
#include "kova_settings.h"

namespace kova {
namespace {

std::array<std::uint8_t, 16> SixteenBytes(const Text& text) {
    std::array<std::uint8_t, 16> bytes{};
    const std::string& ansi = text.Ansi();
    std::copy_n(ansi.begin(), std::min(ansi.size(), bytes.size()), bytes.begin());
    return bytes;
}

}  // namespace

void KeyCipherWithText(CRijndael& cipher, const Text& key, const Text& chain) {
    const auto keyBytes = SixteenBytes(key);
    const auto chainBytes = SixteenBytes(chain);
    // Present key, valid sizes: none of SetKey's refusals applies.
    cipher.SetKey(keyBytes.data(), chainBytes.data(), kEngineKeyBytes, kEngineBlockBytes);
}

void CardEngine::KeyCipherAtConstruction() {
    CipherKeyText = Text::Ascii("");
    KeyTable = Text::Ascii(settings::kKeyTable);
    ChainText = Text::Ascii(settings::kChainText);
    // The empty key text gives the all-zero key: keyed, but with no usable
    // key until a server token check keys it with the session key.
    KeyCipherWithText(Cipher, CipherKeyText, ChainText);
}

// The text's ANSI bytes, right-filled with "0" to a multiple of 16, ECB
// under the cipher's current key, as upper-case hex. Lengths are counted in
// bytes of the ANSI form (a Chinese character counts two). The empty (or
// null) text gives the empty text; a text over the work area, or a cipher
// that refuses, gives null: the caller reports kCipherFailed.
Text CardEngine::EncryptTextToHex(const Text& text) {
    const std::string& bytes = text.Ansi();
    if (bytes.empty()) return Text::Ascii("");
    if (bytes.size() > kTextWorkAreaBytes) return Text::Null();
    const std::size_t length = (bytes.size() + 15) / 16 * 16;

    std::array<std::uint8_t, kTextWorkAreaBytes> work;
    std::fill_n(work.begin(), length, static_cast<std::uint8_t>('0'));
    std::copy(bytes.begin(), bytes.end(), work.begin());
    try {
        Cipher.Encrypt(work.data(), work.data(), length, CRijndael::ECB);
    } catch (const std::runtime_error&) {
        return Text::Null();
    }

    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::u16string hex(2 * length, u'0');
    for (std::size_t i = 0; i < length; ++i) {
        hex[2 * i] = static_cast<char16_t>(kHexDigits[work[i] >> 4]);
        hex[2 * i + 1] = static_cast<char16_t>(kHexDigits[work[i] & 0x0F]);
    }
    return Text::Wide(std::move(hex));
}

}  // namespace kova
