// The card's PIN block, authentication answer and TAC, checked against the
// published AES vectors they are built on.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/unit/AesVectorFiles.h"
#include "tools/fisc-card/Apdu.h"
#include "tools/fisc-card/FiscCrypto.h"

namespace kova::fisc {
namespace {

CardKey KeyOf(const kova::test::Bytes& b) {
    CardKey k{};
    std::copy_n(b.begin(), k.size(), k.begin());
    return k;
}

TEST(FiscCrypto, PinBlockPutsTheDigitsOverSixteenF) {
    const struct {
        const char* pin;
        const char* block;
    } cases[] = {
        {"1234", "1234FFFFFFFFFFFF"},
        {"123456", "123456FFFFFFFFFF"},
        {"12345", "12345FFFFFFFFFFF"},
        {"1234567890123456", "1234567890123456"},
        {"12345678901234567", "1234567890123456"},
        {"", "FFFFFFFFFFFFFFFF"},
    };
    for (const auto& c : cases) EXPECT_EQ(ToHex(PinBlock(c.pin)), c.block) << c.pin;
}

// AES_K(R || 0^8) for every VarTxt vector whose plaintext ends in eight
// zero bytes.
TEST(FiscCrypto, AuthAnswerIsTheFirstHalfOfAesOverTheRandomNumberAndZeros) {
    int checked = 0;
    for (const auto& v : kova::test::ParseRsp(kova::test::AesVectorDir() / "ECBVarTxt128.rsp")) {
        if (!v.encrypt || !std::all_of(v.plain.begin() + 8, v.plain.end(), [](auto b) { return b == 0; })) continue;
        Block8 random{};
        std::copy_n(v.plain.begin(), 8, random.begin());
        EXPECT_EQ(ToHex(AuthAnswer(KeyOf(v.key), random)), ToHex(std::span(v.cipher).first(8))) << v.count;
        ++checked;
    }
    EXPECT_EQ(checked, 64);
}

// A CBC encryption with IV V of P1..Pn ends in the CBC-MAC (zero IV) of
// (P1 xor V), P2..Pn: the multi-block vectors check the chaining.
TEST(FiscCrypto, TacIsTheCbcMacOfSequenceNumberAndData) {
    int checked = 0;
    for (const auto& v : kova::test::ParseRsp(kova::test::AesVectorDir() / "CBCMMT128.rsp")) {
        if (!v.encrypt) continue;
        kova::test::Bytes message = v.plain;
        for (std::size_t i = 0; i < 16; ++i) message[i] ^= v.iv[i];
        const std::string sequence(message.begin(), message.begin() + 8);
        const Block8 tac = ComputeTac(KeyOf(v.key), sequence, std::span(message).subspan(8));
        EXPECT_EQ(ToHex(tac), ToHex(std::span(v.cipher).last(16).first(8))) << v.count;
        ++checked;
    }
    EXPECT_GT(checked, 0);

    // Data short of a whole block is filled with zero bytes.
    const CardKey key{1, 2, 3};
    const std::uint8_t text[] = {'2', '5', '0', '0', '2', '0'};
    const std::uint8_t filled[] = {'2', '5', '0', '0', '2', '0', 0, 0};
    EXPECT_EQ(ComputeTac(key, "00000001", text), ComputeTac(key, "00000001", filled));
    EXPECT_NE(ComputeTac(key, "00000001", text), ComputeTac(key, "00000002", text));
}

TEST(FiscCrypto, SequenceTextIsEightDigits) {
    EXPECT_EQ(SequenceText(42), "00000042");
    EXPECT_EQ(SequenceText(99999999), "99999999");
}

}  // namespace
}  // namespace kova::fisc
