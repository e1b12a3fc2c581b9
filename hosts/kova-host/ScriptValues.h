// Values between the script engine and the member table.
#pragma once

#include <string_view>

#include <duktape.h>

#include "engine/MemberTable.h"
#include "hosts/kova-host/OleConversion.h"

namespace kova::host {

// Marks the object at `index` as one of the host's own (the control, WScript,
// its Arguments): such an object has no value a member could take.
void MarkHostObject(duk_context* ctx, duk_idx_t index);
bool IsHostObject(duk_context* ctx, duk_idx_t index);

// With the proxy's target below its handler on the stack: puts the get (3
// arguments), set (4) and has (2) traps on the handler and replaces both by
// the proxy.
void PushHostProxy(duk_context* ctx, duk_c_function get, duk_c_function set, duk_c_function has);

// Replaces each script object from `first` to the top of the stack by its
// primitive value, as the script's own conversion gives it (an array's items
// joined by ",", a Date's text). May run script code, which may throw.
void ReduceToPrimitives(duk_context* ctx, duk_idx_t first);

// What OLE Automation sees of the value at `index`. Does not throw.
ScriptValue ReadScriptValue(duk_context* ctx, duk_idx_t index);

void PushText(duk_context* ctx, std::u16string_view text);
// A member's result or a get's value: a text as a string (a null text as
// ""), an int32 as a number; a member that left its out-value empty gives ""
// or 0 by its declared type.
void PushMemberValue(duk_context* ctx, ValueType declared, const Value& value);

}  // namespace kova::host
