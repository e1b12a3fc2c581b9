#include "hosts/kova-host/HostObject.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "hosts/kova-host/ScriptErrors.h"
#include "hosts/kova-host/ScriptValues.h"

namespace kova::host {
namespace {

constexpr const char* kMembers = "\xFF" "members";
constexpr const char* kCount = "\xFF" "count";

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

const HostMember* FindHostMember(duk_context* ctx, duk_idx_t key) {
    duk_push_this(ctx);  // the handler
    duk_get_prop_string(ctx, -1, kMembers);
    const auto* members = static_cast<const HostMember*>(duk_get_pointer(ctx, -1));
    duk_get_prop_string(ctx, -2, kCount);
    const auto count = static_cast<std::size_t>(duk_get_uint(ctx, -1));
    duk_pop_3(ctx);
    duk_size_t size = 0;
    const char* name = duk_get_lstring(ctx, key, &size);
    for (std::size_t i = 0; i < count; ++i)
        if (SameName(members[i].name, std::string_view(name, size))) return &members[i];
    return nullptr;
}

// get(target, key, receiver)
duk_ret_t GetTrap(duk_context* ctx) {
    if (!duk_is_string(ctx, 1) || duk_is_symbol(ctx, 1)) return 0;
    const HostMember* member = FindHostMember(ctx, 1);
    if (!member) RaiseScriptError(ctx, ScriptError::NoSuchMember);
    duk_push_c_function(ctx, member->function, member->isProperty ? 0 : member->argumentCount);
    if (member->isProperty) duk_call(ctx, 0);
    return 1;
}

// set(target, key, value, receiver)
duk_ret_t SetTrap(duk_context* ctx) { RaiseScriptError(ctx, ScriptError::NoSuchMember); }

// has(target, key)
duk_ret_t HasTrap(duk_context* ctx) {
    duk_push_boolean(ctx, duk_is_string(ctx, 1) && !duk_is_symbol(ctx, 1) && FindHostMember(ctx, 1));
    return 1;
}

}  // namespace

void MakeHostObject(duk_context* ctx, std::span<const HostMember> members) {
    MarkHostObject(ctx, -1);
    duk_push_object(ctx);
    duk_push_pointer(ctx, const_cast<HostMember*>(members.data()));
    duk_put_prop_string(ctx, -2, kMembers);
    duk_push_uint(ctx, static_cast<duk_uint_t>(members.size()));
    duk_put_prop_string(ctx, -2, kCount);
    PushHostProxy(ctx, GetTrap, SetTrap, HasTrap);
}

}  // namespace kova::host
