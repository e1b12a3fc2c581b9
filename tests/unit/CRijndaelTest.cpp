// The cipher's own behaviour: the FIPS-197 appendix C examples, the error
// texts in their order, the chaining modes by their definitions over ECB,
// and the state kept across calls.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "crypto/CRijndael.h"
#include "tests/unit/AesVectorFiles.h"

namespace kova {
namespace {

using test::Bytes;
using test::Hex;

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

// ---- Errors: each text, and the order in which SetKey checks ----

struct ErrorCase {
    const char* name;
    std::function<void(CRijndael&)> call;
    const char* text;
};

const Bytes kKey = Sequence(32, 0x10, 7);
const Bytes kChain = Sequence(32, 0xA0, 3);
Bytes gBuffer(64);

void Key(CRijndael& aes, int keyLength, int blockSize) { aes.SetKey(kKey.data(), kChain.data(), keyLength, blockSize); }

const ErrorCase kErrors[] = {
    {"null key before a bad key length", [](CRijndael& a) { a.SetKey(nullptr, kChain.data(), 20, 20); }, "Empty key"},
    {"null key with good sizes", [](CRijndael& a) { a.SetKey(nullptr, kChain.data(), 16, 16); }, "Empty key"},
    {"key length 20", [](CRijndael& a) { Key(a, 20, 16); }, "Incorrect key length"},
    {"key length before block size", [](CRijndael& a) { Key(a, 20, 20); }, "Incorrect key length"},
    {"key length 0", [](CRijndael& a) { Key(a, 0, 16); }, "Incorrect key length"},
    {"key length -16", [](CRijndael& a) { Key(a, -16, 16); }, "Incorrect key length"},
    {"block size 20", [](CRijndael& a) { Key(a, 16, 20); }, "Incorrect block length"},
    {"block size 64", [](CRijndael& a) { Key(a, 32, 64); }, "Incorrect block length"},
    {"EncryptBlock unkeyed", [](CRijndael& a) { a.EncryptBlock(gBuffer.data(), gBuffer.data() + 32); }, "Object not Initialized"},
    {"DecryptBlock unkeyed", [](CRijndael& a) { a.DecryptBlock(gBuffer.data(), gBuffer.data() + 32); }, "Object not Initialized"},
    {"Encrypt unkeyed", [](CRijndael& a) { a.Encrypt(gBuffer.data(), gBuffer.data(), 16); }, "Object not Initialized"},
    {"Decrypt unkeyed", [](CRijndael& a) { a.Decrypt(gBuffer.data(), gBuffer.data(), 16); }, "Object not Initialized"},
    {"keyed flag before the size", [](CRijndael& a) { a.Encrypt(gBuffer.data(), gBuffer.data(), 24); }, "Object not Initialized"},
    {"refused key leaves it unkeyed", [](CRijndael& a) {
         try { Key(a, 20, 16); } catch (const std::runtime_error&) {}
         a.Encrypt(gBuffer.data(), gBuffer.data(), 16);
     }, "Object not Initialized"},
    {"Encrypt 24 bytes, 16-byte block", [](CRijndael& a) { Key(a, 16, 16); a.Encrypt(gBuffer.data(), gBuffer.data(), 24); }, "Data not multiple of Block Size"},
    {"Encrypt 0 bytes", [](CRijndael& a) { Key(a, 16, 16); a.Encrypt(gBuffer.data(), gBuffer.data(), 0, CRijndael::CBC); }, "Data not multiple of Block Size"},
    {"Decrypt 8 bytes", [](CRijndael& a) { Key(a, 16, 16); a.Decrypt(gBuffer.data(), gBuffer.data(), 8, CRijndael::CFB); }, "Data not multiple of Block Size"},
    {"Encrypt 16 bytes, 32-byte block", [](CRijndael& a) { Key(a, 16, 32); a.Encrypt(gBuffer.data(), gBuffer.data(), 16); }, "Data not multiple of Block Size"},
    {"Decrypt 48 bytes, 32-byte block", [](CRijndael& a) { Key(a, 24, 32); a.Decrypt(gBuffer.data(), gBuffer.data(), 48); }, "Data not multiple of Block Size"},
};

TEST(CRijndaelTest, ErrorsCarryTheirTextsInTheirOrder) {
    for (const auto& c : kErrors) {
        SCOPED_TRACE(c.name);
        CRijndael aes;
        try {
            c.call(aes);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
}

TEST(CRijndaelTest, RoundsFollowTheLargerOfKeyAndBlock) {
    const int expected[3][3] = {{10, 12, 14}, {12, 12, 14}, {14, 14, 14}};  // [key][block]
    for (int k = 0; k < 3; ++k)
        for (int b = 0; b < 3; ++b) {
            CRijndael aes;
            Key(aes, 16 + 8 * k, 16 + 8 * b);
            EXPECT_EQ(aes.Rounds(), expected[k][b]);
            EXPECT_EQ(aes.KeyLength(), 16 + 8 * k);
            EXPECT_EQ(aes.BlockSize(), 16 + 8 * b);
        }
}

// A refused SetKey changes nothing: the earlier key and the working chain
// stay in force.
TEST(CRijndaelTest, RefusedKeyKeepsTheEarlierKeyAndChain) {
    const Bytes plain = Sequence(32, 5, 11);
    CRijndael reference;
    Key(reference, 16, 16);
    Bytes expected(32);
    reference.Encrypt(plain.data(), expected.data(), 32, CRijndael::CBC);

    CRijndael aes;
    Key(aes, 16, 16);
    Bytes out(32);
    aes.Encrypt(plain.data(), out.data(), 16, CRijndael::CBC);
    const Bytes other = Sequence(32, 0x77);
    EXPECT_THROW(aes.SetKey(other.data(), other.data(), 16, 20), std::runtime_error);
    EXPECT_THROW(aes.SetKey(other.data(), other.data(), 12, 16), std::runtime_error);
    EXPECT_THROW(aes.SetKey(nullptr, other.data(), 16, 16), std::runtime_error);
    EXPECT_TRUE(aes.IsKeyed());
    EXPECT_EQ(aes.BlockSize(), 16);
    aes.Encrypt(plain.data() + 16, out.data() + 16, 16, CRijndael::CBC);
    EXPECT_EQ(out, expected);
}

// ---- The chaining modes by their definitions, for every block and key size ----

struct Size {
    int key, block;
};
const Size kSizes[] = {{16, 16}, {24, 16}, {32, 16}, {16, 24}, {24, 24}, {32, 24}, {16, 32}, {24, 32}, {32, 32}};

Bytes Block(const Bytes& b, std::size_t i, std::size_t size) {
    return Bytes(b.begin() + static_cast<long>(i * size), b.begin() + static_cast<long>((i + 1) * size));
}

Bytes Xor(Bytes a, const Bytes& b) {
    for (std::size_t i = 0; i < a.size(); ++i) a[i] ^= b[i];
    return a;
}

// The expected cipher text of `mode` built block by block from ECB calls of
// an independent instance: CBC C = E(P ^ chain), CFB C = E(chain) ^ P.
Bytes ByDefinition(const Size& s, const Bytes& plain, std::int32_t mode) {
    const auto bs = static_cast<std::size_t>(s.block);
    CRijndael ecb;
    Key(ecb, s.key, s.block);
    Bytes chain(kChain.begin(), kChain.begin() + s.block);
    Bytes result;
    for (std::size_t i = 0; i < plain.size() / bs; ++i) {
        const Bytes p = Block(plain, i, bs);
        Bytes c(bs);
        if (mode == CRijndael::CBC) {
            const Bytes x = Xor(p, chain);
            ecb.Encrypt(x.data(), c.data(), bs, CRijndael::ECB);
        } else {
            ecb.Encrypt(chain.data(), c.data(), bs, CRijndael::ECB);
            c = Xor(c, p);
        }
        chain = c;
        result.insert(result.end(), c.begin(), c.end());
    }
    return result;
}

TEST(CRijndaelTest, CbcAndCfbMatchTheirDefinitionOverEcb) {
    for (const auto& s : kSizes) {
        for (std::int32_t mode : {CRijndael::CBC, CRijndael::CFB}) {
            SCOPED_TRACE("key " + std::to_string(s.key) + " block " + std::to_string(s.block) + " mode " + std::to_string(mode));
            const auto bs = static_cast<std::size_t>(s.block);
            const Bytes plain = Sequence(5 * bs, 0x31, 13);
            const Bytes expected = ByDefinition(s, plain, mode);

            CRijndael aes;
            Key(aes, s.key, s.block);
            Bytes whole(plain.size());
            aes.Encrypt(plain.data(), whole.data(), plain.size(), mode);
            EXPECT_EQ(whole, expected);

            // The chain carries across calls: 2 + 3 blocks give the same.
            Key(aes, s.key, s.block);
            Bytes split(plain.size());
            aes.Encrypt(plain.data(), split.data(), 2 * bs, mode);
            aes.Encrypt(plain.data() + 2 * bs, split.data() + 2 * bs, 3 * bs, mode);
            EXPECT_EQ(split, expected);

            // SetKey restarts it: the first block again gives the first block.
            Key(aes, s.key, s.block);
            Bytes first(bs);
            aes.Encrypt(plain.data(), first.data(), bs, mode);
            EXPECT_EQ(first, Block(expected, 0, bs));

            // Decrypt of encrypt, in one call and block by block.
            Key(aes, s.key, s.block);
            Bytes back(plain.size());
            aes.Decrypt(expected.data(), back.data(), expected.size(), mode);
            EXPECT_EQ(back, plain);
            Key(aes, s.key, s.block);
            for (std::size_t i = 0; i < 5; ++i) aes.Decrypt(expected.data() + i * bs, back.data() + i * bs, bs, mode);
            EXPECT_EQ(back, plain);
        }
    }
}

TEST(CRijndaelTest, EcbIsBlockByBlockAndAnyOtherModeMeansEcb) {
    for (const auto& s : kSizes) {
        SCOPED_TRACE("key " + std::to_string(s.key) + " block " + std::to_string(s.block));
        const auto bs = static_cast<std::size_t>(s.block);
        const Bytes plain = Sequence(3 * bs, 0x42, 29);
        CRijndael aes;
        Key(aes, s.key, s.block);
        Bytes expected;
        for (std::size_t i = 0; i < 3; ++i) {
            Bytes c(bs);
            aes.EncryptBlock(plain.data() + i * bs, c.data());
            expected.insert(expected.end(), c.begin(), c.end());
        }
        for (std::int32_t mode : {0, 3, 7, -1}) {
            Bytes out(plain.size()), back(plain.size());
            aes.Encrypt(plain.data(), out.data(), plain.size(), mode);
            EXPECT_EQ(out, expected) << "mode " << mode;
            aes.Decrypt(out.data(), back.data(), out.size(), mode);
            EXPECT_EQ(back, plain) << "mode " << mode;
        }
    }
}

TEST(CRijndaelTest, BuffersMayBeEncryptedInPlace) {
    for (std::int32_t mode : {CRijndael::ECB, CRijndael::CBC, CRijndael::CFB}) {
        SCOPED_TRACE(mode);
        const Bytes plain = Sequence(96, 9, 5);
        CRijndael aes;
        Key(aes, 32, 32);
        Bytes apart(plain.size());
        aes.Encrypt(plain.data(), apart.data(), plain.size(), mode);
        Key(aes, 32, 32);
        Bytes inPlace = plain;
        aes.Encrypt(inPlace.data(), inPlace.data(), inPlace.size(), mode);
        EXPECT_EQ(inPlace, apart);
        Key(aes, 32, 32);
        aes.Decrypt(inPlace.data(), inPlace.data(), inPlace.size(), mode);
        EXPECT_EQ(inPlace, plain);
    }
}

// The AES instructions take eight blocks at a time where the mode allows:
// 19 blocks, split 11 + 8 over two calls, cross the lanes, the tail and the
// chain carried between calls, in place and apart, against the table path.
TEST(CRijndaelTest, AesInstructionsGiveTheTablePathsBytes) {
    if (!CRijndael::CpuHasAesInstructions()) GTEST_SKIP() << "this CPU has no AES instructions";
    struct Run {
        Bytes whole, split, back;
    };
    auto run = [](bool table, int keyLength, std::int32_t mode, const Bytes& plain) {
        CRijndael::ForceTablePath(table);
        Run r;
        CRijndael aes;
        Key(aes, keyLength, 16);
        r.whole.resize(plain.size());
        aes.Encrypt(plain.data(), r.whole.data(), plain.size(), mode);
        Key(aes, keyLength, 16);
        r.split = plain;
        aes.Encrypt(r.split.data(), r.split.data(), 11 * 16, mode);
        aes.Encrypt(r.split.data() + 11 * 16, r.split.data() + 11 * 16, 8 * 16, mode);
        Key(aes, keyLength, 16);
        r.back = r.whole;
        aes.Decrypt(r.back.data(), r.back.data(), 11 * 16, mode);
        aes.Decrypt(r.back.data() + 11 * 16, r.back.data() + 11 * 16, 8 * 16, mode);
        for (int i = 0; i < 19; ++i) {
            Bytes block(16);
            aes.DecryptBlock(r.whole.data() + 16 * i, block.data());
            r.back.insert(r.back.end(), block.begin(), block.end());
        }
        CRijndael::ForceTablePath(false);
        return r;
    };
    const Bytes plain = Sequence(19 * 16, 7, 13);
    for (int keyLength : {16, 24, 32}) {
        for (std::int32_t mode : {CRijndael::ECB, CRijndael::CBC, CRijndael::CFB}) {
            SCOPED_TRACE("key " + std::to_string(keyLength) + " mode " + std::to_string(mode));
            const Run table = run(true, keyLength, mode, plain);
            const Run hardware = run(false, keyLength, mode, plain);
            EXPECT_EQ(hardware.whole, table.whole);
            EXPECT_EQ(hardware.split, table.whole);
            EXPECT_EQ(table.split, table.whole);
            EXPECT_EQ(hardware.back, table.back);
            EXPECT_EQ(Bytes(hardware.back.begin(), hardware.back.begin() + 19 * 16), plain);
        }
    }
}

TEST(CRijndaelTest, AbsentChainIsAllZero) {
    const Bytes zero(32);
    const Bytes plain = Sequence(48, 3);
    CRijndael a, b;
    a.SetKey(kKey.data(), nullptr, 16, 24);
    b.SetKey(kKey.data(), zero.data(), 16, 24);
    Bytes outA(48), outB(48);
    a.Encrypt(plain.data(), outA.data(), 48, CRijndael::CBC);
    b.Encrypt(plain.data(), outB.data(), 48, CRijndael::CBC);
    EXPECT_EQ(outA, outB);
}

}  // namespace
}  // namespace kova
