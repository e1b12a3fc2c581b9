// What the bank's tests share: settings of their own (bank code TEST and a
// key table whose letters tell their indices apart), a run of the command
// line, and the reading of one field of its JSON line.
#pragma once

#include <string>
#include <vector>

#include "bank/BankSettings.h"
#include "bank/Command.h"

namespace kova::bank::test {

inline BankSettings TestSettings() {
    static const std::string kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string table;
    for (std::size_t i = 0; i < 1000; ++i) table.push_back(kLetters[(i * 31 + i / 52) % 52]);
    return {"TEST", table};
}

inline constexpr const char* kTestSession = "TEST0123456789AB";

inline CommandOutcome Bank(std::vector<std::string> args, const BankSettings& settings = TestSettings()) {
    return RunBankCommand(args, settings);
}

// The text of a string field of a JSON line; "<no NAME>" when it has none.
// The fields the tests read hold no escapes.
inline std::string Field(const std::string& json, const std::string& name) {
    const std::string key = "\"" + name + "\":\"";
    const auto at = json.find(key);
    if (at == std::string::npos) return "<no " + name + ">";
    const auto from = at + key.size();
    return json.substr(from, json.find('"', from) - from);
}

}  // namespace kova::bank::test
