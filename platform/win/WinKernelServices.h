// The kernel side of the card layer on Windows: the named file mapping
// "FileMap" (opened read-only, never created), Sleep and GetVersion.
#pragma once

#include "platform/pcsc/KernelServices.h"

namespace kova {

inline constexpr const char* kSharedSessionMappingName = "FileMap";

class WinKernelServices final : public KernelServices {
public:
    // `mappingName` is the mapping to read; tests use their own.
    explicit WinKernelServices(const char* mappingName = kSharedSessionMappingName) : mappingName_(mappingName) {}
    std::optional<SharedSessionBlock> ReadSharedSessionBlock() override;
    void Sleep(std::uint32_t milliseconds) override;
    std::uint32_t OsMajorVersion() override;

private:
    const char* mappingName_;
};

}  // namespace kova
