// The IDL of the module's type library, written from the member table.
// control/KOVA_RUV.idl is this text, checked in for the Windows build; a test
// keeps the two equal (kova_idl --write regenerates the file).
#pragma once

#include <string>

#include "engine/MemberTable.h"

namespace kova::control {

// One member's line inside the interface block, without indentation.
std::string IdlMemberLine(const Member& member);
// The whole IDL file (UTF-8, LF line ends).
std::string TypeLibraryIdl();

}  // namespace kova::control
