#include "hosts/kova-host/ControlObject.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <stdexcept>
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

// The members by name, looked up once per access: each name with its get, its
// method and its put (the first of each kind in the table, as FindMember
// gives them), sorted by the lower-case name, and the heap stash key under
// which the method's function object is kept once made.
constexpr std::size_t kLongestName = 64;

struct NamedMembers {
    std::string lowerName;
    const Member* get = nullptr;
    const Member* method = nullptr;
    const Member* put = nullptr;
    std::string functionKey;
};

std::string Lower(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

const std::vector<NamedMembers>& MemberIndex() {
    static const std::vector<NamedMembers> index = [] {
        std::vector<NamedMembers> v;
        for (const Member& m : Members()) {
            const std::string lower = Lower(m.name);
            if (lower.size() > kLongestName) throw std::logic_error("member name longer than kLongestName");
            auto it = std::find_if(v.begin(), v.end(), [&](const NamedMembers& n) { return n.lowerName == lower; });
            if (it == v.end()) {
                v.push_back({lower, nullptr, nullptr, nullptr, std::string("\xFF" "kova method ") + lower});
                it = v.end() - 1;
            }
            const Member** slot = m.kind == MemberKind::Get ? &it->get : m.kind == MemberKind::Method ? &it->method : &it->put;
            if (!*slot) *slot = &m;
        }
        std::sort(v.begin(), v.end(), [](const NamedMembers& a, const NamedMembers& b) { return a.lowerName < b.lowerName; });
        return v;
    }();
    return index;
}

// The entry for a script's key (any case), or null. A key longer than any
// member name can be matches none and is not copied.
const NamedMembers* LookUp(std::string_view key) {
    if (key.size() > kLongestName) return nullptr;
    std::array<char, kLongestName> lower;
    for (std::size_t i = 0; i < key.size(); ++i)
        lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(key[i])));
    const std::string_view wanted(lower.data(), key.size());
    const auto& index = MemberIndex();
    const auto it = std::lower_bound(index.begin(), index.end(), wanted,
                                     [](const NamedMembers& n, std::string_view w) { return n.lowerName < w; });
    return it != index.end() && it->lowerName == wanted ? &*it : nullptr;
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

// get(target, key, receiver): a get's value, or a method to call. A method's
// function object is made on its first access and kept in the heap stash.
duk_ret_t GetTrap(duk_context* ctx) {
    if (!duk_is_string(ctx, 1) || duk_is_symbol(ctx, 1)) return 0;
    const NamedMembers* named = LookUp(KeyName(ctx, 1));
    if (named && named->get) {
        duk_set_top(ctx, 0);
        if (const auto error = InvokeFromScript(ctx, *named->get, 0)) RaiseScriptError(ctx, *error);
        return 1;
    }
    if (!named || !named->method) RaiseScriptError(ctx, ScriptError::NoSuchMember);
    const Member* method = named->method;
    duk_push_heap_stash(ctx);
    if (duk_get_prop_lstring(ctx, -1, named->functionKey.data(), named->functionKey.size())) return 1;
    duk_pop(ctx);
    duk_push_c_function(ctx, CallMethod, DUK_VARARGS);
    duk_push_pointer(ctx, const_cast<Member*>(method));
    duk_put_prop_string(ctx, -2, kMember);
    duk_push_string(ctx, "name");
    duk_push_string(ctx, method->name);
    duk_def_prop(ctx, -3, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_FORCE);
    duk_dup_top(ctx);
    duk_put_prop_lstring(ctx, -3, named->functionKey.data(), named->functionKey.size());
    return 1;
}

// set(target, key, value, receiver): a put.
duk_ret_t SetTrap(duk_context* ctx) {
    const NamedMembers* named = duk_is_string(ctx, 1) && !duk_is_symbol(ctx, 1) ? LookUp(KeyName(ctx, 1)) : nullptr;
    const Member* put = named ? named->put : nullptr;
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
        found = LookUp(KeyName(ctx, 1)) != nullptr;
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
