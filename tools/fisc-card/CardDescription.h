// A FISC card as a text file describes it (format: README.md beside this
// file), and the parser that reads one.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/fisc-card/Apdu.h"
#include "tools/fisc-card/FiscCrypto.h"

namespace kova::fisc {

enum class ReaderKind { Plain, SecondGen };

inline constexpr int kMaxPinTries = 3;

struct InAccount {
    std::string bank;     // 8 characters
    std::string account;  // 16 characters
};

struct CardDescription {
    std::array<std::uint8_t, 16> cardNumber{};
    std::string issuerBank = "00000000";
    std::array<std::uint8_t, 30> remark{};
    std::map<int, std::string> accounts;   // EF 1001 record number (3..10) -> 16 characters
    std::map<int, InAccount> inAccounts;   // EF 1002 record number (1..8)
    std::string pin;                       // decimal digits, at most 16
    int triesLeft = kMaxPinTries;          // 0 = locked
    std::uint32_t sequence = 0;            // the last sequence number used
    std::map<int, Bytes> log;              // EF 1080 record number (1 = newest) -> record bytes
    Bytes atr = {0x3B, 0x80, 0x80, 0x01, 0x01};
    CardKey cardKey{};
    ReaderKind reader = ReaderKind::Plain;
    std::uint64_t randomSeed = 1;
    bool activated = false;                // EXTERNAL AUTHENTICATE answers 66 02
    // Whole records laid down over the ones the fields above make; nullopt =
    // a record that answers 90 00 without data.
    std::map<std::pair<std::uint16_t, int>, std::optional<Bytes>> rawRecords;
};

struct DescriptionError {
    int line = 0;  // 0 = the file as a whole
    std::string message;
};

struct DescriptionResult {
    std::optional<CardDescription> card;
    std::vector<DescriptionError> errors;
    // "name:line: message" per error, one a line.
    std::string ErrorText(std::string_view name) const;
};

DescriptionResult ParseCardDescription(std::string_view text);
DescriptionResult LoadCardDescription(const std::string& path);

}  // namespace kova::fisc
