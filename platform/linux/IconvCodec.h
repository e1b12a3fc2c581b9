// The ANSI code page on Linux: iconv with the Windows code page (CP950 by
// default). The codec opens one iconv descriptor per direction when it is
// made and keeps them, one conversion at a time, for its life. ASCII text
// skips iconv when the code page maps it to itself.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "layers/AnsiCodec.h"

namespace kova {

class IconvCodec final : public AnsiCodec {
public:
    explicit IconvCodec(std::string codePageName);
    ~IconvCodec() override;
    IconvCodec(const IconvCodec&) = delete;
    IconvCodec& operator=(const IconvCodec&) = delete;
    std::string ToAnsi(std::u16string_view wide) const override;
    std::size_t AnsiLength(std::u16string_view wide) const override;
    // The same, converting through the caller's `scratch` (at least a few
    // bytes), which is zero when it returns.
    std::size_t AnsiLength(std::u16string_view wide, std::span<char> scratch) const;
    std::u16string FromAnsi(std::string_view ansi) const override;
    std::size_t FromAnsi(std::string_view ansi, std::span<char16_t> out) const override;

private:
    // Converts `ansi`, handing every UTF-16 unit to `put`.
    template <typename Put>
    void FromAnsiThrough(std::string_view ansi, Put put) const;

    struct Descriptors;
    std::string codePage_;
    std::unique_ptr<Descriptors> descriptors_;
    bool asciiAsIs_ = false;  // the code page converts ASCII to itself both ways
};

// The codec for the build's ANSI code page; installs it as the process codec.
const AnsiCodec& InstallPlatformCodec();

}  // namespace kova
