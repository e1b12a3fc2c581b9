// The C++ signature of a VUVADUVI vtable slot, from the member's kind and
// types: what the dispatch face instantiates for each member.
#pragma once

#include <cstddef>
#include <optional>

#include "engine/MemberTable.h"

namespace kova::control {

// The members of VUVADUVI after IDispatch's seven slots.
inline constexpr std::size_t kInterfaceMembers = 157;

enum class SlotShape {
    OutText,           // (BSTR* pVal): a get of a text, GetComVersion
    OutLong,           // (LONG* pVal): a get of a number, a method without arguments
    Text1OutLong,      // (BSTR, LONG* pVal)
    Text2OutLong,      // (BSTR, BSTR, LONG* pVal)
    Text3OutLong,      // (BSTR, BSTR, BSTR, LONG* pVal)
    InText,            // (BSTR newVal): a put of a text
    InLong,            // (LONG newVal): a put of a number
};

// Nothing for a member the face cannot carry (a number argument of a method).
std::optional<SlotShape> ShapeOf(const Member& member);

}  // namespace kova::control
