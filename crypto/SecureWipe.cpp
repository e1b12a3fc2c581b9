#include "crypto/SecureWipe.h"

#include <cstring>

namespace kova {
namespace {

// glibc has explicit_bzero since 2.25; mingw-w64 and older C libraries do
// not, and SecureZeroMemory would need windows.h, which the core never
// includes. There a volatile pointer keeps every store.
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 25))
void Wipe(void* data, std::size_t size) { explicit_bzero(data, size); }
#else
void Wipe(void* data, std::size_t size) {
    volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
    while (size--) *p++ = 0;
#if defined(__GNUC__)
    __asm__ __volatile__("" : : "r"(data) : "memory");
#endif
}
#endif

}  // namespace

void SecureWipe(void* data, std::size_t size) {
    if (data != nullptr && size != 0) Wipe(data, size);
}

}  // namespace kova
