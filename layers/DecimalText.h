// Reading a decimal number out of 8-bit text the way the C library's strtol
// reads base 10: leading blanks (space, \t \n \v \f \r), an optional sign,
// then digits up to the first other character (a NUL included). A text
// without leading digits gives 0. The value is 32-bit signed; beyond its range
// it stops at INT32_MAX or INT32_MIN, as strtol does with the 32-bit long of
// the Windows build.
#pragma once

#include <cstdint>
#include <string_view>

namespace kova {

std::int32_t ReadDecimal(std::string_view text);

}  // namespace kova
