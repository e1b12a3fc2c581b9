#include "hosts/kova-host/OleConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kova::host {
namespace {

std::string TextResult(const ScriptValue& v) {
    const Conversion c = ConvertTo(ValueType::String, v);
    if (c.failure) return *c.failure == ConversionFailure::Overflow ? "<overflow>" : "<mismatch>";
    return std::get<Text>(c.value).Utf8();
}

std::string Int32Result(const ScriptValue& v) {
    const Conversion c = ConvertTo(ValueType::Int32, v);
    if (c.failure) return *c.failure == ConversionFailure::Overflow ? "<overflow>" : "<mismatch>";
    return std::to_string(std::get<std::int32_t>(c.value));
}

ScriptValue S(const char16_t* s) { return ScriptValue::String(s); }
ScriptValue N(double n) { return ScriptValue::Number(n); }

TEST(OleConversion, ToText) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<ScriptValue, std::string>> cases = {
        {N(123), "123"},
        {N(-45), "-45"},
        {N(1.5), "1.5"},
        {N(0.1 + 0.2), "0.3"},
        {N(2147483648.0), "2147483648"},
        {N(123456789012345678.0), "1.23456789012346E+17"},
        {N(1e21), "1E+21"},
        {N(1e-7), "1E-07"},
        {N(0.000123), "0.000123"},
        {N(-0.0), "0"},
        {N(-1e-20), "-1E-20"},
        {N(std::nan("")), "<mismatch>"},
        {N(inf), "<mismatch>"},
        {ScriptValue::Boolean(true), "-1"},
        {ScriptValue::Boolean(false), "0"},
        {ScriptValue::Undefined(), ""},
        {ScriptValue::Null(), "<mismatch>"},
        {ScriptValue::Opaque(), "<mismatch>"},
        {S(u" text "), " text "},
    };
    for (const auto& [value, want] : cases) EXPECT_EQ(TextResult(value), want) << want;
}

TEST(OleConversion, EmptyAndNullTextsDiffer) {
    const Conversion c = ConvertTo(ValueType::String, ScriptValue::Undefined());
    EXPECT_FALSE(std::get<Text>(c.value).IsNull());
}

TEST(OleConversion, ToInt32) {
    const std::vector<std::pair<ScriptValue, std::string>> cases = {
        {N(7), "7"},
        {N(2.5), "2"},
        {N(3.5), "4"},
        {N(-2.5), "-2"},
        {N(-3.5), "-4"},
        {N(2.4999), "2"},
        {N(2147483647.4), "2147483647"},
        {N(2147483647.5), "<overflow>"},
        {N(-2147483648.5), "-2147483648"},
        {N(-2147483648.6), "<overflow>"},
        {N(std::nan("")), "<overflow>"},
        {ScriptValue::Boolean(true), "-1"},
        {ScriptValue::Boolean(false), "0"},
        {ScriptValue::Undefined(), "0"},
        {ScriptValue::Null(), "<mismatch>"},
        {ScriptValue::Opaque(), "<mismatch>"},
        {S(u"12"), "12"},
        {S(u"  34\t"), "34"},
        {S(u"-5"), "-5"},
        {S(u"+6"), "6"},
        {S(u"7-"), "-7"},
        {S(u"(8)"), "-8"},
        {S(u"(8"), "<mismatch>"},
        {S(u"$9"), "9"},
        {S(u"1,234"), "1234"},
        {S(u"1.5"), "2"},
        {S(u"2.5"), "2"},
        {S(u".5"), "0"},
        {S(u"0.51"), "1"},
        {S(u"1e3"), "1000"},
        {S(u"1E+3"), "1000"},
        {S(u"25e-1"), "2"},
        {S(u"1e"), "<mismatch>"},
        {S(u"0"), "0"},
        {S(u"000"), "0"},
        {S(u"-0"), "0"},
        {S(u"2147483647"), "2147483647"},
        {S(u"2147483648"), "<overflow>"},
        {S(u"-2147483648"), "-2147483648"},
        {S(u"99999999999999999999999999"), "<overflow>"},
        {S(u""), "<mismatch>"},
        {S(u"   "), "<mismatch>"},
        {S(u"abc"), "<mismatch>"},
        {S(u"12abc"), "<mismatch>"},
        {S(u"&H10"), "<mismatch>"},
        {S(u"--5"), "<mismatch>"},
        {S(u"1.2.3"), "<mismatch>"},
        {S(u"\uFF11"), "<mismatch>"},  // a full-width digit is no digit
    };
    for (const auto& [value, want] : cases)
        EXPECT_EQ(Int32Result(value), want) << Utf16ToUtf8(value.text) << " / " << value.number;
}

}  // namespace
}  // namespace kova::host
