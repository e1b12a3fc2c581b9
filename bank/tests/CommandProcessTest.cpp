// kova-bank as a script runs it: a process whose exit code and one line of
// standard output tell the outcome.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace kova::bank {
namespace {

struct ProcessRun {
    // Stays -1 when the pipe can't be opened and becomes -1 when a signal ends the process, so
    // neither passes for one of the expected codes 0, 1 and 2.
    int exitCode = -1;
    std::string out;
};

// `arguments` are shell words, quoted by the caller; standard error is
// dropped.
ProcessRun RunProcess(const std::string& arguments) {
    // popen hands this string to a shell, so empty `arguments` run the command with no words at
    // all.
    const std::string command = std::string(KOVA_BANK_COMMAND) + " " + arguments + " 2>/dev/null";
    ProcessRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    // The output is read to its end before pclose, so that the child isn't cut off while it still
    // writes.
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit code; WEXITSTATUS has a meaning just when
    // WIFEXITED holds.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(CommandProcess, ExitCodesAndOneLineOfJson) {
    const struct {
        const char* arguments;
        int exitCode;
        const char* start;
    } cases[] = {
        {"issue --seed 5", 0, "{\"command\":\"issue\",\"result\":\"issued\",\"nono\":\""},
        {"check-tac --card-key 2B7E151628AED2A6ABF7158809CF4F3C --text 250020240315093005A123456789 "
         "--IccSeqNo 00000042 --TAC 80EA1BFF056A2FA1",
         0, "{\"command\":\"check-tac\",\"result\":\"match\""},
        {"check-tac --card-key 2B7E151628AED2A6ABF7158809CF4F3C --text 250020240315093005A123456789 "
         "--IccSeqNo 00000043 --TAC 80EA1BFF056A2FA1",
         1, "{\"command\":\"check-tac\",\"result\":\"mismatch\""},
        {"check-tac --TAC 80EA1BFF056A2FA1", 2, "{\"command\":\"check-tac\",\"result\":\"malformed\",\"error\":\""},
        {"", 2, "{\"command\":\"\",\"result\":\"malformed\""},
        {"settings", 0, "{\"command\":\"settings\",\"result\":\"ok\",\"bankCode\":\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ProcessRun run = RunProcess(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out.rfind(c.start, 0), 0u) << run.out;
        // The first newline has to be the last character. Empty output would pass here too, since
        // 0 - 1 wraps to npos, but the prefix check above fails it.
        EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
    }
}

TEST(CommandProcess, TheSameSeedGivesTheSameLine) {
    // Two separate processes, so nothing kept in memory can make the lines equal.
    EXPECT_EQ(RunProcess("issue --seed 99").out, RunProcess("issue --seed 99").out);
}

}  // namespace
}  // namespace kova::bank
