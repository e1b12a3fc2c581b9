// kova-bank's command line as a function: the arguments (without the
// program's name) in, the exit code and what goes to standard output and
// standard error out. Never throws.
#pragma once

#include <string>
#include <vector>

#include "bank/BankSettings.h"

namespace kova::bank {

namespace exit_code {
inline constexpr int kMatch = 0;      // issued, or every check matched
inline constexpr int kMismatch = 1;   // well-formed, and a check did not match
inline constexpr int kMalformed = 2;  // malformed input or usage: nothing checked
inline constexpr int kFailed = 3;     // the reference itself failed
}  // namespace exit_code

struct CommandOutcome {
    int exitCode = exit_code::kMalformed;
    std::string out;  // one line of JSON with its newline (the usage for --help)
    std::string err;  // "kova-bank: ..." on malformed input, else empty
};

CommandOutcome RunBankCommand(const std::vector<std::string>& args, const BankSettings& settings = BuiltSettings());

// The usage text of --help.
const char* BankUsage();

}  // namespace kova::bank
