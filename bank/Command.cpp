/*
 * Runs one subcommand from argument list to JSON line. RunBankCommand finds the row in
 * kSubcommands, parses the remaining arguments against that row's option list, calls its function
 * and puts the command and result in front of the fields it returns. The functions report a
 * mismatch through their Result but malformed input by throwing, and RunBankCommand alone turns
 * exceptions into exit codes. For open, the OutputChecks table ties each output to its partner
 * options and to the way its expected text is made.
 */
#include "bank/Command.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "bank/BankText.h"
#include "bank/CommandOptions.h"
#include "bank/JsonLine.h"
#include "bank/Outputs.h"
#include "bank/TacCheck.h"
#include "bank/Visit.h"

namespace kova::bank {
namespace {

// What a subcommand hands back when it did not throw; RunBankCommand writes `result` into the
// JSON, so `json` must not repeat it.
struct Result {
    int exitCode;
    JsonObject json;  // after "command" and "result"
    std::string result;
};

// ---- issue ----

constexpr std::string_view kIssueOptions[] = {"seed", "nono", "session-key"};

std::uint64_t SeedOf(const std::string& text) {
    std::uint64_t seed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
    // from_chars stops at the first character it cannot use, so `end` must have reached the end of
    // the text: "12x" stops after 12. A number one above the limit sets `error` instead of
    // wrapping round.
    if (text.empty() || !IsDecimalDigits(text) || error != std::errc() || end != text.data() + text.size())
        throw MalformedInput("--seed: '" + text + "' is no decimal number from 0 to 18446744073709551615");
    return seed;
}

Result Issue(const Options& options, const BankSettings& settings) {
    const VisitRequest request{options.Find("nono"), options.Find("session-key")};
    const auto seed = options.Find("seed");
    // The two optionals own the source of choices and outlive the reference below; only the one in
    // use is constructed, so a seeded run never opens the system's random device.
    std::optional<SeededChoices> seeded;
    std::optional<SystemChoices> system;
    // The cast gives both arms of the conditional the common type Choices&. An empty --seed still
    // counts as given and is refused by SeedOf.
    Choices& choices = seed ? static_cast<Choices&>(seeded.emplace(SeedOf(*seed))) : system.emplace();
    const Visit visit = IssueVisit(choices, request, settings);
    JsonObject json;
    json.Text("nono", visit.nono)
        .Text("SessionKey", visit.token)
        .Text("sessionKey", visit.sessionKey)
        .Text("tokenKey", visit.tokenKey);
    return {exit_code::kMatch, json, "issued"};
}

// ---- open ----

constexpr std::string_view kOpenOptions[] = {
    "session-key", "LoginSessionTAC", "CardNo",     "AccountNo0", "AccountNo1", "AccountNo2", "AccountNo3",
    "AccountNo4",  "AccountNo5",      "AccountNo6", "AccountNo7", "SessionTAC", "EncOutAccountNo",
    "AccountNo",   "EncID",           "ID",         "ValueTAC",   "Value"};

using ExpectedText = std::function<std::string(const Options&, const std::string& sessionKey)>;

// One row for each output that open can check. A new row also needs its output and partner names
// in kOpenOptions, or Options refuses them before the table is consulted.
struct OutputCheck {
    std::string_view output;
    std::vector<std::string_view> partners;  // the options that give its expected text
    ExpectedText expected;
};

// Only CardNo is mandatory: an AccountNo that was not given counts as kEmptySlot, so leaving out a
// slot that was filled shows up as a mismatch, not as an error. LoginText checks the form of what
// was given.
std::string ExpectedLogin(const Options& options, const std::string& sessionKey) {
    AccountSlots slots;
    for (std::size_t i = 0; i < slots.size(); ++i)
        slots[i] = options.Find("AccountNo" + std::to_string(i)).value_or(std::string(kEmptySlot));
    return LoginText(options.Required("CardNo"), slots, sessionKey);
}

// The returned function lives on in the static table, so it captures by copy. The copied
// string_view still points at the caller's characters, which therefore have to be a literal or
// something else that lasts as long as the program.
ExpectedText PartnerOfLength(std::string_view partner, std::size_t length) {
    return [partner, length](const Options& options, const std::string&) {
        const std::string text = options.Required(partner);
        RequireLength(partner, text, length);
        return text;
    };
}

// Built on the first call and not changed afterwards, which keeps the pointers that CheckFor
// returns valid.
const std::vector<OutputCheck>& OutputChecks() {
    static const std::vector<OutputCheck> checks = {
        {"LoginSessionTAC",
         {"CardNo", "AccountNo0", "AccountNo1", "AccountNo2", "AccountNo3", "AccountNo4", "AccountNo5", "AccountNo6",
          "AccountNo7"},
         ExpectedLogin},
        {"SessionTAC", {}, [](const Options&, const std::string& sessionKey) { return sessionKey; }},
        {"EncOutAccountNo", {"AccountNo"}, PartnerOfLength("AccountNo", kAccountLength)},
        {"EncID", {"ID"}, PartnerOfLength("ID", kIdLength)},
        {"ValueTAC", {"Value"}, [](const Options& options, const std::string&) { return options.Required("Value"); }},
    };
    return checks;
}

// nullptr is an ordinary answer here: session-key and the partner options have no row of their
// own.
const OutputCheck* CheckFor(std::string_view output) {
    for (const OutputCheck& c : OutputChecks())
        if (c.output == output) return &c;
    return nullptr;
}

// Every partner option goes with its output.
void RequireOutputsOfPartners(const Options& options) {
    // Open walks the outputs only, so without this pass an --AccountNo given without
    // --EncOutAccountNo would be ignored silently.
    for (const OutputCheck& c : OutputChecks())
        for (std::string_view partner : c.partners)
            if (options.Find(partner) && !options.Find(c.output))
                throw MalformedInput("--" + std::string(partner) + " without --" + std::string(c.output));
}

// Runs the checks in the order the options were given. A mismatch does not stop the run, so the
// later outputs are still reported, but malformed input throws and drops the results gathered so
// far.
Result Open(const Options& options, const BankSettings& settings) {
    const std::string sessionKey = options.Required("session-key");
    RequireSessionKey(sessionKey, settings, "--session-key");
    RequireOutputsOfPartners(options);

    std::string list;
    bool all = true, any = false;
    for (const auto& [name, value] : options.Given()) {
        const OutputCheck* check = CheckFor(name);
        if (!check) continue;
        // A required partner that is missing, such as --ID for --EncID, throws here.
        const std::string expected = check->expected(options, sessionKey);
        const Opened opened = OpenOutput(sessionKey, check->output, value, expected);
        JsonObject one;
        one.Text("output", check->output)
            .Text("result", opened.match ? "match" : "mismatch")
            .Text("plain", opened.plain)
            .Text("expected", expected);
        if (!list.empty()) list += ",";
        list += one.Str();
        all = all && opened.match;
        any = true;
    }
    // `all` starts as true, so a run with no output at all would otherwise report a match.
    if (!any)
        throw MalformedInput(
            "nothing to open: give --SessionTAC, --LoginSessionTAC, --EncOutAccountNo, --EncID or --ValueTAC");
    JsonObject json;
    // The entries are already JSON objects joined by commas; Text would quote the whole array as a
    // string.
    json.Raw("checks", "[" + list + "]");
    return {all ? exit_code::kMatch : exit_code::kMismatch, json, all ? "match" : "mismatch"};
}

// ---- check-tac ----

constexpr std::string_view kCheckTacOptions[] = {"card-key", "card", "text", "text-hex", "IccSeqNo", "TAC"};

Result CheckTacCommand(const Options& options, const BankSettings&) {
    // Each pair accepts exactly one option, and the name that comes back decides below how its
    // value is read.
    const auto [keyFrom, keyValue] = options.OneOf("card-key", "card");
    const auto [textFrom, textValue] = options.OneOf("text", "text-hex");
    const std::string iccSeqNo = options.Required("IccSeqNo");
    const std::string tac = options.Required("TAC");

    // --text is used byte for byte as it arrived. --text-hex replaces it with decoded bytes, which
    // can include a zero byte that a command-line argument cannot carry.
    Bytes text(textValue.begin(), textValue.end());
    if (textFrom == "text-hex") {
        auto bytes = ParseHex(textValue);
        if (!bytes) throw MalformedInput("--text-hex: not hex, or an odd number of hex digits");
        text = std::move(*bytes);
    }
    const fisc::CardKey key = keyFrom == "card-key" ? CardKeyOf(keyValue) : CardKeyFromDescription(keyValue);
    const TacVerdict verdict = CheckTac(key, text, iccSeqNo, tac);
    JsonObject json;
    // The expected TAC is printed for a match and a mismatch alike, so a failed check can be
    // compared by eye.
    json.Text("IccSeqNo", iccSeqNo).Text("TAC", tac).Text("expectedTAC", verdict.expectedTac);
    return {verdict.match ? exit_code::kMatch : exit_code::kMismatch, json, verdict.match ? "match" : "mismatch"};
}

// ---- settings ----

Result Settings(const Options&, const BankSettings& settings) {
    JsonObject json;
    json.Text("bankCode", settings.bankCode);
    return {exit_code::kMatch, json, "ok"};
}

// `options` lists every name the parser will accept for this subcommand; a name that `run` looks
// up but the list lacks can never be given.
struct Subcommand {
    std::string_view name;
    std::span<const std::string_view> options;
    Result (*run)(const Options&, const BankSettings&);
};

// The empty list for settings means that any argument after it is refused.
constexpr Subcommand kSubcommands[] = {
    {"issue", kIssueOptions, Issue},
    {"open", kOpenOptions, Open},
    {"check-tac", kCheckTacOptions, CheckTacCommand},
    {"settings", {}, Settings},
};

// The same reason goes out twice, as the JSON field "error" and as plain text for standard error,
// so a reader of either stream gets it.
CommandOutcome Refusal(std::string_view command, int exitCode, std::string_view result, const std::string& why) {
    JsonObject json;
    json.Text("command", command).Text("result", result).Text("error", why);
    return {exitCode, json.Str() + "\n", "kova-bank: " + why + "\n"};
}

}  // namespace

const char* BankUsage() {
    return "usage: kova-bank issue [--seed N] [--nono DIGITS] [--session-key KEY]\n"
           "       kova-bank open --session-key KEY CHECK...\n"
           "           CHECK: --LoginSessionTAC HEX --CardNo HEX [--AccountNo0 TEXT ... --AccountNo7 TEXT]\n"
           "                  --SessionTAC HEX\n"
           "                  --EncOutAccountNo HEX --AccountNo TEXT\n"
           "                  --EncID HEX --ID TEXT\n"
           "                  --ValueTAC HEX --Value TEXT\n"
           "       kova-bank check-tac (--card-key HEX | --card FILE) (--text TEXT | --text-hex HEX)\n"
           "                           --IccSeqNo DIGITS --TAC HEX\n"
           "       kova-bank settings\n"
           "Prints one line of JSON. Exit codes: 0 issued or every check matched, 1 a check did not\n"
           "match, 2 malformed input or usage, 3 the reference itself failed. See bank/README.md.\n";
}

CommandOutcome RunBankCommand(const std::vector<std::string>& args, const BankSettings& settings) {
    // Help is recognised only as the first argument; "issue --help" reaches Options and is refused
    // as an unknown option.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help"))
        return {exit_code::kMatch, BankUsage(), ""};
    const std::string command = args.empty() ? "" : args[0];
    try {
        const auto* sub = std::find_if(std::begin(kSubcommands), std::end(kSubcommands),
                                       [&](const Subcommand& s) { return s.name == command; });
        if (sub == std::end(kSubcommands))
            throw MalformedInput(command.empty() ? "no subcommand (issue, open, check-tac, settings; --help)"
                                                 : "unknown subcommand '" + command + "'");
        // subspan(1) needs at least one argument. That holds here, because an empty list gives an
        // empty command, which matches no row and has thrown above.
        const Options options(std::span<const std::string>(args).subspan(1), sub->options);
        Result result = sub->run(options, settings);
        JsonObject json;
        // Append keeps "command" and "result" in front of the subcommand's own fields.
        json.Text("command", command).Text("result", result.result).Append(result.json);
        return {result.exitCode, json.Str() + "\n", ""};
    } catch (const MalformedInput& e) {
        return Refusal(command, exit_code::kMalformed, "malformed", e.what());
    } catch (const std::exception& e) {
        return Refusal(command, exit_code::kFailed, "failed", e.what());
    }
}

}  // namespace kova::bank
