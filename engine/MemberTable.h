// The scriptable interface VUVADUVI as one table: every member in the type
// library's order with its DISPID, kind, parameters, result type and the
// engine operation bound to it. Every host dispatches through it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "engine/PinText.h"
#include "layers/Text.h"

namespace kova {

class CardEngine;

enum class MemberKind { Method, Get, Put };
enum class ValueType { Int32, String };

// A value crossing the scripting surface: nothing (the host's own empty
// value), an int32, a text, or a PIN (a text that wipes itself).
using Value = std::variant<std::monostate, std::int32_t, Text, PinText>;

struct Param {
    const char* name;
    ValueType type;
    // A PIN: the hosts hand it over as a PinText, so that their copy of the
    // argument is wiped with it. A Text given instead is taken as a PIN too.
    bool pin = false;
};

using Operation = Value (*)(CardEngine&, std::span<const Value>);

struct Member {
    std::int32_t dispid;
    const char* name;
    MemberKind kind;
    std::array<Param, 3> params;
    std::uint8_t paramCount;
    ValueType result;  // methods and gets; for puts the type of the value
    Operation operation;
    bool doesNothing;  // one of the five members bound to the empty operation
};

std::span<const Member> Members();
const char* KindName(MemberKind kind);

// The member of that name and kind (names compare case-insensitively, as
// IDispatch does); nullptr when there is none.
const Member* FindMember(std::string_view name, MemberKind kind);
const Member* FindMember(std::int32_t dispid, MemberKind kind);

// Calls the member's operation with arguments already of the declared types;
// the operation reads them in place, copying none.
// Never throws: an exception inside the engine becomes a result code for a
// method returning int32 and the host's empty value otherwise.
Value Invoke(CardEngine& engine, const Member& member, std::span<const Value> args);

}  // namespace kova
