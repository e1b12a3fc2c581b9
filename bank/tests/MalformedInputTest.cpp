// Every malformed input ends the run with exit code 2, one JSON line that
// names the problem and the same text on standard error; nothing is checked.
#include <gtest/gtest.h>

#include "bank/tests/BankTestSupport.h"

namespace kova::bank::test {
namespace {

// A well-formed value of 48 digits. The cases damage it in one way at a time: substr(1) makes it
// too short, an added digit too long, and a letter or sign put in place of digits keeps the length
// so that the digit check is reached. It and the strings below must stand before kCases, which
// copies them when the file's globals are initialized in order.
const std::string kNono = "008001000013002015004017000009012001014003016005";
// 32 hex digits, the length of one enciphered block of 16 characters. No case gets as far as
// opening it, so its content doesn't matter, just its length and its being hex.
const std::string kHex32 = "BC0AE4BCFD6CA1F6DA388A004B385526";
// The card number is counted as 32 characters of hex, not as the 16 bytes they stand for.
const std::string kCardNo = "4D415354455230303030303030303031";
const std::string kCardKey = "2B7E151628AED2A6ABF7158809CF4F3C";
// 28 characters, well within the 1 to 255 bytes that a transaction text may have.
const std::string kText = "250020240315093005A123456789";

// One wrong command line and the exact answer to it. The arguments are those after the program's
// name.
struct Malformed {
    std::vector<std::string> args;
    const char* command;  // as the JSON line names it
    // The whole message without the "kova-bank: " prefix of standard error. It is put into the
    // expected JSON as it stands, so a text with a double quote, a backslash or a control
    // character would need escaping there first.
    const char* error;
};

// Puts a session key that is valid under TestSettings before the options, so that the error comes
// from `rest`. Cases about the session key itself spell out the whole command line instead.
std::vector<std::string> Open(std::vector<std::string> rest) {
    std::vector<std::string> args = {"open", "--session-key", kTestSession};
    args.insert(args.end(), rest.begin(), rest.end());
    return args;
}

// Adds just the subcommand: check-tac takes no session key, and each case gives its own full set
// of options.
std::vector<std::string> CheckTac(std::vector<std::string> rest) {
    std::vector<std::string> args = {"check-tac"};
    args.insert(args.end(), rest.begin(), rest.end());
    return args;
}

// The expected messages also fix the order of the checks. Length comes before content, so a case
// about bad characters keeps the right length: the tab and the two bytes of C3 A9 each sit in a
// key of 16 bytes. The expected texts come before the output: a CardNo of 31 characters is
// reported although the LoginSessionTAC beside it is too short as well. Hex lengths follow from
// the text filled up to blocks of 16: 1 character needs 32 digits, none needs 0, and a login's 32
// + 8 * 16 + 16 = 176 characters need 352.
const Malformed kCases[] = {
    // The command line as such.
    {{}, "", "no subcommand (issue, open, check-tac, settings; --help)"},
    {{"verify"}, "verify", "unknown subcommand 'verify'"},
    {{"issue", "--colour", "red"}, "issue", "unknown option --colour"},
    {{"issue", "--seed=7"}, "issue", "unknown option --seed=7"},
    {{"issue", "7"}, "issue", "unexpected argument '7'"},
    {{"issue", "--seed"}, "issue", "--seed needs a value"},
    {{"issue", "--seed", "1", "--seed", "2"}, "issue", "--seed given twice"},
    {{"settings", "--seed", "1"}, "settings", "unknown option --seed"},
    {{"open", "--SessionTAC", kHex32}, "open", "--session-key is missing"},
    // issue.
    {{"issue", "--seed", "abc"}, "issue", "--seed: 'abc' is no decimal number from 0 to 18446744073709551615"},
    {{"issue", "--seed", "-1"}, "issue", "--seed: '-1' is no decimal number from 0 to 18446744073709551615"},
    {{"issue", "--seed", ""}, "issue", "--seed: '' is no decimal number from 0 to 18446744073709551615"},
    {{"issue", "--seed", "18446744073709551616"},
     "issue",
     "--seed: '18446744073709551616' is no decimal number from 0 to 18446744073709551615"},
    {{"issue", "--nono", kNono.substr(1)}, "issue", "nono: 47 characters; 48 expected"},
    {{"issue", "--nono", kNono + "0"}, "issue", "nono: 49 characters; 48 expected"},
    {{"issue", "--nono", "A" + kNono.substr(1)}, "issue", "nono: not decimal digits"},
    {{"issue", "--nono", "-01" + kNono.substr(3)}, "issue", "nono: not decimal digits"},
    {{"issue", "--session-key", "TEST0123456789A"},
     "issue",
     "--session-key: 15 characters; 16 expected"},
    {{"issue", "--session-key", "TEST0123456789ABC"},
     "issue",
     "--session-key: 17 characters; 16 expected"},
    {{"issue", "--session-key", "TEST012345678\t9A"},
     "issue",
     "--session-key: not printable ASCII"},
    {{"issue", "--session-key", "TEST0123456789\xC3\xA9"},
     "issue",
     "--session-key: not printable ASCII"},
    {{"issue", "--session-key", "KOVA0123456789AB"}, "issue", "--session-key: does not start with the bank's code TEST"},
    // open: the session key, the outputs and their expected texts.
    {{"open", "--session-key", "TEST0123", "--SessionTAC", kHex32},
     "open",
     "--session-key: 8 characters; 16 expected"},
    {{"open", "--session-key", "ABCD0123456789AB", "--SessionTAC", kHex32},
     "open",
     "--session-key: does not start with the bank's code TEST"},
    {Open({}),
     "open",
     "nothing to open: give --SessionTAC, --LoginSessionTAC, --EncOutAccountNo, --EncID or --ValueTAC"},
    {Open({"--SessionTAC", kHex32.substr(1)}), "open", "SessionTAC: 31 hex digits; 32 expected for 16 characters"},
    {Open({"--SessionTAC", kHex32 + "0"}), "open", "SessionTAC: 33 hex digits; 32 expected for 16 characters"},
    {Open({"--SessionTAC", kHex32 + kHex32}), "open", "SessionTAC: 64 hex digits; 32 expected for 16 characters"},
    {Open({"--SessionTAC", ""}), "open", "SessionTAC: 0 hex digits; 32 expected for 16 characters"},
    {Open({"--SessionTAC", "G" + kHex32.substr(1)}), "open", "SessionTAC: not hex"},
    {Open({"--SessionTAC", kHex32.substr(2) + " 0"}), "open", "SessionTAC: not hex"},
    {Open({"--EncOutAccountNo", kHex32}), "open", "--AccountNo is missing"},
    {Open({"--AccountNo", "0050123456789012"}), "open", "--AccountNo without --EncOutAccountNo"},
    {Open({"--EncOutAccountNo", kHex32, "--AccountNo", "005012345678901"}),
     "open",
     "AccountNo: 15 characters; 16 expected"},
    {Open({"--EncID", kHex32, "--ID", "A123456789"}), "open", "ID: 10 characters; 16 expected"},
    {Open({"--ID", "A123456789      "}), "open", "--ID without --EncID"},
    {Open({"--ValueTAC", kHex32}), "open", "--Value is missing"},
    {Open({"--Value", "123"}), "open", "--Value without --ValueTAC"},
    {Open({"--ValueTAC", "", "--Value", "1"}), "open", "ValueTAC: 0 hex digits; 32 expected for 1 characters"},
    {Open({"--ValueTAC", kHex32, "--Value", ""}), "open", "ValueTAC: 32 hex digits; 0 expected for 0 characters"},
    {Open({"--LoginSessionTAC", kHex32}), "open", "--CardNo is missing"},
    {Open({"--CardNo", kCardNo}), "open", "--CardNo without --LoginSessionTAC"},
    {Open({"--AccountNo5", "0050123456789012"}), "open", "--AccountNo5 without --LoginSessionTAC"},
    {Open({"--LoginSessionTAC", kHex32, "--CardNo", kCardNo.substr(1)}), "open", "CardNo: 31 characters; 32 expected"},
    {Open({"--LoginSessionTAC", kHex32, "--CardNo", "X" + kCardNo.substr(1)}), "open", "CardNo: not hex"},
    {Open({"--LoginSessionTAC", kHex32, "--CardNo", kCardNo, "--AccountNo3", "005012345678901"}),
     "open",
     "AccountNo3: 15 characters; 16 expected"},
    {Open({"--LoginSessionTAC", kHex32, "--CardNo", kCardNo}),
     "open",
     "LoginSessionTAC: 32 hex digits; 352 expected for 176 characters"},
    {Open({"--SessionTAC", kHex32, "--SessionTAC", kHex32}), "open", "--SessionTAC given twice"},
    // check-tac.
    {CheckTac({"--text", kText, "--IccSeqNo", "00000042", "--TAC", "80EA1BFF056A2FA1"}),
     "check-tac",
     "give one of --card-key and --card"},
    {CheckTac({"--card-key", kCardKey, "--card", "normal", "--text", kText, "--IccSeqNo", "00000042", "--TAC",
               "80EA1BFF056A2FA1"}),
     "check-tac",
     "give one of --card-key and --card"},
    {CheckTac({"--card-key", kCardKey, "--IccSeqNo", "00000042", "--TAC", "80EA1BFF056A2FA1"}),
     "check-tac",
     "give one of --text and --text-hex"},
    {CheckTac({"--card-key", kCardKey, "--text", kText, "--text-hex", "41", "--IccSeqNo", "00000042", "--TAC",
               "80EA1BFF056A2FA1"}),
     "check-tac",
     "give one of --text and --text-hex"},
    {CheckTac({"--card-key", kCardKey, "--text", kText, "--TAC", "80EA1BFF056A2FA1"}), "check-tac", "--IccSeqNo is missing"},
    {CheckTac({"--card-key", kCardKey, "--text", kText, "--IccSeqNo", "00000042"}), "check-tac", "--TAC is missing"},
    {CheckTac({"--card-key", kCardKey.substr(1), "--text", kText, "--IccSeqNo", "00000042", "--TAC", "80EA1BFF056A2FA1"}),
     "check-tac",
     "card key: 31 characters; 32 expected"},
    {CheckTac({"--card-key", "Z" + kCardKey.substr(1), "--text", kText, "--IccSeqNo", "00000042", "--TAC",
               "80EA1BFF056A2FA1"}),
     "check-tac",
     "card key: not hex"},
    {CheckTac({"--card", "/nonexistent/x.card", "--text", kText, "--IccSeqNo", "00000042", "--TAC", "80EA1BFF056A2FA1"}),
     "check-tac",
     "--card /nonexistent/x.card: /nonexistent/x.card: cannot open the file"},
    {CheckTac({"--card-key", kCardKey, "--text", "", "--IccSeqNo", "00000042", "--TAC", "80EA1BFF056A2FA1"}),
     "check-tac",
     "the transaction text has 0 bytes; 1 to 255 expected"},
    {CheckTac({"--card-key", kCardKey, "--text", std::string(256, 'X'), "--IccSeqNo", "00000042", "--TAC",
               "80EA1BFF056A2FA1"}),
     "check-tac",
     "the transaction text has 256 bytes; 1 to 255 expected"},
    {CheckTac({"--card-key", kCardKey, "--text-hex", "ABC", "--IccSeqNo", "00000042", "--TAC", "80EA1BFF056A2FA1"}),
     "check-tac",
     "--text-hex: not hex, or an odd number of hex digits"},
    {CheckTac({"--card-key", kCardKey, "--text-hex", "4G", "--IccSeqNo", "00000042", "--TAC", "80EA1BFF056A2FA1"}),
     "check-tac",
     "--text-hex: not hex, or an odd number of hex digits"},
    {CheckTac({"--card-key", kCardKey, "--text", kText, "--IccSeqNo", "0000042", "--TAC", "80EA1BFF056A2FA1"}),
     "check-tac",
     "IccSeqNo: 7 characters; 8 expected"},
    {CheckTac({"--card-key", kCardKey, "--text", kText, "--IccSeqNo", "0000004A", "--TAC", "80EA1BFF056A2FA1"}),
     "check-tac",
     "IccSeqNo: not decimal digits"},
    {CheckTac({"--card-key", kCardKey, "--text", kText, "--IccSeqNo", "00000042", "--TAC", "80EA1BFF056A2FA"}),
     "check-tac",
     "TAC: 15 characters; 16 expected"},
    {CheckTac({"--card-key", kCardKey, "--text", kText, "--IccSeqNo", "00000042", "--TAC", "80EA1BFF056A2FAX"}),
     "check-tac",
     "TAC: not hex"},
};

// Goes through the table with one rule for all subcommands. The checks are EXPECTs, so one failing
// case doesn't hide the ones after it.
TEST(MalformedInput, EveryOneIsExitCode2WithItsReason) {
    for (const auto& c : kCases) {
        // The trace shows the command line of a failing case, as the cases have no names. An empty
        // argument shows up as two spaces in a row.
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        // Runs under TestSettings, which is why the messages about a foreign session key name the
        // bank code TEST.
        const auto r = Bank(c.args);
        EXPECT_EQ(r.exitCode, 2);
        // Compares the complete line, so an extra field, a second line or a missing newline fails
        // as well. A run without arguments has an empty command, and an unknown subcommand is
        // repeated as it was given.
        EXPECT_EQ(r.out, std::string("{\"command\":\"") + c.command + "\",\"result\":\"malformed\",\"error\":\"" +
                             c.error + "\"}\n");
        EXPECT_EQ(r.err, std::string("kova-bank: ") + c.error + "\n");
    }
}

// Asking for help is no malformed input: the three spellings give exit code 0 and plain usage text
// on standard output in place of the JSON line.
TEST(MalformedInput, HelpIsTheUsageAndExitCode0) {
    for (const char* help : {"--help", "-h", "help"}) {
        const auto r = Bank({help});
        EXPECT_EQ(r.exitCode, 0);
        // Just the beginning is compared, so the rest of the usage text can change without
        // touching this test. rfind with position 0 matches at the very start or not at all.
        EXPECT_EQ(r.out.rfind("usage: kova-bank issue", 0), 0u) << r.out;
    }
}

}  // namespace
}  // namespace kova::bank::test
