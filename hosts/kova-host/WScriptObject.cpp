#include "hosts/kova-host/WScriptObject.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <thread>

#include "hosts/kova-host/ControlObject.h"
#include "hosts/kova-host/HostObject.h"
#include "hosts/kova-host/OleConversion.h"
#include "hosts/kova-host/ScriptErrors.h"
#include "hosts/kova-host/ScriptValues.h"
#include "layers/Text.h"

namespace kova::host {
namespace {

const ScriptInvocation* g_invocation = nullptr;
constexpr const char* kArguments = "\xFF" "kovaArguments";

// The int32 of the argument at `index` (absent: `absent`), or the error.
std::optional<ScriptError> Int32Argument(duk_context* ctx, duk_idx_t index, std::int32_t absent, std::int32_t& out) {
    if (index >= duk_get_top(ctx)) {
        out = absent;
        return std::nullopt;
    }
    const Conversion c = Int32Of(ReadScriptValue(ctx, index));
    if (c.failure) return *c.failure == ConversionFailure::Overflow ? ScriptError::Overflow : ScriptError::TypeMismatch;
    out = std::get<std::int32_t>(c.value);
    return std::nullopt;
}

duk_ret_t Echo(duk_context* ctx) {
    ReduceToPrimitives(ctx, 0);
    bool written = false;
    {
        if (const auto line = EchoLine(ctx)) {
            std::cout << Utf16ToUtf8(*line) << '\n' << std::flush;
            written = true;
        }
    }
    if (!written) RaiseScriptError(ctx, ScriptError::TypeMismatch);
    return 0;
}

duk_ret_t Quit(duk_context* ctx) {
    ReduceToPrimitives(ctx, 0);
    std::int32_t code = 0;
    if (const auto error = Int32Argument(ctx, 0, 0, code)) RaiseScriptError(ctx, *error);
    std::cout.flush();
    std::cerr.flush();
    std::exit(code);
}

duk_ret_t Sleep(duk_context* ctx) {
    ReduceToPrimitives(ctx, 0);
    std::int32_t ms = 0;
    if (duk_get_top(ctx) < 1) RaiseScriptError(ctx, ScriptError::ArgumentNotOptional);
    if (const auto error = Int32Argument(ctx, 0, 0, ms)) RaiseScriptError(ctx, *error);
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return 0;
}

duk_ret_t CreateObject(duk_context* ctx) {
    if (duk_get_top(ctx) < 1) RaiseScriptError(ctx, ScriptError::ArgumentNotOptional);
    PushObjectForProgId(ctx, 0);
    return 1;
}

duk_ret_t ScriptName(duk_context* ctx) {
    PushText(ctx, g_invocation->scriptName);
    return 1;
}

duk_ret_t ScriptFullName(duk_context* ctx) {
    PushText(ctx, g_invocation->scriptFullName);
    return 1;
}

// Arguments(i) and Arguments.Item(i)
duk_ret_t ArgumentItem(duk_context* ctx) {
    if (duk_get_top(ctx) < 1) RaiseScriptError(ctx, ScriptError::ArgumentNotOptional);
    ReduceToPrimitives(ctx, 0);
    std::int32_t index = 0;
    if (const auto error = Int32Argument(ctx, 0, 0, index)) RaiseScriptError(ctx, *error);
    if (index < 0 || static_cast<std::size_t>(index) >= g_invocation->arguments.size())
        RaiseScriptError(ctx, ScriptError::SubscriptOutOfRange);
    PushText(ctx, g_invocation->arguments[static_cast<std::size_t>(index)]);
    return 1;
}

duk_ret_t ArgumentCount(duk_context* ctx) {
    duk_push_uint(ctx, static_cast<duk_uint_t>(g_invocation->arguments.size()));
    return 1;
}

constexpr std::array<HostMember, 4> kArgumentMembers = {{
    {"Item", ArgumentItem, DUK_VARARGS, false},
    {"Count", ArgumentCount, 0, false},
    {"length", ArgumentCount, 0, true},
    {"Length", ArgumentCount, 0, true},
}};

// One Arguments object for the whole run.
duk_ret_t Arguments(duk_context* ctx) {
    duk_push_global_stash(ctx);
    if (!duk_get_prop_string(ctx, -1, kArguments)) {
        duk_pop(ctx);
        duk_push_c_function(ctx, ArgumentItem, DUK_VARARGS);
        MakeHostObject(ctx, kArgumentMembers);
        duk_dup_top(ctx);
        duk_put_prop_string(ctx, -3, kArguments);
    }
    return 1;
}

constexpr std::array<HostMember, 7> kWScriptMembers = {{
    {"Echo", Echo, DUK_VARARGS, false},
    {"Quit", Quit, DUK_VARARGS, false},
    {"Arguments", Arguments, 0, true},
    {"Sleep", Sleep, DUK_VARARGS, false},
    {"CreateObject", CreateObject, DUK_VARARGS, false},
    {"ScriptName", ScriptName, 0, true},
    {"ScriptFullName", ScriptFullName, 0, true},
}};

}  // namespace

std::optional<std::u16string> EchoLine(duk_context* ctx) {
    std::u16string line;
    const duk_idx_t count = duk_get_top(ctx);
    for (duk_idx_t i = 0; i < count; ++i) {
        if (i) line += u' ';
        const ScriptValue v = ReadScriptValue(ctx, i);
        if (v.kind == ScriptValue::Kind::Null) {
            line += u"null";
            continue;
        }
        const Conversion c = TextOf(v);
        if (c.failure) return std::nullopt;
        line += std::get<Text>(c.value).WideText();
    }
    return line;
}

void DefineWScript(duk_context* ctx, const ScriptInvocation& invocation) {
    g_invocation = &invocation;
    duk_push_object(ctx);
    MakeHostObject(ctx, kWScriptMembers);
    duk_put_global_string(ctx, "WScript");
}

}  // namespace kova::host
