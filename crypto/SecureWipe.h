// Wiping secrets (PIN texts, PIN blocks, command buffers that carried them)
// in a way the compiler may not drop as a dead store.
#pragma once

#include <cstddef>

namespace kova {

void SecureWipe(void* data, std::size_t size);

}  // namespace kova
