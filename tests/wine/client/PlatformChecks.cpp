// The Windows platform layer under the ANSI code page 950: the codec, and the
// kernel services (the named block, Sleep, the version).
#include <windows.h>

#include <string>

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

// A block published under `name` as another program would: a mapping of
// `size` bytes in the paging file, or over a file of that size, filled with
// a pattern.
class PublishedMapping {
public:
    enum class Backing { PagingFile, File };

    PublishedMapping(const std::string& name, Backing backing, DWORD size) {
        if (backing == Backing::File) {
            char folder[MAX_PATH];
            GetTempPathA(MAX_PATH, folder);
            path_ = std::string(folder) + name + ".bin";
            file_ = CreateFileA(path_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_TEMPORARY, nullptr);
            if (file_ == INVALID_HANDLE_VALUE) return;
            std::string zeros(size, '\0');
            DWORD written = 0;
            WriteFile(file_, zeros.data(), size, &written, nullptr);
        }
        // Over a file, size 0 is the file's size.
        mapping_ = CreateFileMappingA(file_, nullptr, PAGE_READWRITE, 0, backing == Backing::File ? 0 : size,
                                      name.c_str());
        if (!mapping_) return;
        view_ = static_cast<std::uint8_t*>(MapViewOfFile(mapping_, FILE_MAP_WRITE, 0, 0, 0));
        if (view_)
            for (DWORD i = 0; i < size; ++i) view_[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    ~PublishedMapping() { Close(); }

    bool Published() const { return view_ != nullptr; }
    // The pattern's first 364 bytes.
    static bool HoldsThePattern(const SharedSessionBlock& block) {
        for (std::size_t i = 0; i < block.size(); ++i)
            if (block[i] != static_cast<std::uint8_t>(i * 7 + 1)) return false;
        return true;
    }
    // The publisher lets go of its block (as when it ends).
    void Close() {
        if (view_) UnmapViewOfFile(view_);
        if (mapping_) CloseHandle(mapping_);
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
        if (!path_.empty()) DeleteFileA(path_.c_str());
        view_ = nullptr;
        mapping_ = nullptr;
        file_ = INVALID_HANDLE_VALUE;
        path_.clear();
    }

private:
    std::string path_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    HANDLE mapping_ = nullptr;
    std::uint8_t* view_ = nullptr;
};

struct BlockCase {
    const char* what;
    PublishedMapping::Backing backing;
    DWORD size;
    bool adopted;
};

// The block is read whole, and kept: it stays available while the reading
// object holds it, after its publisher let go. A mapping shorter than the
// block is refused (its region is a whole page, but its end is where the
// publisher put it).
constexpr BlockCase kBlockCases[] = {
    {"in the paging file, 364 bytes", PublishedMapping::Backing::PagingFile, 364, true},
    {"over a file of 364 bytes", PublishedMapping::Backing::File, 364, true},
    {"over a file of 4000 bytes", PublishedMapping::Backing::File, 4000, true},
    {"over a file of 363 bytes", PublishedMapping::Backing::File, 363, false},
    {"over a file of 100 bytes", PublishedMapping::Backing::File, 100, false},
};

void BlockChecks(Checks& c, const BlockCase& test, int n) {
    const std::string name = "KovaBenchFileMap" + std::to_string(n);
    const std::string what = std::string("a block ") + test.what;
    {
        WinKernelServices kernel(name.c_str());
        c.Expect(!kernel.ReadSharedSessionBlock().has_value(), what + ": none before it is published");
        PublishedMapping publisher(name, test.backing, test.size);
        c.Expect(publisher.Published(), what + ": published");
        const std::optional<SharedSessionBlock> block = kernel.ReadSharedSessionBlock();
        if (!test.adopted) {
            c.Expect(!block.has_value(), what + ": refused");
            return;
        }
        c.Expect(block && PublishedMapping::HoldsThePattern(*block), what + ": all 364 bytes of it read");
        publisher.Close();
        const std::optional<SharedSessionBlock> kept = kernel.ReadSharedSessionBlock();
        c.Expect(kept && PublishedMapping::HoldsThePattern(*kept), what + ": still read after its publisher let go");
        WinKernelServices later(name.c_str());
        const std::optional<SharedSessionBlock> again = later.ReadSharedSessionBlock();
        c.Expect(again && PublishedMapping::HoldsThePattern(*again),
                 what + ": found by a reader that comes later, while the first holds it");
    }
    c.Expect(!WinKernelServices(name.c_str()).ReadSharedSessionBlock().has_value(),
             what + ": gone once no one holds it");
}

void KernelChecks(Checks& c) {
    int n = 0;
    for (const BlockCase& test : kBlockCases) BlockChecks(c, test, ++n);

    WinKernelServices kernel("KovaBenchNoFileMap");
    c.Expect(kernel.OsMajorVersion() == LOBYTE(LOWORD(GetVersion())), "the major version of GetVersion");
    // The performance counter, not GetTickCount: Wine's tick count is a
    // copy that the server refreshes and may lag behind.
    LARGE_INTEGER frequency{}, start{}, end{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    kernel.Sleep(50);
    QueryPerformanceCounter(&end);
    c.Expect((end.QuadPart - start.QuadPart) * 1000 >= 45 * frequency.QuadPart, "Sleep waits");
}

}  // namespace

void PlatformChecks(Checks& c) {
    CodecChecks(c);
    KernelChecks(c);
}

}  // namespace kova::wine
