// The card's own computations, as functions the bank side can mirror: the
// PIN block, the answer EXTERNAL AUTHENTICATE accepts, and the TAC.
//
// Both keyed functions use AES-128 (kova::CRijndael, 16-byte key, 16-byte
// block, ECB blocks) under the card key:
//   AuthAnswer(K, R)     = the first 8 bytes of AES_K(R || 00 00 00 00 00 00 00 00)
//   ComputeTac(K, S, D)  = the first 8 bytes of the CBC-MAC (zero IV) under K of
//                          S || D, where S is the 8-character sequence number
//                          and D the command data, zero-padded to whole blocks
//                          (no padding block when already whole).
// Both throw std::runtime_error when the cipher refuses.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kova::fisc {

using CardKey = std::array<std::uint8_t, 16>;
using Block8 = std::array<std::uint8_t, 8>;

// Sixteen 'F' characters with the PIN's characters written over them from
// the left, read as 16 hex digits. Characters past the sixteenth are not used.
Block8 PinBlock(std::string_view pin);

Block8 AuthAnswer(const CardKey& key, const Block8& random);

Block8 ComputeTac(const CardKey& key, std::string_view sequenceNumber, std::span<const std::uint8_t> data);

// A sequence number as the card writes it: eight decimal digits.
std::string SequenceText(std::uint32_t sequence);

}  // namespace kova::fisc
