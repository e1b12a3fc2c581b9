// The Rijndael tables, computed at compile time from the definitions of
// FIPS-197: the S-box (multiplicative inverse in GF(2^8) modulo
// x^8 + x^4 + x^3 + x + 1 followed by the affine map), its inverse, the round
// constants, the four encryption tables (SubBytes + MixColumns of one byte in
// each row position), the four decryption tables (InvSubBytes +
// InvMixColumns) and the four InvMixColumns tables of the key schedule.
//
// Words are big-endian: row 0 of a column is the most significant byte.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace kova::rijndael {

using ByteTable = std::array<std::uint8_t, 256>;
using WordTable = std::array<std::uint32_t, 256>;

// Product in GF(2^8) with the AES reduction polynomial 0x11B.
constexpr std::uint8_t Multiply(std::uint8_t a, std::uint8_t b) {
    std::uint8_t product = 0;
    while (b != 0) {
        if (b & 1) product ^= a;
        a = static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0x00));
        b >>= 1;
    }
    return product;
}

constexpr std::uint8_t RotateLeft(std::uint8_t b, int n) { return std::rotl(b, n); }

constexpr std::uint32_t RotateRight(std::uint32_t w, int n) { return std::rotr(w, n); }

constexpr std::uint32_t Word(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    return (std::uint32_t{b0} << 24) | (std::uint32_t{b1} << 16) | (std::uint32_t{b2} << 8) | std::uint32_t{b3};
}

namespace detail {

constexpr ByteTable MakeSBox() {
    // Powers of the generator 3 give every non-zero element; the inverse of
    // 3^i is 3^(255-i).
    ByteTable power{};
    ByteTable log{};
    std::uint8_t x = 1;
    for (int i = 0; i < 255; ++i) {
        power[i] = x;
        log[x] = static_cast<std::uint8_t>(i);
        x = Multiply(x, 3);
    }
    ByteTable box{};
    for (int v = 0; v < 256; ++v) {
        const std::uint8_t inverse = v == 0 ? 0 : power[(255 - log[v]) % 255];
        box[v] = static_cast<std::uint8_t>(inverse ^ RotateLeft(inverse, 1) ^ RotateLeft(inverse, 2) ^
                                           RotateLeft(inverse, 3) ^ RotateLeft(inverse, 4) ^ 0x63);
    }
    return box;
}

constexpr ByteTable Identity() {
    ByteTable table{};
    for (int v = 0; v < 256; ++v) table[v] = static_cast<std::uint8_t>(v);
    return table;
}

inline constexpr ByteTable kIdentity = Identity();

constexpr ByteTable Invert(const ByteTable& box) {
    ByteTable inverse{};
    for (int v = 0; v < 256; ++v) inverse[box[v]] = static_cast<std::uint8_t>(v);
    return inverse;
}

// Table k holds, for every byte b, the column (c0 f(b), c1 f(b), c2 f(b),
// c3 f(b)) rotated right by k bytes: the contribution of a byte in row k.
constexpr WordTable MakeColumnTable(const ByteTable& substitute, std::array<std::uint8_t, 4> c, int k) {
    WordTable table{};
    for (int v = 0; v < 256; ++v) {
        const std::uint8_t b = substitute[v];
        table[v] = RotateRight(Word(Multiply(b, c[0]), Multiply(b, c[1]), Multiply(b, c[2]), Multiply(b, c[3])), 8 * k);
    }
    return table;
}

template <std::size_t N>
constexpr std::array<std::uint32_t, N> MakeRoundConstants() {
    std::array<std::uint32_t, N> rcon{};
    std::uint8_t x = 1;
    for (std::size_t i = 0; i < N; ++i) {
        rcon[i] = Word(x, 0, 0, 0);
        x = Multiply(x, 2);
    }
    return rcon;
}

inline constexpr std::array<std::uint8_t, 4> kMixColumn{2, 1, 1, 3};
inline constexpr std::array<std::uint8_t, 4> kInvMixColumn{0x0E, 0x09, 0x0D, 0x0B};

}  // namespace detail

inline constexpr ByteTable kSBox = detail::MakeSBox();
inline constexpr ByteTable kInvSBox = detail::Invert(kSBox);

// Encryption: Te[k][b] = MixColumns of S(b) standing in row k.
inline constexpr std::array<WordTable, 4> kTe{
    detail::MakeColumnTable(kSBox, detail::kMixColumn, 0), detail::MakeColumnTable(kSBox, detail::kMixColumn, 1),
    detail::MakeColumnTable(kSBox, detail::kMixColumn, 2), detail::MakeColumnTable(kSBox, detail::kMixColumn, 3)};

// Decryption: Td[k][b] = InvMixColumns of InvS(b) standing in row k.
inline constexpr std::array<WordTable, 4> kTd{detail::MakeColumnTable(kInvSBox, detail::kInvMixColumn, 0),
                                              detail::MakeColumnTable(kInvSBox, detail::kInvMixColumn, 1),
                                              detail::MakeColumnTable(kInvSBox, detail::kInvMixColumn, 2),
                                              detail::MakeColumnTable(kInvSBox, detail::kInvMixColumn, 3)};

// Key schedule of the equivalent inverse cipher: U[k][b] = InvMixColumns of b
// standing in row k.
inline constexpr std::array<WordTable, 4> kU{detail::MakeColumnTable(detail::kIdentity, detail::kInvMixColumn, 0),
                                             detail::MakeColumnTable(detail::kIdentity, detail::kInvMixColumn, 1),
                                             detail::MakeColumnTable(detail::kIdentity, detail::kInvMixColumn, 2),
                                             detail::MakeColumnTable(detail::kIdentity, detail::kInvMixColumn, 3)};

// Round constants x^(i) in the high byte, i = 0 ...: enough for the longest
// schedule, 120 words with a 4-word key (29 constants).
inline constexpr std::size_t kRoundConstantCount = 30;
inline constexpr std::array<std::uint32_t, kRoundConstantCount> kRoundConstants =
    detail::MakeRoundConstants<kRoundConstantCount>();

}  // namespace kova::rijndael
