/*
 * Builds a visit as a chain: sixteen indices, read from a given nono or drawn, pick the token key
 * from the key table, and the token key enciphers the session key into the token. NonoOf and
 * IndicesOf undo each other for indices below 1000 because both use the same exchange. Draws come
 * from the Choices passed in, and their order is part of the result: moving one changes what a
 * given seed yields.
 */
#include "bank/Visit.h"

#include <limits>

#include "bank/BankCipher.h"
#include "bank/BankText.h"

namespace kova::bank {
namespace {

constexpr std::size_t kGroupDigits = 3;
constexpr std::size_t kHalf = kNonoDigits / 2;
constexpr std::string_view kSessionKeyCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The even positions of the two halves exchanged; twice gives the text back.
std::string ExchangeEvenPositions(std::string text) {
    // Position 0 trades with 24, 2 with 26 and so on up to 22 with 46; odd positions stay. The
    // text must hold 48 characters, since the indexing is unchecked.
    for (std::size_t i = 0; i < kHalf; i += 2) std::swap(text[i], text[i + kHalf]);
    return text;
}

// Values of the last, incomplete run of `bound` are drawn again.
template <typename Next>
std::uint32_t Unbiased(Next next, std::uint32_t bound) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    // `limit` is a multiple of `bound`, so the values below it hold each remainder equally often.
    // For 1000, kMax ends in 615 and the top 616 values are drawn again; keeping them would favour
    // remainders 0 to 615. A bound of 0 would divide by zero.
    const std::uint64_t limit = kMax - kMax % bound;
    std::uint64_t value = next();
    while (value >= limit) value = next();
    return static_cast<std::uint32_t>(value % bound);
}

}  // namespace

std::uint32_t SeededChoices::Below(std::uint32_t bound) {
    return Unbiased([this] { return static_cast<std::uint64_t>(generator_()); }, bound);
}

std::uint32_t SystemChoices::Below(std::uint32_t bound) {
    // random_device gives 32-bit values, so two are joined to cover the 64-bit range that Unbiased
    // assumes.
    return Unbiased([this] { return static_cast<std::uint64_t>(device_()) << 32 | device_(); }, bound);
}

std::string NonoOf(const KeyIndices& indices) {
    std::string groups;
    for (const std::uint16_t index : indices) {
        // Three digits are written even for small values, 7 as "007", so that group g starts at 3
        // * g when read back.
        const unsigned value = index % kKeyTableLength;
        groups.push_back(static_cast<char>('0' + value / 100));
        groups.push_back(static_cast<char>('0' + value / 10 % 10));
        groups.push_back(static_cast<char>('0' + value % 10));
    }
    return ExchangeEvenPositions(groups);
}

KeyIndices IndicesOf(std::string_view nono) {
    RequireDecimalDigits("nono", nono, kNonoDigits);
    const std::string groups = ExchangeEvenPositions(std::string(nono));
    KeyIndices indices{};
    for (std::size_t g = 0; g < indices.size(); ++g) {
        const char* d = groups.data() + g * kGroupDigits;
        // "042" gives 0 * 100 + 4 * 10 + 2 = 42; the digit check above keeps each result within 0
        // to 999.
        indices[g] = static_cast<std::uint16_t>((d[0] - '0') * 100 + (d[1] - '0') * 10 + (d[2] - '0'));
    }
    return indices;
}

std::string TokenKeyOf(const KeyIndices& indices, std::string_view keyTable) {
    // With the size fixed here, the modulo below cannot index past the table.
    if (keyTable.size() != kKeyTableLength) throw MalformedInput("the key table has not 1000 letters");
    std::string key;
    for (const std::uint16_t index : indices) key.push_back(keyTable[index % kKeyTableLength]);
    return key;
}

void RequireSessionKey(std::string_view key, const BankSettings& settings, std::string_view what) {
    RequireLength(what, key, kSessionKeyLength);
    if (!IsPrintableAscii(key)) throw MalformedInput(std::string(what) + ": not printable ASCII");
    // substr shortens the count to what the key has, so a code longer than the key is refused as a
    // mismatch and does not throw out_of_range.
    if (key.substr(0, settings.bankCode.size()) != settings.bankCode)
        throw MalformedInput(std::string(what) + ": does not start with the bank's code " + settings.bankCode);
}

// A session key of 16 characters is one block and gives 32 hex digits; a length that is not whole
// blocks makes EncipherEcb throw.
std::string MakeToken(std::string_view tokenKey, std::string_view sessionKey) {
    const Bytes plain(sessionKey.begin(), sessionKey.end());
    const Bytes token = EncipherEcb(tokenKey, plain);
    return HexOf(std::string_view(reinterpret_cast<const char*>(token.data()), token.size()));
}

Visit IssueVisit(Choices& choices, const VisitRequest& request, const BankSettings& settings) {
    KeyIndices indices{};
    if (request.nono) {
        indices = IndicesOf(*request.nono);
    } else {
        // A given nono uses no draws, so with the same seed the session key then starts from the
        // first draw and differs from that of a run without nono.
        for (auto& index : indices) index = static_cast<std::uint16_t>(choices.Below(kKeyTableLength));
    }
    std::string sessionKey;
    if (request.sessionKey) {
        RequireSessionKey(*request.sessionKey, settings, "--session-key");
        sessionKey = *request.sessionKey;
    } else {
        sessionKey = settings.bankCode;
        while (sessionKey.size() < kSessionKeyLength)
            sessionKey.push_back(
                kSessionKeyCharacters[choices.Below(static_cast<std::uint32_t>(kSessionKeyCharacters.size()))]);
    }
    Visit visit;
    // Rebuilt from the indices even when nono was given; the exchange undoes itself, so the same
    // digits come out.
    visit.nono = NonoOf(indices);
    visit.tokenKey = TokenKeyOf(indices, settings.keyTable);
    visit.sessionKey = sessionKey;
    visit.token = MakeToken(visit.tokenKey, visit.sessionKey);
    return visit;
}

}  // namespace kova::bank
