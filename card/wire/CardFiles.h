// The FISC card application as the engine uses it: its elementary files, the
// records read and written in each, and where the fields lie in a record
// response (positions count from the first response byte).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kova::card {

// The FISC financial application, selected by name when the card connects.
inline constexpr const char* kFiscApplicationId = "A000000172950001";

struct CardFile {
    const char* fid;  // two-byte file identifier as four hex digits
    int records;      // records 1 ... records
};

inline constexpr CardFile kBasicDataFile{"1001", 10};
inline constexpr CardFile kAuthInFile{"1002", 8};
inline constexpr CardFile kTacLogFile{"1080", 10};
inline constexpr CardFile kPinFile{"00C2", 1};

// A field cut at a fixed position of a response.
struct FieldAt {
    std::size_t offset;
    std::size_t length;
};

// EF 1001: record 1 the issuing bank, record 2 the remark, records 3 to 10
// the accounts 0 to 7 (record 3 the master account); the card number is read
// with READ BINARY at offset 0.
inline constexpr int kIssuerBankRecord = 1;
inline constexpr FieldAt kIssuerBankNoField{2, 8};
inline constexpr int kCardRemarkRecord = 2;
inline constexpr FieldAt kCardRemarkField{2, 30};
inline constexpr int kFirstAccountRecord = 3;
inline constexpr int kAccountSlots = 8;
inline constexpr FieldAt kAccountNoField{2, 16};
inline constexpr FieldAt kCardNumberField{0, 16};
inline constexpr int kCardNumberBytes = 16;  // READ BINARY length
// An account as written: its 16 characters make the record.
inline constexpr std::uint8_t kAccountRecordBytes = 16;

// EF 1002: records 1 to 8, each a bank number and an account number.
inline constexpr int kAuthInSlots = 8;
inline constexpr FieldAt kAuthInBankNoField{2, 8};
inline constexpr FieldAt kAuthInAccountNoField{10, 16};
// An in-account as written: the bank number (8 characters), then the account
// number (16).
inline constexpr std::uint8_t kAuthInRecordBytes = 24;

// EF 00C2: record 1 holds the PIN block.
inline constexpr int kPinRecord = 1;
inline constexpr std::uint8_t kPinBlockBytes = 8;

}  // namespace kova::card
