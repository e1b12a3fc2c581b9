// The ANSI code page codec: the one place where wide text and the process's
// 8-bit text meet. The platform layer provides the implementation (iconv on
// Linux, the Win32 code page functions on Windows); the core only sees this.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace kova {

class AnsiCodec {
public:
    virtual ~AnsiCodec() = default;
    // Wide to 8-bit. Characters that the code page lacks, and unpaired
    // surrogates, become '?'.
    virtual std::string ToAnsi(std::u16string_view wide) const = 0;
    // The byte count ToAnsi would give, measured without handing out the
    // 8-bit text: any buffer the conversion needs is wiped before it returns,
    // so a PIN can be measured without leaving its 8-bit form behind.
    virtual std::size_t AnsiLength(std::u16string_view wide) const = 0;
    // 8-bit to wide. A byte (or byte pair) that does not convert becomes '?'.
    virtual std::u16string FromAnsi(std::string_view ansi) const = 0;
    // The same into `out`, with no heap copy where the codec can: the number
    // of units written, or kDoesNotFit (then `out` holds nothing meaningful).
    static constexpr std::size_t kDoesNotFit = static_cast<std::size_t>(-1);
    virtual std::size_t FromAnsi(std::string_view ansi, std::span<char16_t> out) const;
};

// The codec every Text uses. The platform layer installs its own at start;
// until then a plain Latin-1 codec is in force.
const AnsiCodec& Ansi();
void SetAnsiCodec(const AnsiCodec* codec);

}  // namespace kova
