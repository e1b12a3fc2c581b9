#include "tools/fisc-card/Steering.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <vector>

namespace kova::fisc {

namespace {

using Words = std::vector<std::string_view>;

Words Split(std::string_view line) {
    Words out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n')) ++i;
        std::size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' && line[end] != '\n') ++end;
        if (end > i) out.push_back(line.substr(i, end - i));
        i = end;
    }
    return out;
}

struct Failure {
    std::string reason;
};

// "name=value" options after the fixed words.
std::map<std::string_view, std::string_view> Options(const Words& w, std::size_t from,
                                                     std::initializer_list<std::string_view> allowed) {
    std::map<std::string_view, std::string_view> out;
    for (std::size_t i = from; i < w.size(); ++i) {
        const std::size_t eq = w[i].find('=');
        const std::string_view name = w[i].substr(0, eq);
        if (eq == std::string_view::npos || std::find(allowed.begin(), allowed.end(), name) == allowed.end())
            throw Failure{"unexpected '" + std::string(w[i]) + "'"};
        out[name] = w[i].substr(eq + 1);
    }
    return out;
}

std::uint8_t HexByte(std::string_view text) {
    const auto b = ParseHex(text);
    if (!b || b->size() != 1) throw Failure{"'" + std::string(text) + "' is not one hex byte"};
    return (*b)[0];
}

std::uint32_t Milliseconds(std::string_view text) {
    std::uint32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        throw Failure{"'" + std::string(text) + "' is not a number of milliseconds"};
    return v;
}

std::string Digits(std::string_view text) {
    if (text.size() > 16 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw Failure{"a PIN is at most 16 decimal digits"};
    return std::string(text);
}

// "confirm [pin=..] [new-pin=..] [after=ms]" | "cancel [after=ms]" | "timeout", from w[at] on.
ReaderAction Action(const Words& w, std::size_t at) {
    if (at >= w.size()) throw Failure{"say confirm, cancel or timeout"};
    ReaderAction a;
    if (w[at] == "confirm") {
        const auto o = Options(w, at + 1, {"pin", "new-pin", "after"});
        a.kind = ReaderAction::Kind::Confirm;
        if (o.count("pin")) a.pin = Digits(o.at("pin"));
        if (o.count("new-pin")) a.newPin = Digits(o.at("new-pin"));
        if (o.count("after")) a.thinkMs = Milliseconds(o.at("after"));
    } else if (w[at] == "cancel") {
        const auto o = Options(w, at + 1, {"after"});
        a.kind = ReaderAction::Kind::Cancel;
        if (o.count("after")) a.thinkMs = Milliseconds(o.at("after"));
    } else if (w[at] == "timeout") {
        Options(w, at + 1, {});
        a.kind = ReaderAction::Kind::Timeout;
    } else {
        throw Failure{"unknown action '" + std::string(w[at]) + "'"};
    }
    return a;
}

void NoMore(const Words& w, std::size_t count) {
    if (w.size() > count) throw Failure{"unexpected '" + std::string(w[count]) + "'"};
}

unsigned Count(std::string_view text) {
    unsigned v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        throw Failure{"'" + std::string(text) + "' is not a count"};
    return v;
}

// "[ins=..] [p1=..] [pass=n]" from w[from] on.
CommandMatch Match(const Words& w, std::size_t from) {
    const auto o = Options(w, from, {"ins", "p1", "pass"});
    CommandMatch m;
    if (o.count("ins")) m.ins = HexByte(o.at("ins"));
    if (o.count("p1")) m.p1 = HexByte(o.at("p1"));
    if (o.count("pass")) m.pass = Count(o.at("pass"));
    return m;
}

std::string AnswerNext(FiscCard& card, const Words& w) {
    if (w.size() < 2) throw Failure{"answer-next needs a status word"};
    const auto sw = ParseHex(w[1]);
    if (!sw || sw->size() != 2) throw Failure{"'" + std::string(w[1]) + "' is not a status word (4 hex digits)"};
    card.AnswerNext(static_cast<std::uint16_t>((*sw)[0] << 8 | (*sw)[1]), Match(w, 2));
    return "OK";
}

// "answer-next-raw 01 02 90 00 [ins=..] [p1=..]": the bytes up to the first option.
std::string AnswerNextRaw(FiscCard& card, const Words& w) {
    std::size_t end = 1;
    std::string hex;
    for (; end < w.size() && w[end].find('=') == std::string_view::npos; ++end) hex += w[end];
    const auto bytes = ParseHex(hex);
    if (!bytes || bytes->empty()) throw Failure{"answer-next-raw needs the answer's bytes in hex"};
    card.AnswerNextRaw(*bytes, Match(w, end));
    return "OK";
}

std::string User(FiscCard& card, const Words& w) {
    if (w.size() >= 2 && w[1] == "clear") {
        NoMore(w, 2);
        card.ReaderUser().ClearActions();
    } else if (w.size() >= 2 && w[1] == "default") {
        card.ReaderUser().SetDefault(Action(w, 2));
    } else {
        card.ReaderUser().Queue(Action(w, 1));
    }
    return "OK";
}

std::string Reader(FiscCard& card, const Words& w) {
    NoMore(w, 2);
    if (w.size() == 2 && w[1] == "plain")
        card.SetReader(ReaderKind::Plain);
    else if (w.size() == 2 && w[1] == "second-gen")
        card.SetReader(ReaderKind::SecondGen);
    else
        throw Failure{"say reader plain or reader second-gen"};
    return "OK";
}

std::string Random(FiscCard& card, const Words& w) {
    NoMore(w, 2);
    const auto bytes = w.size() == 2 ? ParseHex(w[1]) : std::nullopt;
    if (!bytes || bytes->size() != 8) throw Failure{"random needs 16 hex digits"};
    Block8 r{};
    std::copy(bytes->begin(), bytes->end(), r.begin());
    card.Application().SetNextRandom(r);
    return "OK";
}

std::string LogLines(FiscCard& card, const Words& w) {
    NoMore(w, 1);
    return "OK\n" + card.LogDump();
}

std::string ClearAnswers(FiscCard& card, const Words& w) {
    NoMore(w, 1);
    card.ClearAnswers();
    return "OK";
}

std::string ClearLog(FiscCard& card, const Words& w) {
    NoMore(w, 1);
    card.ClearLog();
    return "OK";
}

std::string Restore(FiscCard& card, const Words& w) {
    NoMore(w, 1);
    card.Restore();
    return "OK";
}

// No PIN, PIN block or key is shown.
std::string State(FiscCard& card, const Words& w) {
    NoMore(w, 1);
    const FiscApplication& a = card.Application();
    const auto yes = [](bool b) { return b ? "yes" : "no"; };
    std::string out = "OK\n";
    out += "card-number " + ToHex(card.Description().cardNumber) + "\n";
    out += "reader " + std::string(card.Reader() == ReaderKind::SecondGen ? "second-gen" : "plain") + "\n";
    out += "application-selected " + std::string(yes(a.ApplicationSelected())) + "\n";
    out += "current-file " + (a.CurrentFile() ? ToHex(Bytes{static_cast<std::uint8_t>(*a.CurrentFile() >> 8),
                                                            static_cast<std::uint8_t>(*a.CurrentFile() & 0xFF)})
                                              : std::string("none")) + "\n";
    out += "tries-left " + std::to_string(a.TriesLeft()) + "\n";
    out += "pin-verified " + std::string(yes(a.PinVerified())) + "\n";
    out += "authenticated " + std::string(yes(a.Authenticated())) + "\n";
    out += "sequence " + SequenceText(a.Sequence()) + "\n";
    out += "reader-clock-ms " + std::to_string(card.ReaderUser().ClockMs()) + "\n";
    out += "pending-answers " + std::to_string(card.PendingAnswers()) + "\n";
    out += "pending-user-actions " + std::to_string(card.ReaderUser().Pending()) + "\n";
    return out;
}

struct Verb {
    const char* name;
    std::string (*run)(FiscCard&, const Words&);
};

const Verb kVerbs[] = {
    {"answer-next", AnswerNext}, {"answer-next-raw", AnswerNextRaw}, {"clear-answers", ClearAnswers}, {"user", User},
    {"reader", Reader},          {"random", Random},              {"log", LogLines},
    {"clear-log", ClearLog},     {"restore", Restore},            {"state", State},
};

}  // namespace

std::string Steer(FiscCard& card, std::string_view line) {
    const Words w = Split(line);
    if (w.empty()) return "ERR empty command";
    const auto verb = std::find_if(std::begin(kVerbs), std::end(kVerbs), [&](const Verb& v) { return w[0] == v.name; });
    if (verb == std::end(kVerbs)) return "ERR unknown command '" + std::string(w[0]) + "'";
    try {
        return verb->run(card, w);
    } catch (const Failure& f) {
        return "ERR " + f.reason;
    } catch (const std::exception& e) {
        return std::string("ERR ") + e.what();
    }
}

}  // namespace kova::fisc
