#include "hosts/kova-host/ScriptValues.h"

#include <string>

#include "hosts/kova-host/DukText.h"

namespace kova::host {
namespace {
constexpr const char* kHostMark = "\xFF" "kovaHostObject";
}

void MarkHostObject(duk_context* ctx, duk_idx_t index) {
    index = duk_normalize_index(ctx, index);
    duk_push_true(ctx);
    duk_put_prop_string(ctx, index, kHostMark);
}

void PushHostProxy(duk_context* ctx, duk_c_function get, duk_c_function set, duk_c_function has) {
    duk_push_c_function(ctx, get, 3);
    duk_put_prop_string(ctx, -2, "get");
    duk_push_c_function(ctx, set, 4);
    duk_put_prop_string(ctx, -2, "set");
    duk_push_c_function(ctx, has, 2);
    duk_put_prop_string(ctx, -2, "has");
    duk_push_proxy(ctx, 0);
}

bool IsHostObject(duk_context* ctx, duk_idx_t index) {
    if (!duk_is_object(ctx, index)) return false;
    // Hidden keys go past a proxy to its target.
    duk_get_prop_string(ctx, index, kHostMark);
    const bool marked = duk_get_boolean(ctx, -1);
    duk_pop(ctx);
    return marked;
}

void ReduceToPrimitives(duk_context* ctx, duk_idx_t first) {
    const duk_idx_t top = duk_get_top(ctx);
    for (duk_idx_t i = first; i < top; ++i)
        if (duk_is_object(ctx, i) && !IsHostObject(ctx, i)) duk_to_primitive(ctx, i, DUK_HINT_NONE);
}

ScriptValue ReadScriptValue(duk_context* ctx, duk_idx_t index) {
    switch (duk_get_type(ctx, index)) {
        case DUK_TYPE_NONE:
        case DUK_TYPE_UNDEFINED: return ScriptValue::Undefined();
        case DUK_TYPE_NULL: return ScriptValue::Null();
        case DUK_TYPE_BOOLEAN: return ScriptValue::Boolean(duk_get_boolean(ctx, index));
        case DUK_TYPE_NUMBER: return ScriptValue::Number(duk_get_number(ctx, index));
        case DUK_TYPE_STRING: {
            if (duk_is_symbol(ctx, index)) return ScriptValue::Opaque();
            duk_size_t size = 0;
            const char* bytes = duk_get_lstring(ctx, index, &size);
            return ScriptValue::String(FromEngineText(std::string_view(bytes, size)));
        }
        default: return ScriptValue::Opaque();
    }
}

void PushText(duk_context* ctx, std::u16string_view text) {
    const std::string bytes = ToEngineText(text);
    duk_push_lstring(ctx, bytes.data(), bytes.size());
}

void PushMemberValue(duk_context* ctx, ValueType declared, const Value& value) {
    if (const Text* text = std::get_if<Text>(&value)) {
        PushText(ctx, text->WideText());
    } else if (const std::int32_t* number = std::get_if<std::int32_t>(&value)) {
        duk_push_int(ctx, *number);
    } else if (declared == ValueType::Int32) {
        duk_push_int(ctx, 0);
    } else {
        duk_push_string(ctx, "");
    }
}

}  // namespace kova::host
