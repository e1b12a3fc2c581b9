// Looks into every block the program hands back to operator delete while a
// watch is armed, for the bytes of a secret: a block that still holds them
// when it is freed left the secret in the heap. The test binary's operator
// new and delete are replaced for this (FreedMemoryWatch.cpp); memory the
// script engine or the C library allocate with malloc is not seen.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kova::test {

class FreedMemoryWatch {
public:
    // Arms the watch for the UTF-16LE bytes of `text` (1 to 32 units), as a
    // wide string holds them.
    explicit FreedMemoryWatch(std::u16string_view text);
    ~FreedMemoryWatch();
    FreedMemoryWatch(const FreedMemoryWatch&) = delete;
    FreedMemoryWatch& operator=(const FreedMemoryWatch&) = delete;

    // A freed block held the pattern since the watch was armed.
    bool Seen() const;
    // Blocks looked into since the watch was armed (shows that the hook runs).
    std::size_t BlocksLookedInto() const;
};

// The UTF-16LE bytes of `text`, as a wide string holds them.
std::string Utf16Bytes(std::u16string_view text);

}  // namespace kova::test
