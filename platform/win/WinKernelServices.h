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
    // Closes the block's view and mapping. The module's own object is never
    // destroyed: there they stay open for the life of the process.
    ~WinKernelServices() override;
    WinKernelServices(const WinKernelServices&) = delete;
    WinKernelServices& operator=(const WinKernelServices&) = delete;

    // The first block found is kept open (mapping handle and view), so that
    // it outlives the program that published it while this process runs: a
    // process that loads the control later still finds it. Later calls read
    // the kept view.
    std::optional<SharedSessionBlock> ReadSharedSessionBlock() override;
    void Sleep(std::uint32_t milliseconds) override;
    std::uint32_t OsMajorVersion() override;

private:
    const char* mappingName_;
    void* mapping_ = nullptr;     // HANDLE
    const void* view_ = nullptr;  // the block's 364 bytes
};

}  // namespace kova
