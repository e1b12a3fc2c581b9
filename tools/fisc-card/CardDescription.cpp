#include "tools/fisc-card/CardDescription.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace kova::fisc {

namespace {

using Args = std::vector<std::string>;
using Error = std::optional<std::string>;

// Splits a line at blanks; a token in double quotes keeps its blanks.
std::optional<Args> Tokens(std::string_view line, std::string& problem) {
    Args out;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        if (line[i] == '"') {
            const std::size_t end = line.find('"', i + 1);
            if (end == std::string_view::npos) {
                problem = "a quoted value has no closing '\"'";
                return std::nullopt;
            }
            out.emplace_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        out.emplace_back(line.substr(i, end - i));
        i = end;
    }
    return out;
}

std::string Joined(const Args& args, std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < args.size(); ++i) out += args[i];
    return out;
}

template <typename T>
bool Number(std::string_view text, T& value, int base = 10) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Hex bytes from the arguments from `from` on, of a length in [min, max].
Error HexBytes(const Args& args, std::size_t from, std::size_t min, std::size_t max, Bytes& out) {
    const auto bytes = ParseHex(Joined(args, from));
    if (!bytes) return "not hex digits";
    if (bytes->size() < min || bytes->size() > max) {
        return min == max ? "needs " + std::to_string(min) + " bytes, has " + std::to_string(bytes->size())
                          : "needs " + std::to_string(min) + " to " + std::to_string(max) + " bytes, has " +
                                std::to_string(bytes->size());
    }
    out = *bytes;
    return std::nullopt;
}

template <std::size_t N>
Error FixedHex(const Args& args, std::array<std::uint8_t, N>& out) {
    Bytes bytes;
    if (auto e = HexBytes(args, 0, N, N, bytes)) return e;
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return std::nullopt;
}

Error Characters(const std::string& text, std::size_t length, const char* what) {
    if (text.size() != length)
        return std::string(what) + " needs " + std::to_string(length) + " characters, has " +
               std::to_string(text.size()) + " (quote a value with blanks)";
    return std::nullopt;
}

Error RecordNumber(const std::string& text, int first, int last, int& out) {
    if (!Number(text, out) || out < first || out > last)
        return "record number '" + text + "' is not in " + std::to_string(first) + ".." + std::to_string(last);
    return std::nullopt;
}

Error CardNumber(CardDescription& c, const Args& a) { return FixedHex(a, c.cardNumber); }
Error CardKeyLine(CardDescription& c, const Args& a) { return FixedHex(a, c.cardKey); }
Error Remark(CardDescription& c, const Args& a) { return FixedHex(a, c.remark); }

Error IssuerBank(CardDescription& c, const Args& a) {
    if (auto e = Characters(a[0], 8, "issuer bank")) return e;
    c.issuerBank = a[0];
    return std::nullopt;
}

Error Account(CardDescription& c, const Args& a) {
    int record = 0;
    if (auto e = RecordNumber(a[0], 3, 10, record)) return e;
    if (auto e = Characters(a[1], 16, "account")) return e;
    if (!c.accounts.emplace(record, a[1]).second) return "record " + a[0] + " has an account already";
    return std::nullopt;
}

Error InAccountLine(CardDescription& c, const Args& a) {
    int record = 0;
    if (auto e = RecordNumber(a[0], 1, 8, record)) return e;
    if (auto e = Characters(a[1], 8, "bank number")) return e;
    if (auto e = Characters(a[2], 16, "account")) return e;
    if (!c.inAccounts.emplace(record, InAccount{a[1], a[2]}).second)
        return "record " + a[0] + " has an in-account already";
    return std::nullopt;
}

Error Pin(CardDescription& c, const Args& a) {
    const std::string& pin = a[0];
    if (pin.empty() || pin.size() > 16 || !std::all_of(pin.begin(), pin.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        return "PIN must be 1 to 16 decimal digits";
    c.pin = pin;
    return std::nullopt;
}

Error TriesLeft(CardDescription& c, const Args& a) {
    if (!Number(a[0], c.triesLeft) || c.triesLeft < 0 || c.triesLeft > kMaxPinTries)
        return "tries left must be 0 to " + std::to_string(kMaxPinTries);
    return std::nullopt;
}

Error Sequence(CardDescription& c, const Args& a) {
    if (a[0].size() > 8 || !Number(a[0], c.sequence)) return "sequence number must be 1 to 8 decimal digits";
    return std::nullopt;
}

Error Log(CardDescription& c, const Args& a) {
    int record = 0;
    if (auto e = RecordNumber(a[0], 1, 10, record)) return e;
    Bytes bytes;
    if (auto e = HexBytes(a, 1, 1, 255, bytes)) return "log record " + *e;
    if (!c.log.emplace(record, bytes).second) return "log record " + a[0] + " given twice";
    return std::nullopt;
}

Error Atr(CardDescription& c, const Args& a) {
    Bytes bytes;
    if (auto e = HexBytes(a, 0, 2, 33, bytes)) return "ATR " + *e;
    c.atr = bytes;
    return std::nullopt;
}

Error Reader(CardDescription& c, const Args& a) {
    if (a[0] == "plain")
        c.reader = ReaderKind::Plain;
    else if (a[0] == "second-gen")
        c.reader = ReaderKind::SecondGen;
    else
        return "reader must be 'plain' or 'second-gen'";
    return std::nullopt;
}

Error RandomSeed(CardDescription& c, const Args& a) {
    if (!Number(a[0], c.randomSeed)) return "random seed must be a decimal number";
    return std::nullopt;
}

Error Activated(CardDescription& c, const Args& a) {
    if (a[0] != "yes" && a[0] != "no") return "activated must be 'yes' or 'no'";
    c.activated = a[0] == "yes";
    return std::nullopt;
}

Error RawRecord(CardDescription& c, const Args& a) {
    std::uint16_t fid = 0;
    if (a[0].size() != 4 || !Number(a[0], fid, 16)) return "file '" + a[0] + "' is not four hex digits";
    const int last = fid == 0x1001 ? 10 : fid == 0x1002 ? 8 : fid == 0x1080 ? 10 : 0;
    if (last == 0) return "records can be given for files 1001, 1002 and 1080 only";
    int record = 0;
    if (auto e = RecordNumber(a[1], 1, last, record)) return e;
    std::optional<Bytes> bytes;
    if (a.size() != 3 || a[2] != "none") {
        Bytes b;
        if (auto e = HexBytes(a, 2, 1, 255, b)) return "record " + *e;
        bytes = b;
    }
    if (!c.rawRecords.emplace(std::pair{fid, record}, bytes).second) return "that record is given twice";
    return std::nullopt;
}

struct Key {
    const char* name;
    std::size_t minArgs, maxArgs;  // maxArgs 0: any number
    bool once;
    bool required;
    Error (*read)(CardDescription&, const Args&);
};

const Key kKeys[] = {
    {"card-number", 1, 0, true, true, CardNumber},
    {"card-key", 1, 0, true, true, CardKeyLine},
    {"pin", 1, 1, true, true, Pin},
    {"issuer-bank", 1, 1, true, false, IssuerBank},
    {"remark", 1, 0, true, false, Remark},
    {"account", 2, 2, false, false, Account},
    {"in-account", 3, 3, false, false, InAccountLine},
    {"tries-left", 1, 1, true, false, TriesLeft},
    {"sequence", 1, 1, true, false, Sequence},
    {"log", 2, 0, false, false, Log},
    {"atr", 1, 0, true, false, Atr},
    {"reader", 1, 1, true, false, Reader},
    {"random-seed", 1, 1, true, false, RandomSeed},
    {"activated", 1, 1, true, false, Activated},
    {"record", 3, 0, false, false, RawRecord},
};

}  // namespace

std::string DescriptionResult::ErrorText(std::string_view name) const {
    std::string out;
    for (const auto& e : errors) {
        out += name;
        if (e.line > 0) out.append(":").append(std::to_string(e.line));
        out += ": " + e.message + "\n";
    }
    return out;
}

DescriptionResult ParseCardDescription(std::string_view text) {
    DescriptionResult result;
    CardDescription card;
    std::map<std::string, int> seenOn;
    int lineNo = 0;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#') continue;

        std::string problem;
        auto tokens = Tokens(line, problem);
        if (!tokens) {
            result.errors.push_back({lineNo, problem});
            continue;
        }
        const std::string name = tokens->front();
        const Args args(tokens->begin() + 1, tokens->end());
        const auto key = std::find_if(std::begin(kKeys), std::end(kKeys), [&](const Key& k) { return name == k.name; });
        if (key == std::end(kKeys)) {
            result.errors.push_back({lineNo, "unknown key '" + name + "'"});
            continue;
        }
        if (args.size() < key->minArgs || (key->maxArgs != 0 && args.size() > key->maxArgs)) {
            result.errors.push_back({lineNo, "'" + name + "' takes " + std::to_string(key->minArgs) +
                                                 (key->maxArgs == key->minArgs ? "" : " or more") + " value(s), has " +
                                                 std::to_string(args.size())});
            continue;
        }
        if (key->once && seenOn.count(name)) {
            result.errors.push_back({lineNo, "'" + name + "' given again (first on line " +
                                                 std::to_string(seenOn[name]) + ")"});
            continue;
        }
        seenOn.emplace(name, lineNo);
        if (auto e = key->read(card, args)) result.errors.push_back({lineNo, name + ": " + *e});
    }
    for (const Key& k : kKeys)
        if (k.required && !seenOn.count(k.name)) result.errors.push_back({0, std::string("'").append(k.name).append("' is missing")});
    if (result.errors.empty()) result.card = std::move(card);
    return result;
}

DescriptionResult LoadCardDescription(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        DescriptionResult r;
        r.errors.push_back({0, "cannot open the file"});
        return r;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseCardDescription(text.str());
}

}  // namespace kova::fisc
