// Opening the component's enciphered outputs. Each is the component's
// EncryptTextToHex: the plain text right-filled with "0" characters to a
// multiple of 16 bytes, AES-128 ECB under the session key, upper-case hex.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kova::bank {

inline constexpr std::size_t kAccountSlots = 8;
inline constexpr std::size_t kAccountLength = 16;
inline constexpr std::size_t kCardNoLength = 32;
inline constexpr std::size_t kIdLength = 16;
inline constexpr std::string_view kEmptySlot = "0000000000000000";

using AccountSlots = std::array<std::string, kAccountSlots>;

// `text` right-filled with "0" to a multiple of 16 bytes (the empty text
// stays empty).
std::string FilledText(std::string_view text);

struct Opened {
    bool match = false;
    std::string plain;  // the whole deciphered text, its filling included
};

// Deciphers `hex` under the session key and compares it with the expected
// text, filled. MalformedInput when `hex` is not hex or not the length the
// expected text gives; `what` names the output in the text.
Opened OpenOutput(std::string_view sessionKey, std::string_view what, std::string_view hex,
                  std::string_view expected);

// The login's plain text: the card number (32 hex digits, taken in upper
// case), the eight account slots (16 characters each), the session key.
// MalformedInput for a card number or slot of another form.
std::string LoginText(std::string_view cardNo, const AccountSlots& accounts, std::string_view sessionKey);

}  // namespace kova::bank
