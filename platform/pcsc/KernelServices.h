// The parts of the card layer that are not PC/SC: the shared session block
// "FileMap", Sleep and the operating system's version. Each platform gives
// its own (platform/linux, platform/win); the PC/SC backend takes one.
#pragma once

#include <cstdint>
#include <optional>

#include "layers/CardLayer.h"

namespace kova {

class KernelServices {
public:
    virtual ~KernelServices() = default;
    // The block "FileMap" published by another program, opened read-only and
    // copied; nothing when there is none, it cannot be mapped or it is
    // shorter than the block's 364 bytes.
    virtual std::optional<SharedSessionBlock> ReadSharedSessionBlock() = 0;
    virtual void Sleep(std::uint32_t milliseconds) = 0;
    // GetVersion's low byte: the major version of Windows (or what the
    // platform reports in its place).
    virtual std::uint32_t OsMajorVersion() = 0;
};

}  // namespace kova
