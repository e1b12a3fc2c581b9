// The kernel side of the Windows card layer.
#include <windows.h>

#include <cstring>

#include "platform/win/WinCardLayer.h"

namespace kova {
namespace {

constexpr const char* kSharedBlockName = "FileMap";

}  // namespace

std::optional<SharedSessionBlock> WinCardLayer::ReadSharedSessionBlock() {
    HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, kSharedBlockName);
    if (!mapping) return std::nullopt;
    std::optional<SharedSessionBlock> block;
    if (const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0)) {
        // A block smaller than ours is not the one we know: read nothing
        // rather than past its end.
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

void WinCardLayer::Sleep(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

std::uint32_t WinCardLayer::OsMajorVersion() { return LOBYTE(LOWORD(GetVersion())); }

}  // namespace kova
