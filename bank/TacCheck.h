// Checking a transaction's TAC and IccSeqNo with the card's key, the way the
// FISC card model computes the TAC (tools/fisc-card/FiscCrypto.h): the card
// model is the only card this reference knows.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "bank/BankText.h"
#include "tools/fisc-card/FiscCrypto.h"

namespace kova::bank {

inline constexpr std::size_t kIccSeqNoLength = 8;
inline constexpr std::size_t kTacHexLength = 16;
inline constexpr std::size_t kLongestText = 255;  // the TAC command's Lc is one byte

struct TacVerdict {
    bool match = false;
    std::string expectedTac;  // 16 upper-case hex digits
};

// MalformedInput for an IccSeqNo that is not 8 decimal digits, a TAC that is
// not 16 hex digits, or a text of 0 or more than 255 bytes.
TacVerdict CheckTac(const fisc::CardKey& cardKey, std::span<const std::uint8_t> text, std::string_view iccSeqNo,
                    std::string_view tac);

// The card key from 32 hex digits; MalformedInput otherwise.
fisc::CardKey CardKeyOf(std::string_view hex);

// The card key of a card description: a path, or the name of a sample card
// of the card model (`normal` for tools/fisc-card/cards/normal.card).
// MalformedInput when it cannot be read.
fisc::CardKey CardKeyFromDescription(const std::string& fileOrName);

}  // namespace kova::bank
