// Issuing a visit: the nono digits (and so the token key), the session key,
// and the SessionKey token that carries the session key to the component.
//
// The component reads nono as 48 characters R' and exchanges the even
// positions of its two halves to get R; each of the sixteen three-digit
// groups of R is an index into the key table, and the letters at those
// indices are the token key. The bank goes the other way: it chooses the
// indices, writes R and exchanges the same positions (the exchange undoes
// itself).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "bank/BankSettings.h"

namespace kova::bank {

inline constexpr std::size_t kNonoDigits = 48;
inline constexpr std::size_t kTokenKeyLength = 16;
inline constexpr std::size_t kSessionKeyLength = 16;
inline constexpr std::size_t kKeyTableLength = 1000;

using KeyIndices = std::array<std::uint16_t, kTokenKeyLength>;  // each 0..999

// Where the visit's choices come from.
class Choices {
public:
    virtual ~Choices() = default;
    // A number from 0 to bound - 1 (bound > 0), every one equally likely.
    virtual std::uint32_t Below(std::uint32_t bound) = 0;
};

// The same seed gives the same choices.
class SeededChoices : public Choices {
public:
    explicit SeededChoices(std::uint64_t seed) : generator_(seed) {}
    std::uint32_t Below(std::uint32_t bound) override;

private:
    std::mt19937_64 generator_;
};

// The system's random source.
class SystemChoices : public Choices {
public:
    std::uint32_t Below(std::uint32_t bound) override;

private:
    std::random_device device_;
};

// The 48 nono digits for the indices.
std::string NonoOf(const KeyIndices& indices);
// The indices that nono digits stand for; MalformedInput unless 48 decimal
// digits.
KeyIndices IndicesOf(std::string_view nono);
// The letters of the key table at the indices.
std::string TokenKeyOf(const KeyIndices& indices, std::string_view keyTable);

// MalformedInput unless 16 printable ASCII characters that start with the
// bank's code. `what` names the input in the text.
void RequireSessionKey(std::string_view key, const BankSettings& settings, std::string_view what);

// The token: the session key's 16 bytes, AES-128 ECB under the token key,
// as 32 upper-case hex digits.
std::string MakeToken(std::string_view tokenKey, std::string_view sessionKey);

struct Visit {
    std::string nono;        // 48 digits, for the page's nono
    std::string token;       // 32 hex digits, for the page's SessionKey
    std::string sessionKey;  // 16 characters, the bank keeps it
    std::string tokenKey;    // 16 letters, what nono gives the component
};

struct VisitRequest {
    std::optional<std::string> nono;        // keep these digits
    std::optional<std::string> sessionKey;  // use this session key
};

// Chooses what the request leaves open (the indices first, then the
// session key's twelve characters after the bank's code) and makes the
// token. MalformedInput for a request of the wrong form.
Visit IssueVisit(Choices& choices, const VisitRequest& request, const BankSettings& settings);

}  // namespace kova::bank
