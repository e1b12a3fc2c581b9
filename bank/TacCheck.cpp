/*
 * Computes the TAC that a card key gives for a transaction and compares it with the one presented.
 * CheckTac refuses malformed input first, so a false `match` it returns means well-formed input
 * with a different TAC.
 */
#include "bank/TacCheck.h"

#include <algorithm>

#include "tools/fisc-card/CardDescription.h"

namespace kova::bank {

TacVerdict CheckTac(const fisc::CardKey& cardKey, std::span<const std::uint8_t> text, std::string_view iccSeqNo,
                    std::string_view tac) {
    RequireDecimalDigits("IccSeqNo", iccSeqNo, kIccSeqNoLength);
    RequireHexDigits("TAC", tac, kTacHexLength);
    if (text.empty() || text.size() > kLongestText)
        throw MalformedInput("the transaction text has " + std::to_string(text.size()) +
                             " bytes; 1 to 255 expected");
    const fisc::Block8 expected = fisc::ComputeTac(cardKey, iccSeqNo, text);
    TacVerdict verdict;
    verdict.expectedTac = HexOf(std::string_view(reinterpret_cast<const char*>(expected.data()), expected.size()));
    // HexOf gives upper case, so a TAC typed in lower case must be raised before comparing.
    verdict.match = UpperCase(tac) == verdict.expectedTac;
    return verdict;
}

fisc::CardKey CardKeyOf(std::string_view hex) {
    fisc::CardKey key{};
    // Exactly two digits per key byte: this makes ParseHex succeed and keeps the copy within
    // `key`.
    RequireHexDigits("card key", hex, 2 * key.size());
    const auto bytes = ParseHex(hex);
    std::copy(bytes->begin(), bytes->end(), key.begin());
    return key;
}

fisc::CardKey CardKeyFromDescription(const std::string& fileOrName) {
    // A slash or dot marks a path: "normal" becomes normal.card in the sample directory, while
    // "./normal" is used as it stands.
    const bool isName = !fileOrName.empty() && fileOrName.find_first_of("/.") == std::string::npos;
    const std::string path = isName ? std::string(KOVA_FISC_CARDS_DIR) + "/" + fileOrName + ".card" : fileOrName;
    const fisc::DescriptionResult result = fisc::LoadCardDescription(path);
    if (!result.card) {
        // Trailing newlines go first, then inner ones become ';', so the message stays on one line
        // without ending in a stray ';'.
        std::string text = result.ErrorText(path);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        std::replace(text.begin(), text.end(), '\n', ';');
        throw MalformedInput("--card " + fileOrName + ": " + text);
    }
    return result.card->cardKey;
}

}  // namespace kova::bank
