/*
 * Checks how text becomes a quoted JSON string and how the fields of an object, its own and
 * appended ones, are joined into one line.
 */
#include <gtest/gtest.h>

#include "bank/JsonLine.h"

namespace kova::bank {
namespace {

TEST(JsonString, EscapesQuotesBackslashesControlAndHighBytes) {
    const struct {
        // A std::string, so that a case can hold a zero byte; such cases give their length.
        std::string text;
        const char* json;
    } cases[] = {
        {"plain 0-9", "\"plain 0-9\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {std::string("\n\x01\x1F\x7F", 4), "\"\\u000a\\u0001\\u001f\\u007f\""},
        {std::string("\0z", 2), "\"\\u0000z\""},
        {"\xB5\x50\xFF", "\"\\u00b5P\\u00ff\""},
        {"", "\"\""},
    };
    for (const auto& c : cases) EXPECT_EQ(JsonString(c.text), c.json);
}

TEST(JsonObject, FieldsInTheOrderWritten) {
    JsonObject inner;
    inner.Text("b", "2");
    JsonObject outer;
    // The empty object at the end must add neither a field nor a comma.
    outer.Text("a", "1").Raw("list", "[]").Append(inner).Append(JsonObject());
    EXPECT_EQ(outer.Str(), "{\"a\":\"1\",\"list\":[],\"b\":\"2\"}");
    EXPECT_EQ(JsonObject().Append(inner).Str(), "{\"b\":\"2\"}");
}

}  // namespace
}  // namespace kova::bank
