// A card command as the engine's exchange takes it: seven texts, CLA, INS,
// P1, P2 (two hex digits each), Lc with its data (present together or not at
// all) and Le (optional). The texts live inside the object, so a command that
// carries a PIN block is wiped with it: every copy wipes itself when it goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kova {

// The longest command APDU: header, Lc, 255 data bytes, Le.
inline constexpr std::size_t kMaxCommandApdu = 261;

class ApduText {
public:
    static constexpr std::size_t kMaxDataDigits = 2 * 255;

    ApduText() { data_[0] = '\0'; }  // every header text empty, no Lc, no Le
    ApduText(std::string_view cla, std::string_view ins, std::string_view p1, std::string_view p2);
    // A copy holds the texts alone (and wipes itself like any).
    ApduText(const ApduText& other);
    ApduText& operator=(const ApduText& other);
    ~ApduText();

    // Lc and its data as hex text (at most 510 digits). Throws
    // std::length_error on a longer text or a header text over two digits.
    ApduText& WithData(std::string_view lc, std::string_view dataHex);
    ApduText& WithLe(std::string_view le);

    // The command from seven texts of any length (absent parts are null):
    // only what the command bytes are built from is kept, the first two
    // characters of each one-byte text and the first 510 data digits, so
    // the bytes are those of the whole texts and nothing is refused.
    static ApduText FromTexts(const char* cla, const char* ins, const char* p1, const char* p2, const char* lc,
                              const char* data, const char* le);

    const char* Cla() const { return h_.cla; }
    const char* Ins() const { return h_.ins; }
    const char* P1() const { return h_.p1; }
    const char* P2() const { return h_.p2; }
    // Absent parts are null pointers, as the exchange expects.
    const char* Lc() const { return h_.hasLc ? h_.lc : nullptr; }
    const char* Data() const { return h_.hasLc ? data_ : nullptr; }
    const char* Le() const { return h_.hasLe ? h_.le : nullptr; }

    // Clears every text now (the command was sent and carried a secret).
    void Wipe();

private:
    struct Header {
        char cla[3], ins[3], p1[3], p2[3], lc[3], le[3];
        bool hasLc, hasLe;
        std::size_t dataDigits;  // the data text's length
    };
    Header h_{};
    // The data digits and their NUL; only those are ever read, copied or
    // wiped (what lies past them is not part of the command).
    char data_[kMaxDataDigits + 1];
};

// The command bytes: CLA INS P1 P2, then Lc and Lc data bytes when Lc is
// present (an empty Lc gives 00 and no data; missing data digits give 00),
// then Le when present (empty: 00); digits read by HexByteAt. `out` must hold
// kMaxCommandApdu bytes. Returns the length.
std::uint32_t BuildCommandApdu(const ApduText& command, std::span<std::uint8_t> out);

}  // namespace kova
