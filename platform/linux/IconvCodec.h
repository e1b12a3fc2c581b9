// The ANSI code page on Linux: iconv with the Windows code page (CP950 by
// default).
#pragma once

#include <span>
#include <string>

#include "layers/AnsiCodec.h"

namespace kova {

class IconvCodec final : public AnsiCodec {
public:
    explicit IconvCodec(std::string codePageName);
    std::string ToAnsi(std::u16string_view wide) const override;
    std::size_t AnsiLength(std::u16string_view wide) const override;
    // The same, converting through the caller's `scratch` (at least a few
    // bytes), which is zero when it returns.
    std::size_t AnsiLength(std::u16string_view wide, std::span<char> scratch) const;
    std::u16string FromAnsi(std::string_view ansi) const override;

private:
    std::string codePage_;
};

// The codec for the build's ANSI code page; installs it as the process codec.
const AnsiCodec& InstallPlatformCodec();

}  // namespace kova
