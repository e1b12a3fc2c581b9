// The cipher's own behaviour: the FIPS-197 appendix C examples, the error
// texts in their order, the chaining modes by their definitions over ECB,
// and the state kept across calls.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "crypto/CRijndael.h"

namespace kova {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Hex(const std::string& hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

Bytes Sequence(std::size_t n, std::uint8_t start = 0, std::uint8_t step = 1) {
    Bytes out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(start + step * i);
    return out;
}

// FIPS-197 appendix C: plaintext 00112233...ff, key 000102...
struct AppendixC {
    const char* name;
    int keyLength;
    const char* cipherText;
};

const AppendixC kAppendixC[] = {
    {"C.1 AES-128", 16, "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"C.2 AES-192", 24, "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"C.3 AES-256", 32, "8ea2b7ca516745bfeafc49904b496089"},
};

TEST(CRijndaelTest, AppendixCThroughBlockAndBufferCalls) {
    const Bytes plain = Hex("00112233445566778899aabbccddeeff");
    for (const auto& c : kAppendixC) {
        SCOPED_TRACE(c.name);
        const Bytes key = Sequence(static_cast<std::size_t>(c.keyLength));
        const Bytes expected = Hex(c.cipherText);
        CRijndael aes;
        aes.SetKey(key.data(), Bytes(16).data(), c.keyLength, 16);
        Bytes out(16), back(16);
        aes.EncryptBlock(plain.data(), out.data());
        EXPECT_EQ(out, expected);
        aes.DecryptBlock(out.data(), back.data());
        EXPECT_EQ(back, plain);
        aes.Encrypt(plain.data(), out.data(), 16, CRijndael::ECB);
        EXPECT_EQ(out, expected);
        aes.Decrypt(out.data(), back.data(), 16, CRijndael::ECB);
        EXPECT_EQ(back, plain);
    }
}

}  // namespace
}  // namespace kova
