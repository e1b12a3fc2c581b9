// The errors the host raises into the script, with the texts and numbers a
// Windows script host gives them (number = 0x800A0000 + code), so that a
// page's catch blocks see the same thing on both hosts.
#pragma once

#include <cstdint>

#include <duktape.h>

namespace kova::host {

enum class ScriptError {
    CannotCreateObject,
    NoSuchMember,
    TypeMismatch,
    Overflow,
    WrongArgumentCount,
    ArgumentNotOptional,
    SubscriptOutOfRange,
    OutOfMemory,
    Unexpected,
};

const char* ScriptErrorMessage(ScriptError error);
std::int32_t ScriptErrorNumber(ScriptError error);

// Throws an Error with `message`, `description` and `number` at the script
// line that called into the host. Longjumps: call it only where no C++ object
// with a destructor is alive between here and the engine.
[[noreturn]] void RaiseScriptError(duk_context* ctx, ScriptError error);

// The line of the innermost script function on the call stack, or 0.
int CurrentScriptLine(duk_context* ctx);

}  // namespace kova::host
