// The Windows platform layer under the ANSI code page 950: the codec, and the
// kernel services (the named block, Sleep, the version).
#include <windows.h>

#include <cstring>

#include "platform/win/WinAnsiCodec.h"
#include "platform/win/WinKernelServices.h"
#include "tests/wine/client/Checks.h"

namespace kova::wine {
namespace {

void CodecChecks(Checks& c) {
    c.Expect(GetACP() == 950, "the bench runs under ANSI code page 950", std::to_string(GetACP()));
    WinAnsiCodec codec;
    const std::string big5 = codec.ToAnsi(u"\u8acb\u5728A");  // 請在A
    c.Expect(big5 == "\xBD\xD0\xA6\x62" "A", "wide to Big5");
    c.Expect(codec.FromAnsi("\xBD\xD0\xA6\x62" "A") == u"\u8acb\u5728A", "Big5 to wide");
    c.Expect(codec.ToAnsi(u"a\xd800z") == "a?z", "an unpaired surrogate becomes '?'", codec.ToAnsi(u"a\xd800z"));
    c.Expect(codec.ToAnsi(u"\u0e01") == "?", "a character outside the code page becomes '?'");
    c.Expect(codec.ToAnsi(u"").empty() && codec.FromAnsi("").empty(), "empty stays empty");
}

void KernelChecks(Checks& c) {
    constexpr const char* kName = "KovaBenchFileMap";
    WinKernelServices kernel(kName);
    c.Expect(!kernel.ReadSharedSessionBlock().has_value(), "no block before another program publishes one");

    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        static_cast<DWORD>(kSharedSessionBlockSize), kName);
    auto* view = mapping ? static_cast<std::uint8_t*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
    c.Expect(view != nullptr, "a published block");
    if (view) {
        for (std::size_t i = 0; i < kSharedSessionBlockSize; ++i) view[i] = static_cast<std::uint8_t>(i * 7 + 1);
        const std::optional<SharedSessionBlock> block = kernel.ReadSharedSessionBlock();
        c.Expect(block.has_value(), "the block is read");
        c.Expect(block && std::memcmp(block->data(), view, kSharedSessionBlockSize) == 0, "all 364 bytes of it");
        UnmapViewOfFile(view);
    }
    if (mapping) CloseHandle(mapping);
    c.Expect(!kernel.ReadSharedSessionBlock().has_value(), "gone with the program that published it");

    c.Expect(kernel.OsMajorVersion() == LOBYTE(LOWORD(GetVersion())), "the major version of GetVersion");
    const DWORD start = GetTickCount();
    kernel.Sleep(50);
    c.Expect(GetTickCount() - start >= 40, "Sleep waits");
}

}  // namespace

void PlatformChecks(Checks& c) {
    CodecChecks(c);
    KernelChecks(c);
}

}  // namespace kova::wine
