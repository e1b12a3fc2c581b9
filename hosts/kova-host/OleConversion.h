// OLE Automation's argument conversions, as a Windows script host applies them
// when it hands a script value to a member of declared type (the rules of
// VariantChangeType with no flags, en-US number characters):
//
//   to string: a string stays as it is; undefined (VT_EMPTY) becomes "";
//     a number becomes its text ("%.15G", so 1.5 -> "1.5", 1e21 -> "1E+21",
//     0.1 + 0.2 -> "0.3", -0 -> "0"); true -> "-1", false -> "0";
//     NaN and the infinities do not convert.
//   to int32: undefined -> 0; true -> -1, false -> 0; a number is rounded
//     half to even (2.5 -> 2, 3.5 -> 4) and must fit; a string is parsed:
//     blanks before and after, one sign before or after ("+", "-") or
//     parentheses for a negative value, a "$", "," as thousands separator,
//     "." as decimal point, an exponent ("1e3"); all of it must be used, at
//     least one digit; then rounded as a number. "&H" hexadecimal and "&O"
//     octal forms are not taken.
//   null (VT_NULL) and objects without a value convert to nothing.
//
// A value that cannot be read as the type is a type mismatch; a number that
// is out of the int32 range is an overflow.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/MemberTable.h"

namespace kova::host {

// A script value reduced to what OLE Automation sees of it. An object with a
// default value arrives as that value; other objects are Opaque.
struct ScriptValue {
    enum class Kind { Undefined, Null, Boolean, Number, String, Opaque };
    Kind kind = Kind::Undefined;
    bool boolean = false;
    double number = 0;
    std::u16string text;

    static ScriptValue Undefined() { return {}; }
    static ScriptValue Null() { return {Kind::Null}; }
    static ScriptValue Boolean(bool b) { return {Kind::Boolean, b}; }
    static ScriptValue Number(double n) { return {Kind::Number, false, n}; }
    static ScriptValue String(std::u16string s) { return {Kind::String, false, 0, std::move(s)}; }
    static ScriptValue Opaque() { return {Kind::Opaque}; }
};

enum class ConversionFailure { TypeMismatch, Overflow };

struct Conversion {
    Value value;
    std::optional<ConversionFailure> failure;
};

// The value as the declared type (Int32 or String).
Conversion ConvertTo(ValueType type, const ScriptValue& value);

// Each step on its own.
std::optional<std::u16string> NumberText(double number);
// The value as a string, before it becomes a Text; nothing when it does not
// convert (a type mismatch).
std::optional<std::u16string> StringOf(const ScriptValue& value);
Conversion TextOf(const ScriptValue& value);
Conversion Int32Of(const ScriptValue& value);
Conversion Int32FromNumber(double number);
Conversion Int32FromText(std::u16string_view text);

}  // namespace kova::host
