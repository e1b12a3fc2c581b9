// The kernel side of the card layer on Linux: the shared session block as the
// POSIX shared-memory object "/FileMap" (same 364-byte layout as the Windows
// mapping of that name), Sleep, and the version reported in place of
// Windows' GetVersion.
#pragma once

#include "platform/pcsc/KernelServices.h"

namespace kova {

// Linux reports Windows major version 10: the version only decides whether
// the recovery path meant for Windows before 2000 (major below 5) runs, and
// this build stands for a current Windows. The kernel's own version means
// nothing there.
inline constexpr std::uint32_t kLinuxReportedOsMajor = 10;

inline constexpr const char* kSharedSessionObjectName = "/FileMap";

class LinuxKernelServices final : public KernelServices {
public:
    // `objectName` is the shared-memory object to read; tests use their own.
    explicit LinuxKernelServices(const char* objectName = kSharedSessionObjectName) : objectName_(objectName) {}
    std::optional<SharedSessionBlock> ReadSharedSessionBlock() override;
    void Sleep(std::uint32_t milliseconds) override;
    std::uint32_t OsMajorVersion() override { return kLinuxReportedOsMajor; }

private:
    const char* objectName_;
};

}  // namespace kova
