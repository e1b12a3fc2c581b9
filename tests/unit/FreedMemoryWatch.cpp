#include "tests/unit/FreedMemoryWatch.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace kova::test {
namespace {

// Plain globals: the hooks run inside operator delete and must not allocate.
constexpr std::size_t kMaxPattern = 64;
bool g_armed = false;
unsigned char g_pattern[kMaxPattern];
std::size_t g_patternSize = 0;
bool g_seen = false;
std::size_t g_blocks = 0;

void LookInto(const void* block, std::size_t size) noexcept {
    if (!g_armed || block == nullptr) return;
    ++g_blocks;
    const auto* begin = static_cast<const unsigned char*>(block);
    const auto* end = begin + size;
    if (std::search(begin, end, g_pattern, g_pattern + g_patternSize) != end) g_seen = true;
}

void* Allocate(std::size_t size) {
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

FreedMemoryWatch::FreedMemoryWatch(std::u16string_view text) {
    if (text.empty() || 2 * text.size() > kMaxPattern) throw std::invalid_argument("pattern size");
    // Written in place: a string made here would be freed while armed.
    g_patternSize = 0;
    for (char16_t c : text) {
        g_pattern[g_patternSize++] = static_cast<unsigned char>(c & 0xFF);
        g_pattern[g_patternSize++] = static_cast<unsigned char>(c >> 8);
    }
    g_seen = false;
    g_blocks = 0;
    g_armed = true;
}

FreedMemoryWatch::~FreedMemoryWatch() { g_armed = false; }

bool FreedMemoryWatch::Seen() const { return g_seen; }
std::size_t FreedMemoryWatch::BlocksLookedInto() const { return g_blocks; }

std::string Utf16Bytes(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

}  // namespace kova::test

// The replaceable allocation functions of this binary. Aligned forms keep the
// library's own.
void* operator new(std::size_t size) { return kova::test::Allocate(size); }
void* operator new[](std::size_t size) { return kova::test::Allocate(size); }
void operator delete(void* p) noexcept {
    if (p) kova::test::LookInto(p, malloc_usable_size(p));
    std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t size) noexcept {
    kova::test::LookInto(p, size);
    std::free(p);
}
void operator delete[](void* p, std::size_t size) noexcept { operator delete(p, size); }
