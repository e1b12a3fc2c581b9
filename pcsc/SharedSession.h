// The shared session block "FileMap" that another program of the desktop
// session publishes: 364 bytes, little-endian, texts 8-bit and NUL-terminated
// within their fields. This program only reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "layers/CardLayer.h"

namespace kova::session {

struct Field {
    std::size_t offset;
    std::size_t length;
};

inline constexpr Field kContext{0, 4};       // PC/SC context, unsigned 32-bit
inline constexpr Field kCardHandle{4, 4};    // PC/SC card handle, unsigned 32-bit
inline constexpr Field kUnusedValue{8, 4};
inline constexpr Field kUnusedText1{12, 50};
inline constexpr Field kReaderName{62, 100};
inline constexpr Field kUnusedText2{162, 100};
inline constexpr Field kCardNo{262, 102};
static_assert(kCardNo.offset + kCardNo.length == kSharedSessionBlockSize);

std::uint32_t ReadU32(const SharedSessionBlock& block, Field field);
// The text of a field up to its first NUL, never past the field's end (a
// field without a NUL gives all its bytes).
std::string ReadText(const SharedSessionBlock& block, Field field);

// For tests and the bench: the block another program would publish.
void WriteU32(SharedSessionBlock& block, Field field, std::uint32_t value);
void WriteText(SharedSessionBlock& block, Field field, const std::string& text);

}  // namespace kova::session
