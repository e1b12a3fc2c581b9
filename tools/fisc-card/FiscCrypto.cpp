#include "tools/fisc-card/FiscCrypto.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "crypto/CRijndael.h"

namespace kova::fisc {

namespace {
// The same digit arithmetic the engine's hex decoding uses, so that a PIN
// block made here matches the one the engine sends for any character.
std::uint8_t Nibble(char c) {
    return static_cast<std::uint8_t>((c <= '9' ? c - '0' : c - '7') & 0x0F);
}

CRijndael Keyed(const CardKey& key) {
    static constexpr std::uint8_t kZeroChain[16] = {};
    CRijndael cipher;
    cipher.SetKey(key.data(), kZeroChain, 16, 16);
    return cipher;
}
}  // namespace

Block8 PinBlock(std::string_view pin) {
    std::string digits(16, 'F');
    std::copy_n(pin.begin(), std::min<std::size_t>(pin.size(), 16), digits.begin());
    Block8 block{};
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(Nibble(digits[2 * i]) << 4 | Nibble(digits[2 * i + 1]));
    return block;
}

Block8 AuthAnswer(const CardKey& key, const Block8& random) {
    std::uint8_t in[16] = {};
    std::copy(random.begin(), random.end(), in);
    std::uint8_t out[16];
    Keyed(key).EncryptBlock(in, out);
    Block8 answer{};
    std::copy_n(out, answer.size(), answer.begin());
    return answer;
}

Block8 ComputeTac(const CardKey& key, std::string_view sequenceNumber, std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> message(sequenceNumber.begin(), sequenceNumber.end());
    message.insert(message.end(), data.begin(), data.end());
    message.resize((message.size() + 15) / 16 * 16, 0);

    CRijndael cipher = Keyed(key);
    std::uint8_t chain[16] = {};
    for (std::size_t at = 0; at < message.size(); at += 16) {
        std::uint8_t in[16];
        for (std::size_t i = 0; i < 16; ++i) in[i] = chain[i] ^ message[at + i];
        cipher.EncryptBlock(in, chain);
    }
    Block8 tac{};
    std::copy_n(chain, tac.size(), tac.begin());
    return tac;
}

std::string SequenceText(std::uint32_t sequence) {
    char text[16];
    std::snprintf(text, sizeof text, "%08u", static_cast<unsigned>(sequence % 100000000u));
    return text;
}

}  // namespace kova::fisc
