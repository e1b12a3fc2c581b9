#include "tools/fisc-card/Apdu.h"

namespace kova::fisc {

std::optional<Command> ParseCommand(std::span<const std::uint8_t> apdu) {
    if (apdu.size() < 4) return std::nullopt;
    Command c{apdu[0], apdu[1], apdu[2], apdu[3]};
    const std::size_t rest = apdu.size() - 4;
    if (rest == 0) return c;
    if (rest == 1) {
        c.le = apdu[4];
        return c;
    }
    const std::size_t lc = apdu[4];
    if (lc == 0) return std::nullopt;  // extended lengths are not spoken here
    if (rest != 1 + lc && rest != 2 + lc) return std::nullopt;
    c.hasLc = true;
    c.data.assign(apdu.begin() + 5, apdu.begin() + 5 + static_cast<std::ptrdiff_t>(lc));
    if (rest == 2 + lc) c.le = apdu.back();
    return c;
}

Bytes Respond(std::uint16_t status, Bytes data) {
    data.push_back(static_cast<std::uint8_t>(status >> 8));
    data.push_back(static_cast<std::uint8_t>(status & 0xFF));
    return data;
}

std::uint16_t StatusOf(std::span<const std::uint8_t> response) {
    if (response.size() < 2) return 0;
    return static_cast<std::uint16_t>(response[response.size() - 2] << 8 | response.back());
}

std::string ToHex(std::span<const std::uint8_t> bytes, bool spaced) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (spaced && i > 0) out += ' ';
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0F];
    }
    return out;
}

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

std::optional<Bytes> ParseHex(std::string_view text) {
    Bytes out;
    int high = -1;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            if (high >= 0) return std::nullopt;  // a blank inside a byte
            continue;
        }
        const int d = HexDigit(c);
        if (d < 0) return std::nullopt;
        if (high < 0) {
            high = d;
        } else {
            out.push_back(static_cast<std::uint8_t>(high << 4 | d));
            high = -1;
        }
    }
    if (high >= 0) return std::nullopt;
    return out;
}

}  // namespace kova::fisc
