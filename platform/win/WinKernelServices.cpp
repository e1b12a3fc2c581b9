#include "platform/win/WinKernelServices.h"

#include <windows.h>

#include <cstring>

namespace kova {

WinKernelServices::~WinKernelServices() {
    if (view_) UnmapViewOfFile(view_);
    if (mapping_) CloseHandle(mapping_);
}

std::optional<SharedSessionBlock> WinKernelServices::ReadSharedSessionBlock() {
    if (!view_) {
        HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, mappingName_);
        if (!mapping) return std::nullopt;
        // A view of the block's 364 bytes: the system refuses it when they
        // lie beyond the end of the publisher's mapping, so a shorter one is
        // never read past its end. (The region of a view is whole pages and
        // tells nothing about the mapping's size.)
        const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, kSharedSessionBlockSize);
        if (!view) {
            CloseHandle(mapping);
            return std::nullopt;
        }
        mapping_ = mapping;
        view_ = view;
    }
    SharedSessionBlock block;
    std::memcpy(block.data(), view_, kSharedSessionBlockSize);
    return block;
}

void WinKernelServices::Sleep(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

std::uint32_t WinKernelServices::OsMajorVersion() { return LOBYTE(LOWORD(GetVersion())); }

}  // namespace kova
