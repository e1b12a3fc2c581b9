// kova-bank: the bank-side reference of a web-ATM visit (bank/README.md).
#include <cstdio>
#include <string>
#include <vector>

#include "bank/Command.h"

int main(int argc, char** argv) {
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        const kova::bank::CommandOutcome outcome = kova::bank::RunBankCommand(args);
        std::fputs(outcome.out.c_str(), stdout);
        std::fputs(outcome.err.c_str(), stderr);
        return outcome.exitCode;
    } catch (...) {
        // Only running out of memory gets here.
        std::fputs("{\"command\":\"\",\"result\":\"failed\",\"error\":\"out of memory\"}\n", stdout);
        return kova::bank::exit_code::kFailed;
    }
}
