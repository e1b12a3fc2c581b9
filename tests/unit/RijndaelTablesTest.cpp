// The cipher's tables against the definitions of FIPS-197, recomputed here a
// different way: products by polynomial long division, inverses by search,
// the affine map bit by bit as in its section 5.1.1.
#include <gtest/gtest.h>

#include <cstdint>

#include "crypto/RijndaelTables.h"

namespace kova {
namespace {

namespace r = rijndael;

// The tables are constant expressions.
static_assert(r::kSBox[0x53] == 0xED);
static_assert(r::kInvSBox[0xED] == 0x53);
static_assert(r::kTe[0][0x00] == 0xC66363A5u);

std::uint8_t Product(std::uint8_t a, std::uint8_t b) {
    // Carry-less product of degree up to 14, then reduction modulo
    // x^8 + x^4 + x^3 + x + 1.
    unsigned wide = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1u << i)) wide ^= unsigned{a} << i;
    for (int bit = 14; bit >= 8; --bit)
        if (wide & (1u << bit)) wide ^= 0x11Bu << (bit - 8);
    return static_cast<std::uint8_t>(wide);
}

std::uint8_t Inverse(std::uint8_t a) {
    if (a == 0) return 0;
    for (unsigned x = 1; x < 256; ++x)
        if (Product(a, static_cast<std::uint8_t>(x)) == 1) return static_cast<std::uint8_t>(x);
    return 0;
}

std::uint8_t Affine(std::uint8_t b) {
    std::uint8_t out = 0;
    for (int i = 0; i < 8; ++i) {
        const int bit = ((b >> i) ^ (b >> ((i + 4) % 8)) ^ (b >> ((i + 5) % 8)) ^ (b >> ((i + 6) % 8)) ^
                         (b >> ((i + 7) % 8)) ^ (0x63 >> i)) & 1;
        out = static_cast<std::uint8_t>(out | (bit << i));
    }
    return out;
}

std::uint32_t Column(std::uint8_t b, std::uint8_t c0, std::uint8_t c1, std::uint8_t c2, std::uint8_t c3, int row) {
    const std::uint32_t w = (std::uint32_t{Product(b, c0)} << 24) | (std::uint32_t{Product(b, c1)} << 16) |
                            (std::uint32_t{Product(b, c2)} << 8) | std::uint32_t{Product(b, c3)};
    return row == 0 ? w : (w >> (8 * row)) | (w << (32 - 8 * row));
}

TEST(RijndaelTablesTest, SBoxIsInverseThenAffineMap) {
    for (unsigned v = 0; v < 256; ++v) {
        const auto b = static_cast<std::uint8_t>(v);
        EXPECT_EQ(r::kSBox[v], Affine(Inverse(b))) << v;
        EXPECT_EQ(r::kInvSBox[r::kSBox[v]], v) << v;
    }
    // Values printed in FIPS-197 figures 7 and 14.
    EXPECT_EQ(r::kSBox[0x00], 0x63);
    EXPECT_EQ(r::kSBox[0x01], 0x7C);
    EXPECT_EQ(r::kSBox[0xFF], 0x16);
    EXPECT_EQ(r::kInvSBox[0x00], 0x52);
    EXPECT_EQ(r::kInvSBox[0xFF], 0x7D);
}

TEST(RijndaelTablesTest, RoundTablesAreSubstitutionThenMixColumns) {
    std::uint8_t box[256], inverseBox[256];
    for (unsigned v = 0; v < 256; ++v) {
        box[v] = Affine(Inverse(static_cast<std::uint8_t>(v)));
        inverseBox[box[v]] = static_cast<std::uint8_t>(v);
    }
    for (int row = 0; row < 4; ++row) {
        for (unsigned v = 0; v < 256; ++v) {
            const auto b = static_cast<std::uint8_t>(v);
            EXPECT_EQ(r::kTe[row][v], Column(box[v], 2, 1, 1, 3, row)) << row << " " << v;
            EXPECT_EQ(r::kTd[row][v], Column(inverseBox[v], 0x0E, 0x09, 0x0D, 0x0B, row)) << row << " " << v;
            EXPECT_EQ(r::kU[row][v], Column(b, 0x0E, 0x09, 0x0D, 0x0B, row)) << row << " " << v;
        }
    }
}

TEST(RijndaelTablesTest, RoundConstantsArePowersOfX) {
    // FIPS-197 section 5.2 lists the first ten.
    const std::uint8_t listed[10] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1B, 0x36};
    std::uint8_t power = 1;
    for (std::size_t i = 0; i < r::kRoundConstantCount; ++i) {
        if (i < 10) {
            EXPECT_EQ(power, listed[i]);
        }
        EXPECT_EQ(r::kRoundConstants[i], std::uint32_t{power} << 24) << i;
        power = Product(power, 2);
    }
}

}  // namespace
}  // namespace kova
