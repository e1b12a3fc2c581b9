#include "hosts/kova-host/ControlObject.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "engine/MemberTable.h"
#include "engine/ModuleEngine.h"
#include "engine/PinText.h"
#include "hosts/kova-host/ScriptErrors.h"
#include "hosts/kova-host/ScriptValues.h"

namespace kova::host {
namespace {

constexpr std::array<std::string_view, 2> kProgIds = {"KOVA_RUV.KOVACVS", "KOVA_RUV.KOVACVS.1"};
constexpr const char* kMember = "\xFF" "member";

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

std::string_view KeyName(duk_context* ctx, duk_idx_t index) {
    duk_size_t size = 0;
    const char* name = duk_get_lstring(ctx, index, &size);
    return std::string_view(name, size);
}

// A PIN argument: the script's text goes into a PinText, and the copies the
// conversion made on the way are wiped here.
Conversion PinArgument(ScriptValue&& value) {
    std::optional<std::u16string> text = StringOf(value);
    WipeWide(value.text);
    if (!text) return {Value{}, ConversionFailure::TypeMismatch};
    return {PinText(std::move(*text))};  // takes the buffer and wipes what it leaves
}

// Converts the script values from `first` on to the member's declared types
// and invokes it; pushes the result unless it is a put. Returns the error to
// raise, if any. The script values must already be primitives.
std::optional<ScriptError> InvokeFromScript(duk_context* ctx, const Member& member, duk_idx_t first) {
    try {
        const duk_idx_t count = duk_get_top(ctx) - first;
        std::vector<Value> args;
        // No growth: moving a short PIN's Value would leave its text in the
        // freed block. Each PinText wipes itself when the vector goes.
        args.reserve(static_cast<std::size_t>(count));
        for (duk_idx_t i = 0; i < count; ++i) {
            const bool put = member.kind == MemberKind::Put;
            const ValueType type = put ? member.result : member.params[i].type;
            ScriptValue script = ReadScriptValue(ctx, first + i);
            Conversion c = !put && member.params[i].pin ? PinArgument(std::move(script)) : ConvertTo(type, script);
            if (c.failure)
                return *c.failure == ConversionFailure::Overflow ? ScriptError::Overflow : ScriptError::TypeMismatch;
            args.push_back(std::move(c.value));
        }
        const Value result = Invoke(TheEngine(), member, args);
        if (member.kind != MemberKind::Put) PushMemberValue(ctx, member.result, result);
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return ScriptError::OutOfMemory;
    } catch (...) {
        return ScriptError::Unexpected;
    }
}

// A method of the control, called with the script's arguments.
duk_ret_t CallMethod(duk_context* ctx) {
    duk_push_current_function(ctx);
    duk_get_prop_string(ctx, -1, kMember);
    const auto* member = static_cast<const Member*>(duk_get_pointer(ctx, -1));
    duk_pop_2(ctx);
    const duk_idx_t given = duk_get_top(ctx);
    if (given > member->paramCount) RaiseScriptError(ctx, ScriptError::WrongArgumentCount);
    if (given < member->paramCount) RaiseScriptError(ctx, ScriptError::ArgumentNotOptional);
    ReduceToPrimitives(ctx, 0);
    if (const auto error = InvokeFromScript(ctx, *member, 0)) RaiseScriptError(ctx, *error);
    return 1;
}

// get(target, key, receiver): a get's value, or a method to call.
duk_ret_t GetTrap(duk_context* ctx) {
    if (!duk_is_string(ctx, 1) || duk_is_symbol(ctx, 1)) return 0;
    const std::string_view name = KeyName(ctx, 1);
    if (const Member* get = FindMember(name, MemberKind::Get)) {
        duk_set_top(ctx, 0);
        if (const auto error = InvokeFromScript(ctx, *get, 0)) RaiseScriptError(ctx, *error);
        return 1;
    }
    const Member* method = FindMember(name, MemberKind::Method);
    if (!method) RaiseScriptError(ctx, ScriptError::NoSuchMember);
    duk_push_c_function(ctx, CallMethod, DUK_VARARGS);
    duk_push_pointer(ctx, const_cast<Member*>(method));
    duk_put_prop_string(ctx, -2, kMember);
    duk_push_string(ctx, "name");
    duk_push_string(ctx, method->name);
    duk_def_prop(ctx, -3, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_FORCE);
    return 1;
}

// set(target, key, value, receiver): a put.
duk_ret_t SetTrap(duk_context* ctx) {
    const Member* put = duk_is_string(ctx, 1) && !duk_is_symbol(ctx, 1)
                            ? FindMember(KeyName(ctx, 1), MemberKind::Put)
                            : nullptr;
    if (!put) RaiseScriptError(ctx, ScriptError::NoSuchMember);
    duk_set_top(ctx, 3);
    duk_remove(ctx, 0);
    duk_remove(ctx, 0);  // the value alone
    ReduceToPrimitives(ctx, 0);
    if (const auto error = InvokeFromScript(ctx, *put, 0)) RaiseScriptError(ctx, *error);
    duk_push_true(ctx);
    return 1;
}

// has(target, key)
duk_ret_t HasTrap(duk_context* ctx) {
    bool found = false;
    if (duk_is_string(ctx, 1) && !duk_is_symbol(ctx, 1)) {
        const std::string_view name = KeyName(ctx, 1);
        found = FindMember(name, MemberKind::Method) || FindMember(name, MemberKind::Get) ||
                FindMember(name, MemberKind::Put);
    }
    duk_push_boolean(ctx, found);
    return 1;
}

void PushControl(duk_context* ctx) {
    duk_push_object(ctx);
    MarkHostObject(ctx, -1);
    duk_push_object(ctx);
    PushHostProxy(ctx, GetTrap, SetTrap, HasTrap);
}

// new ActiveXObject(progId [, location])
duk_ret_t ActiveXObject(duk_context* ctx) {
    if (duk_get_top(ctx) < 1) RaiseScriptError(ctx, ScriptError::ArgumentNotOptional);
    PushObjectForProgId(ctx, 0);
    return 1;
}

}  // namespace

bool IsControlProgId(std::string_view progId) {
    return std::any_of(kProgIds.begin(), kProgIds.end(), [&](std::string_view p) { return SameText(p, progId); });
}

void PushObjectForProgId(duk_context* ctx, duk_idx_t index) {
    index = duk_normalize_index(ctx, index);
    if (!duk_is_string(ctx, index) || duk_is_symbol(ctx, index) || !IsControlProgId(KeyName(ctx, index)))
        RaiseScriptError(ctx, ScriptError::CannotCreateObject);
    PushControl(ctx);
}

void DefineActiveXObject(duk_context* ctx) {
    duk_push_c_function(ctx, ActiveXObject, DUK_VARARGS);
    duk_put_global_string(ctx, "ActiveXObject");
}

}  // namespace kova::host
