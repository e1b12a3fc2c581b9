// What every TAC transaction shares: the server token check, the account
// check, the card's TAC answer and the common tail that stores the outputs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "layers/Text.h"

namespace kova {

class CardEngine;

// Deciphers SessionKey (32 upper-case hex digits) with CipherKeyText and
// keys the engine's cipher with the session key it carries. Raw codes, for
// the caller to map: 0; 5043 when SessionKey is not 32 upper-case hex digits
// or deciphers to fewer than 16 characters; 5034 when it does not begin with
// the bank's code. Every check first keys the cipher with CipherKeyText, so
// a failed check leaves it keyed so; PlainSessionKey changes only when the
// bank's code matched (a short session key stays in it).
std::int32_t CheckServerToken(CardEngine& engine);

// True when the account is one the card holds (one of AccountNo0 ...
// AccountNo7; an empty slot matches nothing), or for any account on a card
// of the issuer 95100000.
bool IsCardAccount(const CardEngine& engine, const Text& account);

// The card's answer to the TAC command: the sequence number (bytes 1 to 8)
// and the TAC (bytes 11 to 18). Bytes the answer does not hold count as zero.
struct TacAnswer {
    Text iccSeqNo;
    std::array<std::uint8_t, 8> tac{};
};
TacAnswer ReadTacAnswer(const CardEngine& engine);

// The outputs a transaction hands back besides IccSeqNo and TAC.
struct EncipheredOutput {
    Text CardEngine::*from;  // AccountNo, ID
    Text CardEngine::*to;    // EncOutAccountNo, EncID
};
struct TailOutputs {
    std::optional<EncipheredOutput> enciphered;
    bool sessionTac = false;  // SessionTAC := EncryptTextToHex(PlainSessionKey)
};

// After the TAC command answered 90 00: IccSeqNo, TAC, then the enciphered
// outputs under the session key. Every output is written, or none (the
// cipher failing gives the mapped internal-error code). Mapped result.
std::int32_t StoreTacOutputs(CardEngine& engine, const TailOutputs& outputs);

}  // namespace kova
