// The values the activation members send, taken from the page's inputs and
// checked before the first command goes out, so that a bad value never
// leaves a card half-written.
//
// Key and aPIN are eight bytes each, given as 16 hex digits: only the first
// 16 characters are used, and fewer hex digits there (or any other
// character) refuse the text. The accounts and in-accounts are written as
// the bytes of their 8-bit (ANSI code page) form: the first 16 (24) bytes
// make the record, a shorter text refuses it.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "card/wire/CardFiles.h"
#include "layers/Text.h"

namespace kova::card {

// An 8-byte secret (the authentication answer, a PIN block) as 16 upper-case
// hex digits; lower-case digits are taken as their upper-case ones. Neither
// copied nor moved; wiped when it goes.
class SecretHex8 {
public:
    static constexpr std::size_t kDigits = 16;

    // Reads the wide characters of `text` without making an 8-bit copy.
    explicit SecretHex8(const Text& text);
    SecretHex8(const SecretHex8&) = delete;
    SecretHex8& operator=(const SecretHex8&) = delete;
    ~SecretHex8();

    // False when the text does not begin with 16 hex digits; then Hex() is
    // empty.
    bool Valid() const { return valid_; }
    const char* Hex() const { return hex_.data(); }

private:
    std::array<char, kDigits + 1> hex_{};
    bool valid_ = false;
};

// The records of EF 1001 (accounts 0 ... 7) and EF 1002 (in-accounts 0 ... 7)
// as the hex data of their WRITE RECORDs.
struct CardDataRecords {
    std::array<std::string, kAccountSlots> accounts;
    std::array<std::string, kAuthInSlots> inAccounts;
};

// The hex of the first `bytes` bytes of the text's 8-bit form; empty when
// the form is shorter.
std::string RecordHex(const Text& text, std::size_t bytes);

// All sixteen records, or false when any text is too short.
bool MakeCardDataRecords(const std::array<Text, kAccountSlots>& accounts,
                         const std::array<Text, kAuthInSlots>& inAccounts, CardDataRecords& out);

}  // namespace kova::card
