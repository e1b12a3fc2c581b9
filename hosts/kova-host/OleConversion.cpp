#include "hosts/kova-host/OleConversion.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kova::host {
namespace {

Conversion Fail(ConversionFailure f) { return {Value{}, f}; }

bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The number a text spells, as digits and a power of ten; nothing when the
// text is not a number in full.
struct ParsedNumber {
    std::string digits;  // without leading zeros, at least "0"
    long exponent = 0;   // value = digits * 10^exponent
    bool negative = false;
};

std::optional<ParsedNumber> ParseNumberText(std::u16string_view s) {
    ParsedNumber n;
    size_t i = 0;
    bool leadingPlus = false, leadingMinus = false, currency = false, parens = false;
    for (;;) {
        if (i < s.size() && IsBlank(s[i])) {
            while (i < s.size() && IsBlank(s[i])) ++i;
        } else if (i < s.size() && s[i] == u'+' && !leadingPlus) {
            leadingPlus = true, ++i;
        } else if (i < s.size() && s[i] == u'-' && !leadingMinus) {
            leadingMinus = n.negative = true, ++i;
        } else if (i < s.size() && s[i] == u'$' && !currency) {
            currency = true, ++i;
        } else if (i < s.size() && s[i] == u'(' && !parens) {
            parens = true, ++i;
        } else {
            break;
        }
    }

    bool anyDigit = false, decimal = false;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (IsDigit(c)) {
            anyDigit = true;
            if (n.digits.empty() && c == u'0') {
                if (decimal) --n.exponent;
                continue;
            }
            n.digits.push_back(static_cast<char>(c));
            if (decimal) --n.exponent;
        } else if (c == u',') {
        } else if (c == u'.' && !decimal) {
            decimal = true;
        } else {
            break;
        }
    }
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        bool negativeExponent = false;
        while (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negativeExponent |= s[i++] == u'-';
        if (i >= s.size() || !IsDigit(s[i])) return std::nullopt;
        long e = 0;
        for (; i < s.size() && IsDigit(s[i]); ++i) e = std::min(e * 10 + (s[i] - u'0'), 100000L);
        n.exponent += negativeExponent ? -e : e;
    }

    bool closed = false;
    for (;;) {
        if (i < s.size() && IsBlank(s[i])) {
            while (i < s.size() && IsBlank(s[i])) ++i;
        } else if (i < s.size() && s[i] == u'+' && !leadingPlus) {
            leadingPlus = true, ++i;
        } else if (i < s.size() && s[i] == u'-' && !leadingMinus) {
            leadingMinus = n.negative = true, ++i;
        } else if (i < s.size() && s[i] == u')' && parens && !closed) {
            closed = n.negative = true, ++i;
        } else {
            break;
        }
    }
    if (!anyDigit || i != s.size() || parens != closed) return std::nullopt;
    // assign(1, '0'), not = "0": the literal meets a false -Wrestrict of GCC 12
    // at -O3 inside basic_string::_M_replace.
    if (n.digits.empty()) n.digits.assign(1, '0'), n.exponent = 0;
    return n;
}

}  // namespace

std::optional<std::u16string> NumberText(double number) {
    if (!std::isfinite(number)) return std::nullopt;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15G", number);
    std::string text = buffer;
    // A negative zero, however spelled, is "0".
    if (text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos) text.assign(1, '0');
    return std::u16string(text.begin(), text.end());
}

std::optional<std::u16string> StringOf(const ScriptValue& v) {
    switch (v.kind) {
        case ScriptValue::Kind::Undefined: return std::u16string();
        case ScriptValue::Kind::String: return v.text;
        case ScriptValue::Kind::Boolean: return std::u16string(v.boolean ? u"-1" : u"0");
        case ScriptValue::Kind::Number: return NumberText(v.number);
        case ScriptValue::Kind::Null:
        case ScriptValue::Kind::Opaque: break;
    }
    return std::nullopt;
}

Conversion TextOf(const ScriptValue& v) {
    auto text = StringOf(v);
    if (!text) return Fail(ConversionFailure::TypeMismatch);
    return {Text::Wide(std::move(*text))};
}

Conversion Int32FromNumber(double number) {
    if (std::isnan(number)) return Fail(ConversionFailure::Overflow);
    if (number < -2147483648.5 || number >= 2147483647.5) return Fail(ConversionFailure::Overflow);
    // Round half to even: the default rounding mode.
    return {static_cast<std::int32_t>(std::nearbyint(number))};
}

Conversion Int32FromText(std::u16string_view text) {
    const auto n = ParseNumberText(text);
    if (!n) return Fail(ConversionFailure::TypeMismatch);
    // More than a few hundred digits above the point is out of range anyway.
    if (static_cast<long>(n->digits.size()) + n->exponent > 20) return Fail(ConversionFailure::Overflow);
    const std::string spelled = n->digits + "e" + std::to_string(n->exponent);
    const double value = std::strtod(spelled.c_str(), nullptr);
    return Int32FromNumber(n->negative ? -value : value);
}

Conversion Int32Of(const ScriptValue& v) {
    switch (v.kind) {
        case ScriptValue::Kind::Undefined: return {std::int32_t{0}};
        case ScriptValue::Kind::Boolean: return {std::int32_t{v.boolean ? -1 : 0}};
        case ScriptValue::Kind::Number: return Int32FromNumber(v.number);
        case ScriptValue::Kind::String: return Int32FromText(v.text);
        case ScriptValue::Kind::Null:
        case ScriptValue::Kind::Opaque: break;
    }
    return Fail(ConversionFailure::TypeMismatch);
}

Conversion ConvertTo(ValueType type, const ScriptValue& value) {
    return type == ValueType::Int32 ? Int32Of(value) : TextOf(value);
}

}  // namespace kova::host
