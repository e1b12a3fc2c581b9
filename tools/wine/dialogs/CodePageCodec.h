// The ANSI codec of the Wine programs: the process's ANSI code page through
// the Win32 conversion functions (950 when Wine runs with a zh_TW locale).
#pragma once

#include "layers/AnsiCodec.h"

namespace kova::wine {

class CodePageCodec final : public AnsiCodec {
public:
    std::string ToAnsi(std::u16string_view wide) const override;
    std::u16string FromAnsi(std::string_view ansi) const override;
};

}  // namespace kova::wine
