// The state of the module beside the engine, shared by every control instance
// of the process.
#pragma once

#include <array>
#include <cstdint>

#include "layers/CardLayer.h"
#include "layers/Text.h"

namespace kova {

inline constexpr std::size_t kErrorTextSize = 200;

struct ProcessState {
    ScardContext SCardContext = 0;
    ScardHandle CardHandle = 0;
    std::array<char, kErrorTextSize> ErrorText{};  // NUL-terminated 8-bit text
    Text ReaderName = Text::Ascii("");
    Text CardNo = Text::Ascii("");
    Text SessionKey = Text::Ascii("");
    Text PlainSessionKey = Text::Ascii("");
    bool PinVerified = false;
    bool InquiryDone = false;
};

// The module's one instance.
ProcessState& TheProcessState();

}  // namespace kova
