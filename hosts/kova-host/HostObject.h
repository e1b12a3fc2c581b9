// An object of the host (WScript, WScript.Arguments) whose members are found
// by name without regard to case, as a script host's objects are.
#pragma once

#include <span>

#include <duktape.h>

namespace kova::host {

struct HostMember {
    const char* name;
    duk_c_function function;
    duk_idx_t argumentCount;  // or DUK_VARARGS
    bool isProperty;          // reading it calls the function with no arguments
};

// Replaces the object or function on top of the stack by a host object over
// it: reading a member gives the property's value or the method; reading an
// unknown name, and writing any, raises "Object doesn't support this property
// or method". Calling it calls the function underneath. `members` must live
// as long as the heap.
void MakeHostObject(duk_context* ctx, std::span<const HostMember> members);

}  // namespace kova::host
