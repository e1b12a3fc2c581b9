// The bank's side of the server token and of the enciphered outputs, for
// tests: a token is AES-128 ECB of its 16 bytes under the token key; the
// engine's outputs decipher under the session key.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "crypto/CRijndael.h"
#include "layers/HexText.h"

namespace kova::test {

inline CRijndael KeyedWith(const std::string& key16) {
    std::array<std::uint8_t, 16> key{}, chain{};
    for (std::size_t i = 0; i < key.size() && i < key16.size(); ++i) key[i] = static_cast<std::uint8_t>(key16[i]);
    CRijndael cipher;
    cipher.SetKey(key.data(), chain.data(), 16, 16);
    return cipher;
}

// 32 upper-case hex digits: the 16 bytes of `plain` enciphered under `key16`.
inline std::string MakeToken(const std::string& key16, const std::string& plain) {
    std::array<std::uint8_t, 16> in{}, out{};
    for (std::size_t i = 0; i < in.size() && i < plain.size(); ++i) in[i] = static_cast<std::uint8_t>(plain[i]);
    KeyedWith(key16).Encrypt(in.data(), out.data(), in.size(), CRijndael::ECB);
    return ToHexText(out);
}

// The text behind hex digits enciphered under `key16` (ECB), with the "0"
// characters that filled its last block.
inline std::string Decipher(const std::string& key16, const std::string& hex) {
    std::vector<std::uint8_t> in(hex.size() / 2), out(hex.size() / 2);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = HexByteAt(hex, i);
    if (in.empty() || in.size() % 16 != 0) return "<not whole blocks>";
    KeyedWith(key16).Decrypt(in.data(), out.data(), in.size(), CRijndael::ECB);
    return std::string(out.begin(), out.end());
}

}  // namespace kova::test
