/*
 * Checks an output by deciphering it and comparing plain texts, so a mismatch can still show what
 * the output held. LoginText assembles the one expected text that has several parts.
 */
#include "bank/Outputs.h"

#include "bank/BankCipher.h"
#include "bank/BankText.h"

namespace kova::bank {

std::string FilledText(std::string_view text) {
    std::string filled(text);
    // Rounds up to whole blocks: 17 characters give (17 + 15) / 16 * 16 = 32, while 16 stay 16.
    filled.resize((text.size() + kBlockBytes - 1) / kBlockBytes * kBlockBytes, '0');
    return filled;
}

Opened OpenOutput(std::string_view sessionKey, std::string_view what, std::string_view hex,
                  std::string_view expected) {
    const std::string filled = FilledText(expected);
    if (!IsHexDigits(hex)) throw MalformedInput(std::string(what) + ": not hex");
    const auto bytes = ParseHex(hex);
    // The filled length is a multiple of 16, so hex that passes is whole blocks for DecipherEcb.
    if (!bytes || hex.size() != 2 * filled.size())
        throw MalformedInput(std::string(what) + ": " + std::to_string(hex.size()) + " hex digits; " +
                             std::to_string(2 * filled.size()) + " expected for " +
                             std::to_string(expected.size()) + " characters");
    // ECB detects no wrong key; that too ends as a mismatch.
    const Bytes plain = DecipherEcb(sessionKey, *bytes);
    Opened opened;
    opened.plain.assign(plain.begin(), plain.end());
    opened.match = opened.plain == filled;
    return opened;
}

std::string LoginText(std::string_view cardNo, const AccountSlots& accounts, std::string_view sessionKey) {
    RequireHexDigits("CardNo", cardNo, kCardNoLength);
    std::string text = UpperCase(cardNo);
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        RequireLength("AccountNo" + std::to_string(i), accounts[i], kAccountLength);
        text += accounts[i];
    }
    return text + std::string(sessionKey);
}

}  // namespace kova::bank
