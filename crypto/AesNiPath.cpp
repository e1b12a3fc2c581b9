// AES-NI rounds for the 16-byte block. The functions that use the
// instructions carry their own target attribute, so the rest of the program
// is built for the baseline processor; Available() decides at run time.
// The schedule's words are big-endian and a block is loaded byte for byte,
// so every round key is byte-swapped within each word once per call.
#include "crypto/AesNiPath.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>
#include <wmmintrin.h>

namespace kova::aesni {
namespace {

constexpr int kLanes = 8;  // blocks in flight where the mode allows it

struct Schedule {
    __m128i k[15];
};

[[gnu::target("aes,sse4.1")]] inline __m128i Load(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

[[gnu::target("aes,sse4.1")]] inline void Store(std::uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

[[gnu::target("aes,sse4.1")]] inline void LoadSchedule(const RoundKeys& rk, int rounds, Schedule& s) {
    const __m128i wordSwap = _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    for (int r = 0; r <= rounds; ++r)
        s.k[r] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rk[r])), wordSwap);
}

[[gnu::target("aes,sse4.1")]] inline __m128i Encrypt1(__m128i b, const Schedule& s, int rounds) {
    b = _mm_xor_si128(b, s.k[0]);
    for (int r = 1; r < rounds; ++r) b = _mm_aesenc_si128(b, s.k[r]);
    return _mm_aesenclast_si128(b, s.k[rounds]);
}

[[gnu::target("aes,sse4.1")]] inline __m128i Decrypt1(__m128i b, const Schedule& s, int rounds) {
    b = _mm_xor_si128(b, s.k[0]);
    for (int r = 1; r < rounds; ++r) b = _mm_aesdec_si128(b, s.k[r]);
    return _mm_aesdeclast_si128(b, s.k[rounds]);
}

[[gnu::target("aes,sse4.1")]] inline void Encrypt8(__m128i (&b)[kLanes], const Schedule& s, int rounds) {
#pragma GCC unroll 8
    for (int j = 0; j < kLanes; ++j) b[j] = _mm_xor_si128(b[j], s.k[0]);
    for (int r = 1; r < rounds; ++r) {
        const __m128i key = s.k[r];
#pragma GCC unroll 8
        for (int j = 0; j < kLanes; ++j) b[j] = _mm_aesenc_si128(b[j], key);
    }
    const __m128i last = s.k[rounds];
#pragma GCC unroll 8
    for (int j = 0; j < kLanes; ++j) b[j] = _mm_aesenclast_si128(b[j], last);
}

[[gnu::target("aes,sse4.1")]] inline void Decrypt8(__m128i (&b)[kLanes], const Schedule& s, int rounds) {
#pragma GCC unroll 8
    for (int j = 0; j < kLanes; ++j) b[j] = _mm_xor_si128(b[j], s.k[0]);
    for (int r = 1; r < rounds; ++r) {
        const __m128i key = s.k[r];
#pragma GCC unroll 8
        for (int j = 0; j < kLanes; ++j) b[j] = _mm_aesdec_si128(b[j], key);
    }
    const __m128i last = s.k[rounds];
#pragma GCC unroll 8
    for (int j = 0; j < kLanes; ++j) b[j] = _mm_aesdeclast_si128(b[j], last);
}

}  // namespace

bool Available() {
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse4.1");
    }();
    return available;
}

[[gnu::target("aes,sse4.1")]] void EncryptEcb(const RoundKeys& rk, int rounds, const std::uint8_t* in,
                                              std::uint8_t* out, std::size_t blocks) {
    Schedule s;
    LoadSchedule(rk, rounds, s);
    std::size_t i = 0;
    for (; i + kLanes <= blocks; i += kLanes) {
        __m128i b[kLanes];
#pragma GCC unroll 8
        for (int j = 0; j < kLanes; ++j) b[j] = Load(in + 16 * (i + static_cast<std::size_t>(j)));
        Encrypt8(b, s, rounds);
#pragma GCC unroll 8
        for (int j = 0; j < kLanes; ++j) Store(out + 16 * (i + static_cast<std::size_t>(j)), b[j]);
    }
    for (; i < blocks; ++i) Store(out + 16 * i, Encrypt1(Load(in + 16 * i), s, rounds));
}

[[gnu::target("aes,sse4.1")]] void DecryptEcb(const RoundKeys& dk, int rounds, const std::uint8_t* in,
                                              std::uint8_t* out, std::size_t blocks) {
    Schedule s;
    LoadSchedule(dk, rounds, s);
    std::size_t i = 0;
    for (; i + kLanes <= blocks; i += kLanes) {
        __m128i b[kLanes];
#pragma GCC unroll 8
        for (int j = 0; j < kLanes; ++j) b[j] = Load(in + 16 * (i + static_cast<std::size_t>(j)));
        Decrypt8(b, s, rounds);
#pragma GCC unroll 8
        for (int j = 0; j < kLanes; ++j) Store(out + 16 * (i + static_cast<std::size_t>(j)), b[j]);
    }
    for (; i < blocks; ++i) Store(out + 16 * i, Decrypt1(Load(in + 16 * i), s, rounds));
}

// chain = chain XOR P; C = E(chain): one block after the other.
[[gnu::target("aes,sse4.1")]] void EncryptCbc(const RoundKeys& rk, int rounds, std::uint8_t* chain,
                                              const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) {
    Schedule s;
    LoadSchedule(rk, rounds, s);
    __m128i c = Load(chain);
    for (std::size_t i = 0; i < blocks; ++i) {
        c = Encrypt1(_mm_xor_si128(c, Load(in + 16 * i)), s, rounds);
        Store(out + 16 * i, c);
    }
    Store(chain, c);
}

// P = D(C) XOR previous C: the blocks decrypt side by side.
[[gnu::target("aes,sse4.1")]] void DecryptCbc(const RoundKeys& dk, int rounds, std::uint8_t* chain,
                                              const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) {
    Schedule s;
    LoadSchedule(dk, rounds, s);
    __m128i previous = Load(chain);
    std::size_t i = 0;
    for (; i + kLanes <= blocks; i += kLanes) {
        __m128i c[kLanes], b[kLanes];
#pragma GCC unroll 8
        for (int j = 0; j < kLanes; ++j) b[j] = c[j] = Load(in + 16 * (i + static_cast<std::size_t>(j)));
        Decrypt8(b, s, rounds);
        Store(out + 16 * i, _mm_xor_si128(b[0], previous));
#pragma GCC unroll 8
        for (int j = 1; j < kLanes; ++j)
            Store(out + 16 * (i + static_cast<std::size_t>(j)), _mm_xor_si128(b[j], c[j - 1]));
        previous = c[kLanes - 1];
    }
    for (; i < blocks; ++i) {
        const __m128i c = Load(in + 16 * i);
        Store(out + 16 * i, _mm_xor_si128(Decrypt1(c, s, rounds), previous));
        previous = c;
    }
    Store(chain, previous);
}

// C = E(chain) XOR P; chain = C: one block after the other.
[[gnu::target("aes,sse4.1")]] void EncryptCfb(const RoundKeys& rk, int rounds, std::uint8_t* chain,
                                              const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) {
    Schedule s;
    LoadSchedule(rk, rounds, s);
    __m128i c = Load(chain);
    for (std::size_t i = 0; i < blocks; ++i) {
        c = _mm_xor_si128(Encrypt1(c, s, rounds), Load(in + 16 * i));
        Store(out + 16 * i, c);
    }
    Store(chain, c);
}

// P = E(previous C) XOR C: the blocks encrypt side by side.
[[gnu::target("aes,sse4.1")]] void DecryptCfb(const RoundKeys& rk, int rounds, std::uint8_t* chain,
                                              const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) {
    Schedule s;
    LoadSchedule(rk, rounds, s);
    __m128i previous = Load(chain);
    std::size_t i = 0;
    for (; i + kLanes <= blocks; i += kLanes) {
        __m128i c[kLanes], b[kLanes];
#pragma GCC unroll 8
        for (int j = 0; j < kLanes; ++j) c[j] = Load(in + 16 * (i + static_cast<std::size_t>(j)));
        b[0] = previous;
#pragma GCC unroll 8
        for (int j = 1; j < kLanes; ++j) b[j] = c[j - 1];
        Encrypt8(b, s, rounds);
#pragma GCC unroll 8
        for (int j = 0; j < kLanes; ++j)
            Store(out + 16 * (i + static_cast<std::size_t>(j)), _mm_xor_si128(b[j], c[j]));
        previous = c[kLanes - 1];
    }
    for (; i < blocks; ++i) {
        const __m128i c = Load(in + 16 * i);
        Store(out + 16 * i, _mm_xor_si128(Encrypt1(previous, s, rounds), c));
        previous = c;
    }
    Store(chain, previous);
}

}  // namespace kova::aesni

#else  // no AES instructions on this target: the table path does all the work

namespace kova::aesni {

bool Available() { return false; }
void EncryptEcb(const RoundKeys&, int, const std::uint8_t*, std::uint8_t*, std::size_t) {}
void DecryptEcb(const RoundKeys&, int, const std::uint8_t*, std::uint8_t*, std::size_t) {}
void EncryptCbc(const RoundKeys&, int, std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::size_t) {}
void DecryptCbc(const RoundKeys&, int, std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::size_t) {}
void EncryptCfb(const RoundKeys&, int, std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::size_t) {}
void DecryptCfb(const RoundKeys&, int, std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::size_t) {}

}  // namespace kova::aesni

#endif
