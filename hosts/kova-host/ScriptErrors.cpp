#include "hosts/kova-host/ScriptErrors.h"

#include <array>
#include <cstdlib>

namespace kova::host {
namespace {

struct ErrorRow {
    ScriptError error;
    std::int32_t code;
    const char* message;
};

constexpr std::array<ErrorRow, 9> kErrors = {{
    {ScriptError::CannotCreateObject, 429, "Automation server can't create object"},
    {ScriptError::NoSuchMember, 438, "Object doesn't support this property or method"},
    {ScriptError::TypeMismatch, 13, "Type mismatch"},
    {ScriptError::Overflow, 6, "Overflow"},
    {ScriptError::WrongArgumentCount, 450, "Wrong number of arguments or invalid property assignment"},
    {ScriptError::ArgumentNotOptional, 449, "Argument not optional"},
    {ScriptError::SubscriptOutOfRange, 9, "Subscript out of range"},
    {ScriptError::OutOfMemory, 7, "Out of memory"},
    {ScriptError::Unexpected, 32811, "Unexpected call to method or property access"},
}};

const ErrorRow& Row(ScriptError error) {
    for (const ErrorRow& row : kErrors)
        if (row.error == error) return row;
    return kErrors.back();
}

}  // namespace

const char* ScriptErrorMessage(ScriptError error) { return Row(error).message; }

std::int32_t ScriptErrorNumber(ScriptError error) {
    return static_cast<std::int32_t>(0x800A0000u | static_cast<std::uint32_t>(Row(error).code));
}

int CurrentScriptLine(duk_context* ctx) {
    // C functions stand on the call stack with line 0.
    for (duk_int_t level = -1;; --level) {
        duk_inspect_callstack_entry(ctx, level);
        if (duk_is_undefined(ctx, -1)) {
            duk_pop(ctx);
            return 0;
        }
        duk_get_prop_string(ctx, -1, "lineNumber");
        const int line = duk_get_int(ctx, -1);
        duk_pop_2(ctx);
        if (line > 0) return line;
    }
}

void RaiseScriptError(duk_context* ctx, ScriptError error) {
    const int line = CurrentScriptLine(ctx);
    const char* message = ScriptErrorMessage(error);
    duk_push_error_object(ctx, DUK_ERR_ERROR, "%s", message);
    duk_push_string(ctx, message);
    duk_put_prop_string(ctx, -2, "description");
    duk_push_int(ctx, ScriptErrorNumber(error));
    duk_put_prop_string(ctx, -2, "number");
    // The line of the script, not of this file.
    duk_push_string(ctx, "lineNumber");
    duk_push_int(ctx, line);
    duk_def_prop(ctx, -3,
                 DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_FORCE | DUK_DEFPROP_SET_WRITABLE |
                     DUK_DEFPROP_SET_CONFIGURABLE);
    duk_throw(ctx);
    std::abort();  // duk_throw does not return
}

}  // namespace kova::host
