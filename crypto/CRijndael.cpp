// Rijndael with the table form of the round (SubBytes + ShiftRows +
// MixColumns as four look-ups per column) and the equivalent inverse cipher.
// The 16-byte block has its own unrolled path (and the AES instructions of
// crypto/AesNiPath.cpp where the CPU has them); 24- and 32-byte blocks have
// one unrolled routine per width with Rijndael's row offsets.
#include "crypto/CRijndael.h"

#include <atomic>
#include <cstring>
#include <stdexcept>

#include "crypto/AesNiPath.h"
#include "crypto/RijndaelTables.h"

namespace kova {
namespace {

using rijndael::kInvSBox;
using rijndael::kSBox;
using rijndael::kTd;
using rijndael::kTe;
using rijndael::kU;

constexpr const char* kEmptyKey = "Empty key";
constexpr const char* kIncorrectKeyLength = "Incorrect key length";
constexpr const char* kIncorrectBlockLength = "Incorrect block length";
constexpr const char* kNotInitialized = "Object not Initialized";
constexpr const char* kNotMultiple = "Data not multiple of Block Size";

constexpr int kMaxBlockBytes = 32;

std::atomic<bool> forceTablePath{false};

bool Hardware(std::int32_t blockSize) {
    return blockSize == 16 && !forceTablePath.load(std::memory_order_relaxed) && aesni::Available();
}

bool IsValidSize(std::int32_t bytes) { return bytes == 16 || bytes == 24 || bytes == 32; }

std::uint32_t Load(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

void Store(std::uint32_t w, std::uint8_t* p) {
    p[0] = static_cast<std::uint8_t>(w >> 24);
    p[1] = static_cast<std::uint8_t>(w >> 16);
    p[2] = static_cast<std::uint8_t>(w >> 8);
    p[3] = static_cast<std::uint8_t>(w);
}

constexpr std::uint8_t B0(std::uint32_t w) { return static_cast<std::uint8_t>(w >> 24); }
constexpr std::uint8_t B1(std::uint32_t w) { return static_cast<std::uint8_t>(w >> 16); }
constexpr std::uint8_t B2(std::uint32_t w) { return static_cast<std::uint8_t>(w >> 8); }
constexpr std::uint8_t B3(std::uint32_t w) { return static_cast<std::uint8_t>(w); }

std::uint32_t SubWord(std::uint32_t w) { return rijndael::Word(kSBox[B0(w)], kSBox[B1(w)], kSBox[B2(w)], kSBox[B3(w)]); }

std::uint32_t InvMixColumn(std::uint32_t w) { return kU[0][B0(w)] ^ kU[1][B1(w)] ^ kU[2][B2(w)] ^ kU[3][B3(w)]; }

// ---- The unrolled 16-byte path ----

struct State4 {
    std::uint32_t s0, s1, s2, s3;
};

inline State4 EncryptRound(const State4& s, const std::uint32_t* rk) {
    return {kTe[0][B0(s.s0)] ^ kTe[1][B1(s.s1)] ^ kTe[2][B2(s.s2)] ^ kTe[3][B3(s.s3)] ^ rk[0],
            kTe[0][B0(s.s1)] ^ kTe[1][B1(s.s2)] ^ kTe[2][B2(s.s3)] ^ kTe[3][B3(s.s0)] ^ rk[1],
            kTe[0][B0(s.s2)] ^ kTe[1][B1(s.s3)] ^ kTe[2][B2(s.s0)] ^ kTe[3][B3(s.s1)] ^ rk[2],
            kTe[0][B0(s.s3)] ^ kTe[1][B1(s.s0)] ^ kTe[2][B2(s.s1)] ^ kTe[3][B3(s.s2)] ^ rk[3]};
}

inline std::uint32_t EncryptLastColumn(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                                       std::uint32_t rk) {
    return rijndael::Word(kSBox[B0(a)], kSBox[B1(b)], kSBox[B2(c)], kSBox[B3(d)]) ^ rk;
}

inline State4 DecryptRound(const State4& s, const std::uint32_t* rk) {
    return {kTd[0][B0(s.s0)] ^ kTd[1][B1(s.s3)] ^ kTd[2][B2(s.s2)] ^ kTd[3][B3(s.s1)] ^ rk[0],
            kTd[0][B0(s.s1)] ^ kTd[1][B1(s.s0)] ^ kTd[2][B2(s.s3)] ^ kTd[3][B3(s.s2)] ^ rk[1],
            kTd[0][B0(s.s2)] ^ kTd[1][B1(s.s1)] ^ kTd[2][B2(s.s0)] ^ kTd[3][B3(s.s3)] ^ rk[2],
            kTd[0][B0(s.s3)] ^ kTd[1][B1(s.s2)] ^ kTd[2][B2(s.s1)] ^ kTd[3][B3(s.s0)] ^ rk[3]};
}

inline std::uint32_t DecryptLastColumn(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                                       std::uint32_t rk) {
    return rijndael::Word(kInvSBox[B0(a)], kInvSBox[B1(b)], kInvSBox[B2(c)], kInvSBox[B3(d)]) ^ rk;
}

void Encrypt16(const std::uint32_t (&rk)[15][8], int rounds, const std::uint8_t* in, std::uint8_t* out) {
    State4 s{Load(in) ^ rk[0][0], Load(in + 4) ^ rk[0][1], Load(in + 8) ^ rk[0][2], Load(in + 12) ^ rk[0][3]};
    s = EncryptRound(s, rk[1]);
    s = EncryptRound(s, rk[2]);
    s = EncryptRound(s, rk[3]);
    s = EncryptRound(s, rk[4]);
    s = EncryptRound(s, rk[5]);
    s = EncryptRound(s, rk[6]);
    s = EncryptRound(s, rk[7]);
    s = EncryptRound(s, rk[8]);
    s = EncryptRound(s, rk[9]);
    if (rounds > 10) {
        s = EncryptRound(s, rk[10]);
        s = EncryptRound(s, rk[11]);
        if (rounds > 12) {
            s = EncryptRound(s, rk[12]);
            s = EncryptRound(s, rk[13]);
        }
    }
    const std::uint32_t* last = rk[rounds];
    Store(EncryptLastColumn(s.s0, s.s1, s.s2, s.s3, last[0]), out);
    Store(EncryptLastColumn(s.s1, s.s2, s.s3, s.s0, last[1]), out + 4);
    Store(EncryptLastColumn(s.s2, s.s3, s.s0, s.s1, last[2]), out + 8);
    Store(EncryptLastColumn(s.s3, s.s0, s.s1, s.s2, last[3]), out + 12);
}

void Decrypt16(const std::uint32_t (&rk)[15][8], int rounds, const std::uint8_t* in, std::uint8_t* out) {
    State4 s{Load(in) ^ rk[0][0], Load(in + 4) ^ rk[0][1], Load(in + 8) ^ rk[0][2], Load(in + 12) ^ rk[0][3]};
    s = DecryptRound(s, rk[1]);
    s = DecryptRound(s, rk[2]);
    s = DecryptRound(s, rk[3]);
    s = DecryptRound(s, rk[4]);
    s = DecryptRound(s, rk[5]);
    s = DecryptRound(s, rk[6]);
    s = DecryptRound(s, rk[7]);
    s = DecryptRound(s, rk[8]);
    s = DecryptRound(s, rk[9]);
    if (rounds > 10) {
        s = DecryptRound(s, rk[10]);
        s = DecryptRound(s, rk[11]);
        if (rounds > 12) {
            s = DecryptRound(s, rk[12]);
            s = DecryptRound(s, rk[13]);
        }
    }
    const std::uint32_t* last = rk[rounds];
    Store(DecryptLastColumn(s.s0, s.s3, s.s2, s.s1, last[0]), out);
    Store(DecryptLastColumn(s.s1, s.s0, s.s3, s.s2, last[1]), out + 4);
    Store(DecryptLastColumn(s.s2, s.s1, s.s0, s.s3, last[2]), out + 8);
    Store(DecryptLastColumn(s.s3, s.s2, s.s1, s.s0, last[3]), out + 12);
}

// ---- The 24- and 32-byte blocks, one unrolled routine per width ----

// ShiftRows offsets of rows 1, 2, 3: 1, 2, 3 for Nb = 6 and 1, 3, 4 for Nb = 8.
template <int Nb>
constexpr int kShift2 = Nb == 8 ? 3 : 2;
template <int Nb>
constexpr int kShift3 = Nb == 8 ? 4 : 3;

template <int Nb>
inline void EncryptWideRound(const std::uint32_t (&s)[Nb], std::uint32_t (&t)[Nb], const std::uint32_t* rk) {
#pragma GCC unroll 8
    for (int c = 0; c < Nb; ++c)
        t[c] = kTe[0][B0(s[c])] ^ kTe[1][B1(s[(c + 1) % Nb])] ^ kTe[2][B2(s[(c + kShift2<Nb>) % Nb])] ^
               kTe[3][B3(s[(c + kShift3<Nb>) % Nb])] ^ rk[c];
}

template <int Nb>
inline void DecryptWideRound(const std::uint32_t (&s)[Nb], std::uint32_t (&t)[Nb], const std::uint32_t* rk) {
#pragma GCC unroll 8
    for (int c = 0; c < Nb; ++c)
        t[c] = kTd[0][B0(s[c])] ^ kTd[1][B1(s[(c + Nb - 1) % Nb])] ^ kTd[2][B2(s[(c + Nb - kShift2<Nb>) % Nb])] ^
               kTd[3][B3(s[(c + Nb - kShift3<Nb>) % Nb])] ^ rk[c];
}

// Rounds - 1 full rounds is odd for both widths (11 or 13): pairs of rounds
// swap the two state arrays, and one more round ends in t.
template <int Nb>
void EncryptWide(const std::uint32_t (&rk)[15][8], int rounds, const std::uint8_t* in, std::uint8_t* out) {
    std::uint32_t s[Nb], t[Nb];
#pragma GCC unroll 8
    for (int c = 0; c < Nb; ++c) s[c] = Load(in + 4 * c) ^ rk[0][c];
    int r = 1;
    for (; r + 1 < rounds; r += 2) {
        EncryptWideRound<Nb>(s, t, rk[r]);
        EncryptWideRound<Nb>(t, s, rk[r + 1]);
    }
    EncryptWideRound<Nb>(s, t, rk[r]);
    const std::uint32_t* last = rk[rounds];
#pragma GCC unroll 8
    for (int c = 0; c < Nb; ++c)
        Store(EncryptLastColumn(t[c], t[(c + 1) % Nb], t[(c + kShift2<Nb>) % Nb], t[(c + kShift3<Nb>) % Nb], last[c]),
              out + 4 * c);
}

template <int Nb>
void DecryptWide(const std::uint32_t (&rk)[15][8], int rounds, const std::uint8_t* in, std::uint8_t* out) {
    std::uint32_t s[Nb], t[Nb];
#pragma GCC unroll 8
    for (int c = 0; c < Nb; ++c) s[c] = Load(in + 4 * c) ^ rk[0][c];
    int r = 1;
    for (; r + 1 < rounds; r += 2) {
        DecryptWideRound<Nb>(s, t, rk[r]);
        DecryptWideRound<Nb>(t, s, rk[r + 1]);
    }
    DecryptWideRound<Nb>(s, t, rk[r]);
    const std::uint32_t* last = rk[rounds];
#pragma GCC unroll 8
    for (int c = 0; c < Nb; ++c)
        Store(DecryptLastColumn(t[c], t[(c + Nb - 1) % Nb], t[(c + Nb - kShift2<Nb>) % Nb],
                                t[(c + Nb - kShift3<Nb>) % Nb], last[c]),
              out + 4 * c);
}

// One block of the instance's width on the table path.
void EncryptTable(const std::uint32_t (&rk)[15][8], int rounds, int blockSize, const std::uint8_t* in,
                  std::uint8_t* out) {
    if (blockSize == 16)
        Encrypt16(rk, rounds, in, out);
    else if (blockSize == 24)
        EncryptWide<6>(rk, rounds, in, out);
    else
        EncryptWide<8>(rk, rounds, in, out);
}

void DecryptTable(const std::uint32_t (&rk)[15][8], int rounds, int blockSize, const std::uint8_t* in,
                  std::uint8_t* out) {
    if (blockSize == 16)
        Decrypt16(rk, rounds, in, out);
    else if (blockSize == 24)
        DecryptWide<6>(rk, rounds, in, out);
    else
        DecryptWide<8>(rk, rounds, in, out);
}

// Two independent blocks side by side: ECB over a buffer has no chain, and
// the processor overlaps the look-ups of one block with the other's.
void Encrypt16Pair(const std::uint32_t (&rk)[15][8], int rounds, const std::uint8_t* in, std::uint8_t* out) {
    State4 s{Load(in) ^ rk[0][0], Load(in + 4) ^ rk[0][1], Load(in + 8) ^ rk[0][2], Load(in + 12) ^ rk[0][3]};
    State4 u{Load(in + 16) ^ rk[0][0], Load(in + 20) ^ rk[0][1], Load(in + 24) ^ rk[0][2], Load(in + 28) ^ rk[0][3]};
    for (int r = 1; r < rounds; ++r) {
        s = EncryptRound(s, rk[r]);
        u = EncryptRound(u, rk[r]);
    }
    const std::uint32_t* last = rk[rounds];
    Store(EncryptLastColumn(s.s0, s.s1, s.s2, s.s3, last[0]), out);
    Store(EncryptLastColumn(s.s1, s.s2, s.s3, s.s0, last[1]), out + 4);
    Store(EncryptLastColumn(s.s2, s.s3, s.s0, s.s1, last[2]), out + 8);
    Store(EncryptLastColumn(s.s3, s.s0, s.s1, s.s2, last[3]), out + 12);
    Store(EncryptLastColumn(u.s0, u.s1, u.s2, u.s3, last[0]), out + 16);
    Store(EncryptLastColumn(u.s1, u.s2, u.s3, u.s0, last[1]), out + 20);
    Store(EncryptLastColumn(u.s2, u.s3, u.s0, u.s1, last[2]), out + 24);
    Store(EncryptLastColumn(u.s3, u.s0, u.s1, u.s2, last[3]), out + 28);
}

void Decrypt16Pair(const std::uint32_t (&rk)[15][8], int rounds, const std::uint8_t* in, std::uint8_t* out) {
    State4 s{Load(in) ^ rk[0][0], Load(in + 4) ^ rk[0][1], Load(in + 8) ^ rk[0][2], Load(in + 12) ^ rk[0][3]};
    State4 u{Load(in + 16) ^ rk[0][0], Load(in + 20) ^ rk[0][1], Load(in + 24) ^ rk[0][2], Load(in + 28) ^ rk[0][3]};
    for (int r = 1; r < rounds; ++r) {
        s = DecryptRound(s, rk[r]);
        u = DecryptRound(u, rk[r]);
    }
    const std::uint32_t* last = rk[rounds];
    Store(DecryptLastColumn(s.s0, s.s3, s.s2, s.s1, last[0]), out);
    Store(DecryptLastColumn(s.s1, s.s0, s.s3, s.s2, last[1]), out + 4);
    Store(DecryptLastColumn(s.s2, s.s1, s.s0, s.s3, last[2]), out + 8);
    Store(DecryptLastColumn(s.s3, s.s2, s.s1, s.s0, last[3]), out + 12);
    Store(DecryptLastColumn(u.s0, u.s3, u.s2, u.s1, last[0]), out + 16);
    Store(DecryptLastColumn(u.s1, u.s0, u.s3, u.s2, last[1]), out + 20);
    Store(DecryptLastColumn(u.s2, u.s1, u.s0, u.s3, last[2]), out + 24);
    Store(DecryptLastColumn(u.s3, u.s2, u.s1, u.s0, last[3]), out + 28);
}

void XorInto(std::uint8_t* target, const std::uint8_t* with, int n) {
    for (int i = 0; i < n; ++i) target[i] ^= with[i];
}

}  // namespace

CRijndael::CRijndael() = default;
CRijndael::~CRijndael() = default;

bool CRijndael::CpuHasAesInstructions() { return aesni::Available(); }
void CRijndael::ForceTablePath(bool on) { forceTablePath.store(on, std::memory_order_relaxed); }
bool CRijndael::UsesAesInstructions() { return Hardware(16); }

void CRijndael::SetKey(const std::uint8_t* key, const std::uint8_t* chain, std::int32_t keyLength,
                       std::int32_t blockSize) {
    // Every check comes before the first change: a refused key leaves the
    // previous one in force.
    if (key == nullptr) throw std::runtime_error(kEmptyKey);
    if (!IsValidSize(keyLength)) throw std::runtime_error(kIncorrectKeyLength);
    if (!IsValidSize(blockSize)) throw std::runtime_error(kIncorrectBlockLength);

    keyLength_ = keyLength;
    blockSize_ = blockSize;
    // An absent chain is an all-zero chain.
    std::memset(initialChain_, 0, sizeof initialChain_);
    if (chain != nullptr) std::memcpy(initialChain_, chain, static_cast<std::size_t>(blockSize));
    std::memcpy(workingChain_, initialChain_, sizeof workingChain_);

    const int nk = keyLength / 4;
    const int nb = blockSize / 4;
    rounds_ = (nk > nb ? nk : nb) + 6;

    std::memset(encryptKeys_, 0, sizeof encryptKeys_);
    std::memset(decryptKeys_, 0, sizeof decryptKeys_);

    // keyWords_ keeps the last Nk schedule words: slot t mod Nk holds word
    // t - Nk until word t replaces it.
    const int total = (rounds_ + 1) * nb;
    for (int t = 0; t < total; ++t) {
        std::uint32_t w;
        if (t < nk) {
            w = Load(key + 4 * t);
        } else {
            std::uint32_t temp = static_cast<std::uint32_t>(keyWords_[(t - 1) % nk]);
            if (t % nk == 0) {
                temp = SubWord(rijndael::RotateRight(temp, 24)) ^ rijndael::kRoundConstants[t / nk - 1];
            } else if (nk > 6 && t % nk == 4) {
                temp = SubWord(temp);
            }
            w = static_cast<std::uint32_t>(keyWords_[t % nk]) ^ temp;
        }
        keyWords_[t % nk] = static_cast<std::int32_t>(w);
        encryptKeys_[t / nb][t % nb] = w;
        decryptKeys_[rounds_ - t / nb][t % nb] = w;
    }
    for (int r = 1; r < rounds_; ++r)
        for (int c = 0; c < nb; ++c) decryptKeys_[r][c] = InvMixColumn(decryptKeys_[r][c]);

    keyed_ = true;
}

void CRijndael::EncryptBlock(const std::uint8_t* in, std::uint8_t* out) {
    if (!keyed_) throw std::runtime_error(kNotInitialized);
    if (Hardware(blockSize_))
        aesni::EncryptEcb(encryptKeys_, rounds_, in, out, 1);
    else
        EncryptTable(encryptKeys_, rounds_, blockSize_, in, out);
}

void CRijndael::DecryptBlock(const std::uint8_t* in, std::uint8_t* out) {
    if (!keyed_) throw std::runtime_error(kNotInitialized);
    if (Hardware(blockSize_))
        aesni::DecryptEcb(decryptKeys_, rounds_, in, out, 1);
    else
        DecryptTable(decryptKeys_, rounds_, blockSize_, in, out);
}

void CRijndael::Encrypt(const std::uint8_t* in, std::uint8_t* out, std::size_t n, std::int32_t mode) {
    if (!keyed_) throw std::runtime_error(kNotInitialized);
    const auto bs = static_cast<std::size_t>(blockSize_);
    if (n == 0 || n % bs != 0) throw std::runtime_error(kNotMultiple);
    if (Hardware(blockSize_)) {
        if (mode == CBC)
            aesni::EncryptCbc(encryptKeys_, rounds_, workingChain_, in, out, n / 16);
        else if (mode == CFB)
            aesni::EncryptCfb(encryptKeys_, rounds_, workingChain_, in, out, n / 16);
        else
            aesni::EncryptEcb(encryptKeys_, rounds_, in, out, n / 16);
        return;
    }
    if (mode != CBC && mode != CFB) {
        // ECB. The block routines read the whole input before writing: in and
        // out may be the same buffer.
        std::size_t i = 0;
        if (blockSize_ == 16)
            for (; i + 32 <= n; i += 32) Encrypt16Pair(encryptKeys_, rounds_, in + i, out + i);
        for (; i < n; i += bs) EncryptTable(encryptKeys_, rounds_, blockSize_, in + i, out + i);
        return;
    }
    const int b = blockSize_;
    std::uint8_t block[kMaxBlockBytes];
    for (std::size_t i = 0; i < n; i += bs) {
        if (mode == CBC) {
            XorInto(workingChain_, in + i, b);
            EncryptTable(encryptKeys_, rounds_, b, workingChain_, block);
        } else {
            EncryptTable(encryptKeys_, rounds_, b, workingChain_, block);
            XorInto(block, in + i, b);
        }
        std::memcpy(out + i, block, bs);
        std::memcpy(workingChain_, block, bs);
    }
}

void CRijndael::Decrypt(const std::uint8_t* in, std::uint8_t* out, std::size_t n, std::int32_t mode) {
    if (!keyed_) throw std::runtime_error(kNotInitialized);
    const auto bs = static_cast<std::size_t>(blockSize_);
    if (n == 0 || n % bs != 0) throw std::runtime_error(kNotMultiple);
    if (Hardware(blockSize_)) {
        if (mode == CBC)
            aesni::DecryptCbc(decryptKeys_, rounds_, workingChain_, in, out, n / 16);
        else if (mode == CFB)
            aesni::DecryptCfb(encryptKeys_, rounds_, workingChain_, in, out, n / 16);
        else
            aesni::DecryptEcb(decryptKeys_, rounds_, in, out, n / 16);
        return;
    }
    if (mode != CBC && mode != CFB) {
        std::size_t i = 0;
        if (blockSize_ == 16)
            for (; i + 32 <= n; i += 32) Decrypt16Pair(decryptKeys_, rounds_, in + i, out + i);
        for (; i < n; i += bs) DecryptTable(decryptKeys_, rounds_, blockSize_, in + i, out + i);
        return;
    }
    const int b = blockSize_;
    std::uint8_t block[kMaxBlockBytes];
    std::uint8_t cipherText[kMaxBlockBytes];
    for (std::size_t i = 0; i < n; i += bs) {
        // The input block is kept aside first, so that in and out may be the
        // same buffer.
        std::memcpy(cipherText, in + i, bs);
        if (mode == CBC) {
            DecryptTable(decryptKeys_, rounds_, b, cipherText, block);
            XorInto(block, workingChain_, b);
        } else {
            EncryptTable(encryptKeys_, rounds_, b, workingChain_, block);
            XorInto(block, cipherText, b);
        }
        std::memcpy(out + i, block, bs);
        std::memcpy(workingChain_, cipherText, bs);
    }
}

}  // namespace kova
