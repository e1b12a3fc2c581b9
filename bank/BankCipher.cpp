/*
 * Both directions share Run, which keys a fresh cipher on each call, so no key or chaining state
 * passes from one call to the next.
 */
#include "bank/BankCipher.h"

#include "crypto/CRijndael.h"
#include "engine/EngineCipher.h"
#include "kova_settings.h"

namespace kova::bank {
namespace {

enum class Direction { Encipher, Decipher };

Bytes Run(std::string_view key16, const Bytes& data, Direction direction) {
    // Tested before any keying: 32 bytes go through as two blocks, 33 throw.
    if (data.size() % kBlockBytes != 0) throw MalformedInput("not whole 16-byte blocks");
    Bytes out(data.size());
    // Zero passes the test above, so empty data ends here without the cipher being keyed.
    if (data.empty()) return out;
    CRijndael cipher;
    KeyCipherWithText(cipher, Text::Ascii(key16), Text::Ascii(settings::kChainText));
    if (direction == Direction::Encipher)
        cipher.Encrypt(data.data(), out.data(), data.size(), CRijndael::ECB);
    else
        cipher.Decrypt(data.data(), out.data(), data.size(), CRijndael::ECB);
    return out;
}

}  // namespace

Bytes EncipherEcb(std::string_view key16, const Bytes& data) { return Run(key16, data, Direction::Encipher); }
Bytes DecipherEcb(std::string_view key16, const Bytes& data) { return Run(key16, data, Direction::Decipher); }

}  // namespace kova::bank
