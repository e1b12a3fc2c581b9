#include "platform/win/WinKernelServices.h"

#include <windows.h>

#include <cstring>

namespace kova {

std::optional<SharedSessionBlock> WinKernelServices::ReadSharedSessionBlock() {
    HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, mappingName_);
    if (!mapping) return std::nullopt;
    std::optional<SharedSessionBlock> block;
    if (const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0)) {
        // A mapping smaller than the block is not the one we know: read
        // nothing rather than past its end.
        MEMORY_BASIC_INFORMATION region{};
        if (VirtualQuery(view, &region, sizeof region) == sizeof region &&
            region.RegionSize >= kSharedSessionBlockSize) {
            block.emplace();
            std::memcpy(block->data(), view, kSharedSessionBlockSize);
        }
        UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
    return block;
}

void WinKernelServices::Sleep(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

std::uint32_t WinKernelServices::OsMajorVersion() { return LOBYTE(LOWORD(GetVersion())); }

}  // namespace kova
