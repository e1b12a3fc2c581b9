// Command APDUs as the card model reads them, the status words it answers,
// and the hex helpers the model, its tests and its control channel share.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kova::fisc {

using Bytes = std::vector<std::uint8_t>;

// Status words the FISC card (and the second-generation reader) answer.
namespace sw {
inline constexpr std::uint16_t kOk = 0x9000;
inline constexpr std::uint16_t kNothingToDo = 0x6602;     // EXTERNAL AUTHENTICATE on an activated card
inline constexpr std::uint16_t kPinWrong = 0x6608;
inline constexpr std::uint16_t kPinNotVerified = 0x6610;
inline constexpr std::uint16_t kPinLocked = 0x6620;
inline constexpr std::uint16_t kReaderCancel = 0x69F0;    // user cancelled or let the reader time out
inline constexpr std::uint16_t kAuthFailed = 0x6300;
inline constexpr std::uint16_t kWrongLength = 0x6700;
inline constexpr std::uint16_t kSecurityNotSatisfied = 0x6982;
inline constexpr std::uint16_t kConditionsNotSatisfied = 0x6985;
inline constexpr std::uint16_t kNotAllowed = 0x6986;      // no current EF, or the file forbids it
inline constexpr std::uint16_t kFileNotFound = 0x6A82;
inline constexpr std::uint16_t kRecordNotFound = 0x6A83;
inline constexpr std::uint16_t kWrongP1P2 = 0x6A86;
inline constexpr std::uint16_t kWrongOffset = 0x6B00;
inline constexpr std::uint16_t kInsNotSupported = 0x6D00;
inline constexpr std::uint16_t kClaNotSupported = 0x6E00;
inline constexpr std::uint16_t kNoDiagnosis = 0x6F00;
}  // namespace sw

// A short command APDU (ISO/IEC 7816-3 cases 1 to 4).
struct Command {
    std::uint8_t cla = 0, ins = 0, p1 = 0, p2 = 0;
    bool hasLc = false;
    Bytes data;
    std::optional<std::uint8_t> le;  // the Le byte as sent (00 asks for everything)
};

// Reads the cases of a short APDU; nullopt for anything shorter than four
// bytes, an Lc of 00, or a length that fits no case.
std::optional<Command> ParseCommand(std::span<const std::uint8_t> apdu);

// Response data followed by SW1 SW2.
Bytes Respond(std::uint16_t status, Bytes data = {});
// The status word of a response (0 when it is shorter than two bytes).
std::uint16_t StatusOf(std::span<const std::uint8_t> response);

// Upper-case hex, two digits per byte; `spaced` puts a blank between bytes.
std::string ToHex(std::span<const std::uint8_t> bytes, bool spaced = false);
// Hex digits in either case, blanks allowed between bytes; nullopt for an
// odd digit count or any other character.
std::optional<Bytes> ParseHex(std::string_view text);

}  // namespace kova::fisc
