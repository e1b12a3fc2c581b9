// The ANSI code page on Windows: the process's CP_ACP.
#pragma once

#include "layers/AnsiCodec.h"

namespace kova {

class WinAnsiCodec final : public AnsiCodec {
public:
    std::string ToAnsi(std::u16string_view wide) const override;
    std::size_t AnsiLength(std::u16string_view wide) const override;
    std::u16string FromAnsi(std::string_view ansi) const override;
    std::size_t FromAnsi(std::string_view ansi, std::span<char16_t> out) const override;
};

}  // namespace kova
