// The 16-byte block on the processor's AES instructions (AES-NI), for CPUs
// that have them. The round keys are CRijndael's own schedule (big-endian
// words, round r at rk[r][0..3]; the decryption keys already in the
// equivalent inverse cipher's form), so both paths give the same bytes.
// Every routine reads a whole block before it writes the block: in and out
// may be the same buffer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kova::aesni {

using RoundKeys = std::uint32_t[15][8];

// True when this CPU can run the routines below (AES-NI and SSE4.1). Always
// false on a target without them.
bool Available();

void EncryptEcb(const RoundKeys& rk, int rounds, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks);
void DecryptEcb(const RoundKeys& dk, int rounds, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks);

// The chaining modes advance chain (16 bytes) as CRijndael's working chain.
void EncryptCbc(const RoundKeys& rk, int rounds, std::uint8_t* chain, const std::uint8_t* in, std::uint8_t* out,
                std::size_t blocks);
void DecryptCbc(const RoundKeys& dk, int rounds, std::uint8_t* chain, const std::uint8_t* in, std::uint8_t* out,
                std::size_t blocks);
void EncryptCfb(const RoundKeys& rk, int rounds, std::uint8_t* chain, const std::uint8_t* in, std::uint8_t* out,
                std::size_t blocks);
void DecryptCfb(const RoundKeys& rk, int rounds, std::uint8_t* chain, const std::uint8_t* in, std::uint8_t* out,
                std::size_t blocks);

}  // namespace kova::aesni
