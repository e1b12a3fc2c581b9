/*
 * Runs a byte string as a list of steps against a card engine that sits on an in-memory reader
 * layer, simulated cards and a scripted dialog user, and reports the rules the engine broke. Run
 * builds an Interpreter, whose loop turns one byte into a step and lets that step read its
 * operands from the same bytes. Many steps only arm something, such as an answer, a failure or a
 * user's act, which a later member call uses up. The engine is created at the first call. Results
 * are checked against the result tables and against the codes, texts and PINs collected on the
 * way.
 */
#include "tests/fuzz/Program.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>

#include "engine/CardEngine.h"
#include "engine/MemberTable.h"
#include "engine/ResultTexts.h"
#include "platform/linux/IconvCodec.h"
#include "platform/memory/InMemoryCardLayer.h"
#include "platform/memory/RecordingSurface.h"
#include "tools/fisc-card/FiscCard.h"
#include "tools/fisc-card/Steering.h"

namespace kova::fuzz {
namespace {

// The program's bytes, read front to back; past the end every read is 0.
class ByteReader {
public:
    // The span is not a copy, so the program's bytes must outlive the reader.
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool AtEnd() const { return pos_ >= bytes_.size(); }
    // A program cut short in the middle of a step therefore still runs, with zeros for the
    // operands it lacks.
    std::uint8_t U8() { return AtEnd() ? 0 : bytes_[pos_++]; }
    std::uint16_t U16() { return static_cast<std::uint16_t>(U8() | (U8() << 8)); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(U16()) | (static_cast<std::uint32_t>(U16()) << 16); }
    std::size_t Left() const { return AtEnd() ? 0 : bytes_.size() - pos_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// Picked by a program byte modulo the size, like the other lists here. Adding or moving an entry
// changes what saved programs mean.
const std::vector<std::int32_t>& KnownInts() {
    static const std::vector<std::int32_t> ints = {0, 1, 2, 3, 4, 5, -1, 6, 23, 100, 65536,
                                                   std::numeric_limits<std::int32_t>::min(),
                                                   std::numeric_limits<std::int32_t>::max()};
    return ints;
}

// The PC/SC codes a failing call answers: every row of the PC/SC table,
// Win32's invalid handle, a cancel, and success.
const std::vector<std::int32_t>& KnownCodes() {
    static const std::vector<std::int32_t> codes = [] {
        // The raw value is taken, not the mapped code, because this is what the reader layer
        // answers before the engine translates it.
        std::vector<std::int32_t> out = {0, scard::kInvalidHandleWin32, 23};
        for (const ResultRow& row : PcscRows()) out.push_back(row.raw);
        return out;
    }();
    return codes;
}

const std::vector<std::string>& SteerLines() {
    // The seed maker names these lines by position, for instance 7 for "user confirm pin=1234" and
    // 10 for "user cancel", so its constants must follow any change of order.
    static const std::vector<std::string> lines = {
        "random 0102030405060708", "reader second-gen", "reader plain", "restore", "clear-answers",
        "user clear", "user default confirm pin=1234", "user confirm pin=1234", "user confirm pin=1234 new-pin=5678",
        "user confirm", "user cancel", "user timeout", "user confirm pin=1234 after=61000",
    };
    return lines;
}

// Each byte becomes the unit of the same value, 0xB2 becoming U+00B2. No code page is involved.
std::u16string Latin1(std::span<const std::uint8_t> bytes) { return std::u16string(bytes.begin(), bytes.end()); }

// NoteInjected asks for both cases because Contains compares exactly: the byte 0x6C may show up as
// "6C" or as "6c".
std::u16string Hex(std::span<const std::uint8_t> bytes, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::u16string out;
    for (std::uint8_t b : bytes) {
        out.push_back(static_cast<char16_t>(digits[b >> 4]));
        out.push_back(static_cast<char16_t>(digits[b & 15]));
    }
    return out;
}

std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

bool Contains(const std::u16string& hay, const std::u16string& needle) {
    return hay.find(needle) != std::u16string::npos;
}

bool AllHex(const std::u16string& text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    });
}

// Every code a member may answer: the codes of the result tables' rows
// (the raw value where a row keeps it), the codes the dialog rules and the
// places give, the codes raised without a row of their own, a reader
// dialog's own end values (Enter 1, Escape or the close box 2), the PC/SC
// codes and the card's own status words, which go through unchanged.
bool KnownResult(std::int32_t code) {
    // Built once from the tables, so a code added to a table row is accepted here without a
    // change.
    static const std::set<std::int32_t> known = [] {
        std::set<std::int32_t> out = {kCommandOk,           kCommandCancel,          code::kContextInvalidHandle,
                                      code::kCardNotInserted, code::kKeypadSumMismatch, code::kIdMissing};
        auto add = [&out](const std::vector<ResultRow>& rows) {
            // A row marked kSameCode passes the raw value on, so the raw value is the code a
            // member would answer.
            for (const ResultRow& r : rows) out.insert(r.code == kSameCode ? r.raw : r.code);
        };
        for (const ResultRange& range : ResultRanges())
            if (range.rows) add(*range.rows);
        for (const PlaceRow& r : PlaceRows()) out.insert(r.row.code == kSameCode ? r.row.raw : r.row.code);
        for (const DialogResultRule& r : DialogResultRules()) out.insert(r.raw);
        return out;
    }();
    const auto u = static_cast<std::uint32_t>(code);
    // PC/SC codes are negative as std::int32_t, hence the unsigned copy. The mask accepts
    // 0x80100000 to 0x801000FF: 0x80100069 masked gives 0x80100000.
    const bool pcsc = (u & 0xFFFFFF00u) == 0x80100000u;
    const bool statusWord = (u >= 0x6000 && u <= 0x6FFF) || (u >= 0x9000 && u <= 0x9FFF);
    return known.count(code) || pcsc || statusWord;
}

// KOVA_FUZZ_TRACE set: each method call and its answer on stderr.
bool Tracing() {
    // The variable is looked up once per process; setting it after the first call has no effect.
    static const bool trace = std::getenv("KOVA_FUZZ_TRACE") != nullptr;
    return trace;
}

// A text of the result tables with its code: "PIN Error. (5031)". Such a
// text holds nothing of the page's.
bool IsTableText(const std::u16string& text) {
    static const std::set<std::u16string> texts = [] {
        std::set<std::u16string> out = {Utf8ToUtf16(kOtherErrorText)};
        auto add = [&out](const std::vector<ResultRow>& rows) {
            for (const ResultRow& r : rows) out.insert(Utf8ToUtf16(r.text));
        };
        for (const ResultRange& range : ResultRanges())
            if (range.rows) add(*range.rows);
        for (const PlaceRow& r : PlaceRows()) out.insert(Utf8ToUtf16(r.row.text));
        return out;
    }();
    // The last " (" is searched for, because the text itself may hold a parenthesis. In "PIN
    // Error. (5031)" it is at 10, and the ten characters before it are looked up. The code in the
    // parentheses is not compared here; TextNamesCode does that.
    const std::size_t open = text.rfind(u" (");
    return open != std::u16string::npos && text.ends_with(u")") && texts.count(text.substr(0, open));
}

// ErrorInfo ends with the code answered, in decimal or hexadecimal.
bool TextNamesCode(const std::string& text, std::int32_t code) {
    char dec[24], hex[24];
    std::snprintf(dec, sizeof dec, "(%d)", static_cast<int>(code));
    // Going through 32 bits first keeps a negative code from being sign-extended where long has 64
    // bits: -2146435063 prints as (80100009).
    std::snprintf(hex, sizeof hex, "(%lx)", static_cast<unsigned long>(static_cast<std::uint32_t>(code)));
    return text.ends_with(dec) || text.ends_with(hex);
}

std::string Printable(const std::u16string& text) {
    std::string out;
    for (char16_t c : text.substr(0, 80)) {
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
        } else {
            char buf[12];
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
            out += buf;
        }
    }
    return out;
}

const fisc::CardDescription& Described(std::size_t card) {
    // All cards are loaded at the first use and kept, so the references returned stay valid for
    // the life of the process.
    static const std::vector<fisc::CardDescription> cards = [] {
        std::vector<fisc::CardDescription> out;
        for (const std::string& file : CardFiles()) {
            auto r = fisc::LoadCardDescription(std::string(KOVA_FISC_CARDS_DIR) + "/" + file);
            // A card file that cannot be loaded is a broken setup, not a finding about the engine,
            // so it leaves as an exception instead of going into the outcome.
            if (!r.card) throw std::runtime_error(r.ErrorText(file));
            out.push_back(*r.card);
        }
        return out;
    }();
    // Any number selects a card: with five files, 7 gives 7 % 5 = 2, other.card.
    return cards.at(card % cards.size());
}

// A dialog layer whose user does what the program queued for it, then waits
// (a second at a time, the dialog's timers running) until the dialog ends or
// kMaxDialogSeconds are up, when it closes the dialog. Past kMaxDialogRuns
// runs every dialog is closed at once.
class FuzzDialogs final : public DialogLayer {
public:
    // The meaning of n depends on the act: a number of seconds, a timer, a command id, a position
    // among the dialog's keys, or a reader.
    struct Act {
        UserAct what;
        std::uint8_t n;
    };
    using CardAct = std::function<void(UserAct, std::uint8_t)>;

    // Card acts go through a callback because the interpreter, not the dialog layer, keeps the
    // cards.
    explicit FuzzDialogs(CardAct cardAct) : cardAct_(std::move(cardAct)) {}
    void Queue(Act act) { acts_.push_back(act); }

    std::int32_t RunModal(DialogLogic& dialog) override {
        // Each dialog gets a fresh surface, while the queue of acts and the count of runs carry
        // over from one dialog to the next.
        RecordingSurface surface;
        surface.Open(dialog);
        if (++runs_ > kMaxDialogRuns) {
            // The dialog is opened before it is cancelled, so it ends in the usual way. Without
            // this limit an engine that keeps asking again could hold up the run for a very long
            // time.
            surface.Click(dialog, kCommandCancel);
        }
        // The loop stops as soon as the dialog ends. What is still queued is left for the next
        // dialog, so one step can script several in a row.
        while (!surface.ended && !acts_.empty()) {
            const Act act = acts_.front();
            acts_.pop_front();
            switch (act.what) {
                case UserAct::Seconds:
                    // The remainder caps one act at 60 seconds: 200 gives 200 % 61 = 17. The
                    // second test stops the clock once a timer has ended the dialog.
                    for (int s = 0; s < act.n % 61 && !surface.ended; ++s) surface.Second(dialog);
                    break;
                case UserAct::Timer: surface.Timer(dialog, act.n % 8); break;
                case UserAct::Click: surface.Click(dialog, act.n); break;
                case UserAct::Key: {
                    const auto keys = dialog.Keys();
                    // The guard also prevents a remainder by zero for a dialog without keys. With
                    // twelve keys, 14 presses the key at position 2.
                    if (!keys.empty()) surface.Click(dialog, keys[act.n % keys.size()].commandId);
                    break;
                }
                case UserAct::PullCard:
                // The card moves while the dialog is open; the dialog can notice it when its
                // timers run in a later act.
                case UserAct::PutBack: cardAct_(act.what, act.n); break;
                case UserAct::kCount: break;
            }
        }
        for (int s = 0; s < kMaxDialogSeconds && !surface.ended; ++s) surface.Second(dialog);
        if (!surface.ended) surface.Click(dialog, kCommandCancel);
        // If even the cancel click did not end the dialog, the caller still gets a result, the
        // cancel command.
        const std::int32_t result = surface.ended.value_or(kCommandCancel);
        if (Tracing() && runs_ <= kMaxDialogRuns + 3)
            std::fprintf(stderr, "  dialog %s ended %d\n", DialogClassName(dialog.Class()), static_cast<int>(result));
        return result;
    }

    // The user reads the box; a card action waiting next is done before OK.
    void MessageBox(const std::string&, const std::string&) override {
        // Tracing stops three runs past the limit, so that a dialog repeated without end does not
        // flood stderr.
        if (Tracing() && runs_ <= kMaxDialogRuns + 3) std::fprintf(stderr, "  message box\n");
        // Only the act at the front is looked at, and only if it moves a card. A script that
        // begins with Seconds thus stays whole for the dialog that follows the box.
        if (!acts_.empty() && (acts_.front().what == UserAct::PullCard || acts_.front().what == UserAct::PutBack)) {
            const Act act = acts_.front();
            acts_.pop_front();
            cardAct_(act.what, act.n);
        }
    }

private:
    CardAct cardAct_;
    std::deque<Act> acts_;
    // Counts over the whole program, not per member call.
    std::size_t runs_ = 0;
};

// Every text a page can read: the string gets of the member table.
std::vector<std::pair<const char*, std::u16string>> ReadableTexts(CardEngine& engine) {
    std::vector<std::pair<const char*, std::u16string>> out;
    for (const Member& m : Members()) {
        // Members that do nothing are left out along with puts, methods and non-string gets: they
        // have no text to inspect.
        if (m.kind != MemberKind::Get || m.result != ValueType::String || m.doesNothing) continue;
        const Value v = Invoke(engine, m, {});
        if (const Text* t = std::get_if<Text>(&v)) out.emplace_back(m.name, t->WideText());
    }
    return out;
}

class Interpreter {
public:
    // The callback holds this, so an Interpreter must stay where it was built. It runs during
    // dialogs, when the members declared after dialogs_ exist too.
    explicit Interpreter(std::span<const std::uint8_t> program)
        : in_(program), dialogs_([this](UserAct what, std::uint8_t n) { CardAct(what, n); }) {
        const auto& readers = ReaderNames();
        // Each reader but the last holds its card: the ordinary card on the
        // plain reader, the card behind a second-generation reader on the
        // others; the last is empty.
        for (std::size_t r = 0; r < readers.size(); ++r) {
            layer_.AddReader(readers[r]);
            if (r + 1 == readers.size()) {
                cards_.push_back(nullptr);
                continue;
            }
            // The layer and cards_ share the card, so a card that has been pulled can still be
            // steered and later put back with the state it had.
            cards_.push_back(std::make_shared<fisc::FiscCard>(Described(r == 0 ? 0 : 1)));
            layer_.Insert(readers[r], cards_.back());
        }
    }

    Outcome Go() {
        // The three bounds cap the time of one run, whatever the length of the program.
        for (std::size_t steps = 0; steps < kMaxSteps && !in_.AtEnd() && outcome_.calls < kMaxCalls; ++steps) {
            // The remainder makes any byte a valid step, so a mutated program is never rejected.
            OneStep(static_cast<Step>(in_.U8() % kStepKinds));
        }
        // Calls check for PINs only when they are methods that took one. This last look covers
        // texts that other calls changed later, and PINs that were given through a property.
        CheckPins("at the end");
        // Clears the armed action before the members are destroyed. They go in reverse order,
        // cards_ before engine_, so a reader call made while the engine is destroyed would
        // otherwise run an action that uses cards_.
        layer_.BeforeCall("", 0, nullptr);
        return std::move(outcome_);
    }

private:
    std::size_t Reader() { return in_.U8() % ReaderNames().size(); }
    // Null for a reader without a card, so callers test it before use.
    fisc::FiscCard* CardOf(std::size_t reader) { return cards_[reader].get(); }

    void OneStep(Step step) {
        if (Tracing() && step != Step::Call) std::fprintf(stderr, "step %d\n", static_cast<int>(step));
        switch (step) {
            case Step::Call: Call(); break;
            case Step::AnswerRaw: {
                // The operands are read before the card is looked up, so a step on an empty reader
                // uses the same bytes and the steps after it keep their meaning.
                const fisc::CommandMatch match = Match();
                const fisc::Bytes answer = Answer();
                NoteInjected(answer);
                if (auto* card = CardOf(Reader())) card->AnswerNextRaw(answer, match);
                break;
            }
            case Step::AnswerStatus: {
                const fisc::CommandMatch match = Match();
                const std::uint16_t sw = in_.U16();
                // Split high byte first, as the card would send it: 0x6602 is noted as 66 02.
                NoteInjected({static_cast<std::uint8_t>(sw >> 8), static_cast<std::uint8_t>(sw)});
                if (auto* card = CardOf(Reader())) card->AnswerNext(sw, match);
                break;
            }
            case Step::Pull: {
                const std::size_t reader = Reader();
                if (Tracing()) std::fprintf(stderr, "card out of %s\n", ReaderNames()[reader].c_str());
                layer_.Pull(ReaderNames()[reader]);
                break;
            }
            case Step::Insert: PutBack(Reader()); break;
            case Step::Swap: {
                // The reader is read into a variable first, since C++ does not fix the order in
                // which two arguments of one call are evaluated.
                const std::size_t reader = Reader();
                SwapIn(reader, in_.U8());
                break;
            }
            case Step::FailNext: {
                const std::string& function = Function();
                const std::int32_t code = Code();
                // Without this note a code outside the tables would be reported as a broken rule
                // when the engine passes it on.
                injectedCodes_.insert(code);
                layer_.FailNext(function, code);
                break;
            }
            case Step::BeforeCall: BeforeCall(); break;
            case Step::ReaderUser: ReaderUserStep(); break;
            case Step::DialogUser: {
                // At most 16 acts per step; several such steps add to the same queue.
                const int count = in_.U8() % 17;
                for (int i = 0; i < count; ++i) {
                    const auto what = static_cast<UserAct>(in_.U8() % kUserActs);
                    dialogs_.Queue({what, in_.U8()});
                }
                break;
            }
            case Step::SharedBlock: {
                // Form 0 removes the block, 1 fills it with one byte, 2 takes its bytes from the
                // program. The fill byte is read for form 2 as well, though unused there.
                const std::uint8_t form = in_.U8() % 3;
                if (form == 0) {
                    layer_.SetSharedSessionBlock(std::nullopt);
                    break;
                }
                SharedSessionBlock block{};
                const std::uint8_t fill = in_.U8();
                for (auto& b : block) b = form == 1 ? fill : in_.U8();
                // Its texts (the reader name) are another program's, not the page's.
                exclusions_.push_back(Latin1(block));
                exclusions_.push_back(Text::FromAnsi(std::string_view(reinterpret_cast<const char*>(block.data()),
                                                                      block.size())).WideText());
                layer_.SetSharedSessionBlock(block);
                break;
            }
            case Step::OsVersion: layer_.SetOsMajorVersion(in_.U8()); break;
            case Step::SteerLine: {
                const std::size_t reader = Reader();
                const std::string& line = SteerLines()[in_.U8() % SteerLines().size()];
                if (auto* card = CardOf(reader)) fisc::Steer(*card, line);
                break;
            }
            case Step::AddReaders: {
                // From 0 to 24 readers. They get no place in cards_, and Reader() picks among the
                // names of ReaderNames(), so they are listed but stay empty.
                const int count = in_.U8() % 25;
                std::string name;
                const std::size_t length = in_.U8();
                for (std::size_t i = 0; i < length && !in_.AtEnd(); ++i) name.push_back(static_cast<char>(in_.U8()));
                // The names are the reader layer's, as a page reads them.
                exclusions_.push_back(Text::FromAnsi(name).WideText());
                // Several readers get a number each to keep their names distinct; a single one
                // keeps the name exactly as given.
                for (int i = 0; i < count; ++i) layer_.AddReader(count > 1 ? name + std::to_string(i) : name);
                // None: one of the readers is unplugged instead.
                if (count == 0) layer_.RemoveReader(ReaderNames()[length % ReaderNames().size()]);
                break;
            }
            case Step::kCount: break;
        }
    }

    // ---- Card and reader ----
    void PutBack(std::size_t reader) {
        // A reader that never held a card gets a new normal.card. Any other gets the same card
        // object back, including what earlier commands and steering did to it.
        if (!cards_[reader]) cards_[reader] = std::make_shared<fisc::FiscCard>(Described(0));
        layer_.Insert(ReaderNames()[reader], cards_[reader]);
    }
    void SwapIn(std::size_t reader, std::uint8_t card) {
        // The old card is pulled first, so the layer sees a removal and an insertion. The new card
        // starts from its description, with none of the old one's state.
        layer_.Pull(ReaderNames()[reader]);
        cards_[reader] = std::make_shared<fisc::FiscCard>(Described(card));
        layer_.Insert(ReaderNames()[reader], cards_[reader]);
    }
    void CardAct(UserAct what, std::uint8_t n) {
        const std::size_t reader = n % ReaderNames().size();
        if (what == UserAct::PullCard) {
            layer_.Pull(ReaderNames()[reader]);
        } else {
            PutBack(reader);
        }
    }
    fisc::CommandMatch Match() {
        const std::uint8_t form = in_.U8();
        fisc::CommandMatch match;
        // One byte holds both how narrow the match is and how many commands pass first. Form 11
        // gives 11 % 3 = 2, so INS and P1 are read, and 11 / 3 % 4 = 3 for pass; a form divisible
        // by 3 names no instruction.
        if (form % 3 >= 1) match.ins = in_.U8();
        if (form % 3 == 2) match.p1 = in_.U8();
        match.pass = (form / 3) % 4;
        return match;
    }
    fisc::Bytes Answer() {
        const auto form = static_cast<AnswerForm>(in_.U8() % kAnswerForms);
        fisc::Bytes out;
        switch (form) {
            case AnswerForm::Bytes:
            case AnswerForm::DataOk: {
                // Lengths run from 0 to 300, beyond the 258 bytes of the longest short-form answer
                // with its status word.
                const std::size_t length = in_.U16() % 301;
                const std::uint8_t fill = in_.U8();
                // The bytes the program still holds, then the fill byte.
                for (std::size_t i = 0; i < length; ++i) out.push_back(i < 32 && in_.Left() ? in_.U8() : fill);
                if (form == AnswerForm::DataOk) {
                    // Leaves room for the status word 90 00, so this form also ends at 300 bytes.
                    if (out.size() > 298) out.resize(298);
                    out.push_back(0x90);
                    out.push_back(0x00);
                }
                break;
            }
            // A braced list is evaluated from left to right, so the first byte read is the high
            // byte of the status word.
            case AnswerForm::Status: out = {in_.U8(), in_.U8()}; break;
            case AnswerForm::MoreData: out = {0x61, in_.U8()}; break;
            case AnswerForm::WrongLe: out = {0x6C, in_.U8()}; break;
            case AnswerForm::Activated: out = {0x66, 0x02}; break;
            case AnswerForm::kCount: break;
        }
        return out;
    }
    const std::string& Function() { return PcscFunctions()[in_.U8() % PcscFunctions().size()]; }
    std::int32_t Code() {
        const std::uint8_t form = in_.U8();
        // A quarter of the forms take a free 32-bit value; the others take a known code, which a
        // mutation is more likely to turn into another meaningful one.
        if (form % 4 == 3) return static_cast<std::int32_t>(in_.U32());
        return KnownCodes()[in_.U8() % KnownCodes().size()];
    }
    void BeforeCall() {
        const std::string function = Function();
        const std::size_t nth = in_.U8() % 24;
        const std::uint8_t what = in_.U8() % 4;
        // The reader and the card are read whatever the action is; only the failing call reads a
        // code on top.
        const std::size_t reader = Reader();
        const std::uint8_t card = in_.U8();
        const std::int32_t code = what == 1 ? Code() : 0;
        injectedCodes_.insert(code);
        std::function<void()> action;
        switch (what) {
            // The action runs later, from inside a reader call, so it captures copies of the
            // operands and nothing that ends with this function.
            case 0: action = [this, reader] { layer_.Pull(ReaderNames()[reader]); }; break;
            case 1: action = [this, function, code] { layer_.FailNext(function, code); }; break;
            case 2: action = [this, reader, card] { SwapIn(reader, card); }; break;
            default: action = [this, reader] { PutBack(reader); }; break;
        }
        layer_.BeforeCall(function, nth, std::move(action));
    }
    void ReaderUserStep() {
        auto* card = CardOf(Reader());
        const std::uint8_t form = in_.U8();
        fisc::ReaderAction action;
        action.kind = static_cast<fisc::ReaderAction::Kind>(form % 3);
        action.pin = ShortDigits();
        action.newPin = ShortDigits();
        // Doubling stretches the two bytes to 131070 ms, well past a minute.
        action.thinkMs = static_cast<std::uint32_t>(in_.U16()) * 2;
        // Left until all operands are read, so that an empty reader does not shift the steps that
        // follow.
        if (!card) return;
        // The top bit makes this the reader's standing answer instead of one that is queued.
        if (form & 0x80) {
            card->ReaderUser().SetDefault(action);
        } else {
            card->ReaderUser().Queue(action);
        }
    }
    // What a user types on a keypad: up to 17 digits, or a known PIN.
    std::string ShortDigits() {
        const std::uint8_t form = in_.U8();
        // A quarter of the forms give the PIN used throughout the seeds. The rest give form % 18
        // digits: 70 gives 16 digits, 72 gives none.
        if (form < 64) return "1234";
        std::string out;
        for (int i = 0; i < form % 18; ++i) out.push_back(static_cast<char>('0' + in_.U8() % 10));
        return out;
    }
    // A code the reader layer or the card handed in goes through unchanged:
    // a failing PC/SC call's code, an answer's last two bytes.
    void NoteInjected(const fisc::Bytes& bytes) {
        // The last two bytes joined are the status word: 04 00 gives 1024. A shorter answer has
        // none, and only its texts are noted.
        if (bytes.size() >= 2) injectedCodes_.insert(bytes[bytes.size() - 2] << 8 | bytes.back());
        exclusions_.push_back(Latin1(bytes));
        exclusions_.push_back(Hex(bytes, true));
        exclusions_.push_back(Hex(bytes, false));
    }

    // ---- Arguments ----
    std::u16string MakeText(bool& isNull) {
        // A string alone cannot tell null from empty, so null is reported on the side.
        isNull = false;
        const auto form = static_cast<TextForm>(in_.U8() % kTextForms);
        const auto& known = KnownTexts();
        switch (form) {
            case TextForm::Null: isNull = true; return {};
            case TextForm::Empty: return {};
            case TextForm::Ascii: {
                std::u16string out;
                const std::size_t length = in_.U8();
                for (std::size_t i = 0; i < length && !in_.AtEnd(); ++i) out.push_back(in_.U8());
                return out;
            }
            case TextForm::Wide: {
                std::u16string out;
                const std::size_t length = in_.U8();
                for (std::size_t i = 0; i < length && !in_.AtEnd(); ++i) out.push_back(in_.U16());
                return out;
            }
            case TextForm::Huge: {
                const char16_t unit = in_.U16();
                // Far past every field's length; more only slows the runs
                // (each conversion to the code page goes through iconv).
                const std::size_t count = in_.U16() & 0x0FFF;
                // Up to 4095 copies of one unit, taken from five bytes of the program at most.
                return std::u16string(count, unit);
            }
            case TextForm::Known: return Wide(known[in_.U8() % known.size()]);
            case TextForm::KnownNul: {
                std::u16string out = Wide(known[in_.U8() % known.size()]);
                // The position is capped at the length, where inserting is still allowed: for
                // "1234" a position of 200 puts the NUL after the 4.
                out.insert(std::min<std::size_t>(in_.U8(), out.size()), 1, u'\0');
                return out;
            }
            case TextForm::Cjk: {
                std::u16string out;
                const std::size_t length = in_.U8();
                for (std::size_t i = 0; i < length && !in_.AtEnd(); ++i)
                    out.push_back(static_cast<char16_t>(0x4E00 + in_.U16() % 0x5200));
                return out;
            }
            case TextForm::Number: return Wide(std::to_string(static_cast<std::int32_t>(in_.U32())));
            case TextForm::KnownLone: {
                std::u16string out = Wide(known[in_.U8() % known.size()]);
                // Steps of 8 spread one byte over the surrogate range: 0 gives 0xD800, 128 gives
                // 0xDC00, 255 gives 0xDFF8. Nothing follows the unit, so it has no partner.
                out.push_back(static_cast<char16_t>(0xD800 + in_.U8() * 8));
                return out;
            }
            case TextForm::kCount: break;
        }
        return {};
    }
    std::int32_t MakeInt() {
        const std::uint8_t form = in_.U8();
        if (form % 4 == 3) return static_cast<std::int32_t>(in_.U32());
        return KnownInts()[in_.U8() % KnownInts().size()];
    }

    // ---- Member calls and what must hold around them ----
    static const Member& Pick(std::uint8_t dispid, std::uint8_t kind) {
        // An exact match comes first, which is what the dictionary's entries aim at. Otherwise the
        // two bytes are folded into the table, so a mutated call still reaches some member.
        if (const Member* m = FindMember(dispid, static_cast<MemberKind>(kind))) return *m;
        const auto members = Members();
        return members[(static_cast<std::size_t>(dispid) * 3 + kind) % members.size()];
    }

    void Call() {
        const std::uint8_t dispid = in_.U8();
        const Member& member = Pick(dispid, in_.U8() % 3);
        std::vector<Value> args;
        bool tookPin = false;
        for (std::size_t i = 0; i < member.paramCount; ++i) {
            const Param& p = member.params[i];
            if (p.type == ValueType::Int32) {
                args.emplace_back(MakeInt());
                continue;
            }
            bool isNull = false;
            std::u16string text = MakeText(isNull);
            if (p.pin) {
                tookPin = true;
                // Shorter PINs are not tracked, since one to three characters turn up in ordinary
                // texts by chance.
                if (text.size() >= 4) pins_.push_back(text);
                args.emplace_back(PinText(std::move(text)));
            } else {
                // A page may read back what it wrote itself. If it passes "1234" as an ordinary
                // text, finding "1234" later proves nothing about the PIN.
                if (!text.empty()) exclusions_.push_back(text);
                args.emplace_back(isNull ? Text::Null() : Text::Wide(std::move(text)));
            }
        }
        const bool transaction = member.kind == MemberKind::Method && std::string_view(member.name).starts_with("Do");
        // Reading the outputs also creates the engine if this is the first call, so the copy is of
        // its state before the member runs.
        const auto before = Outputs();
        ++outcome_.calls;
        const Value result = Invoke(Engine(), member, args);
        // The empty operation leaves the out-value alone: no code to look at.
        if (member.kind != MemberKind::Method || member.result != ValueType::Int32 || member.doesNothing) return;
        const std::int32_t* code = std::get_if<std::int32_t>(&result);
        if (Tracing()) {
            std::fprintf(stderr, "%s %s -> %d %s\n", KindName(member.kind), member.name, code ? *code : -1,
                         Engine().GetErrorInfo().Utf8().c_str());
        }
        if (!code) {
            Broken(std::string(member.name) + " answered no code");
            return;
        }
        // ErrorInfo prints the code in decimal or hexadecimal, so a PIN of 5031 could match
        // "(5031)". Noting both forms keeps that from being reported.
        exclusions_.push_back(Wide(std::to_string(*code)));
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(*code));
        exclusions_.push_back(Wide(hex));
        if (!KnownResult(*code) && !injectedCodes_.count(*code)) {
            Broken(std::string(member.name) + " answered " + std::to_string(*code) + ", a code no table knows");
        }
        if (*code != 0 && !TextNamesCode(Engine().GetErrorInfo().Utf8(), *code)) {
            Broken(std::string(member.name) + " answered " + std::to_string(*code) + " with the text \"" +
                   Engine().GetErrorInfo().Utf8() + "\"");
        }
        // A failing transaction must leave all five outputs as they were, so a page cannot mistake
        // a partly written result for a finished one.
        if (transaction && *code != 0 && Outputs() != before) {
            Broken(std::string(member.name) + " failed with " + std::to_string(*code) + " and changed its outputs");
        }
        if (tookPin) CheckPins(member.name);
    }

    std::array<std::u16string, 5> Outputs() {
        CardEngine& e = Engine();
        return {e.IccSeqNo.WideText(), e.TAC.WideText(), e.EncOutAccountNo.WideText(), e.EncID.WideText(),
                e.SessionTAC.WideText()};
    }

    // No PIN the program gave appears in a text the page can read, unless
    // the text could hold it for another reason: the page or an injected
    // answer carried the same characters, a sample card holds them, a code
    // answered prints them, or the text is one of the result tables' with
    // its code. A hex text is only looked at for PINs of eight characters
    // or more, so that a TAC does not match by chance.
    void CheckPins(const char* when) {
        // Also keeps the check from creating an engine in a program that never gave a PIN.
        if (pins_.empty()) return;
        for (const auto& [name, text] : ReadableTexts(Engine())) {
            for (const std::u16string& pin : pins_) {
                // In hexadecimal text a short PIN can be a coincidence: "1234" is found in
                // "0012349A" although it was never copied there.
                if (!Contains(text, pin) || (AllHex(text) && pin.size() < 8) || IsTableText(text)) continue;
                const bool explained =
                    Contains(Baseline(), pin) ||
                    std::any_of(exclusions_.begin(), exclusions_.end(),
                                [&pin](const std::u16string& e) { return Contains(e, pin); });
                if (!explained) {
                    Broken(std::string("the PIN \"") + Printable(pin) + "\" is in " + name + " (\"" +
                           Printable(text) + "\") after " + when);
                    // One report per check is enough; the same PIN is likely to be in other texts
                    // too.
                    return;
                }
            }
        }
    }

    // The texts a page reads from the sample cards in an ordinary visit,
    // and the reader names.
    static const std::u16string& Baseline();

    void Broken(std::string what) {
        // The first eight are kept. A broken rule tends to repeat, and the later reports would add
        // little.
        if (outcome_.broken.size() < 8) outcome_.broken.push_back(std::move(what));
    }

    // The engine is made at the first member call, so that the session
    // block and OS version the program set before it are what it adopts.
    CardEngine& Engine() {
        // The engine gets the layer, the dialogs and the process state of this run, which are
        // declared before engine_ and so are destroyed after it.
        if (!engine_) engine_.emplace(layer_, dialogs_, process_);
        return *engine_;
    }

    ByteReader in_;
    InMemoryCardLayer layer_;
    FuzzDialogs dialogs_;
    ProcessState process_;
    std::optional<CardEngine> engine_;
    // One entry per name in ReaderNames(), in the same order; null where no card has been put yet.
    std::vector<std::shared_ptr<fisc::FiscCard>> cards_;
    std::vector<std::u16string> pins_;
    // Grows through the run and is never cleared, because a text injected early may still be
    // readable many calls later.
    std::vector<std::u16string> exclusions_;
    std::set<std::int32_t> injectedCodes_;
    Outcome outcome_;
};

const std::u16string& Interpreter::Baseline() {
    static const std::u16string baseline = [] {
        std::u16string out;
        // The line break after each text keeps a PIN from matching across the end of one and the
        // start of the next.
        for (const std::string& r : ReaderNames()) out += Wide(r) + u'\n';
        for (std::size_t c = 0; c < CardFiles().size(); ++c) {
            // Each card gets its own layer, process state and engine, so nothing read from one
            // card is left over when the next is visited.
            InMemoryCardLayer layer;
            FuzzDialogs dialogs([](UserAct, std::uint8_t) {});
            ProcessState process;
            CardEngine engine(layer, dialogs, process);
            layer.AddReader(ReaderNames()[0]);
            auto card = std::make_shared<fisc::FiscCard>(Described(c));
            // The visit takes place on the plain reader for all cards, the second-generation one
            // included, so no scripted reader user is needed.
            card->SetReader(fisc::ReaderKind::Plain);
            layer.Insert(ReaderNames()[0], card);
            engine.ConnectDriver();
            engine.PutReaderName(Text::Ascii(ReaderNames()[0]));
            engine.ConnectCard();
            engine.ReadBasicData();
            engine.ReadAuthInAcctNo();
            // Uses the card's own PIN. Return codes are ignored throughout: a card that refuses a
            // step still adds the texts it leaves, its error text included.
            engine.VerifyPIN(PinText(Text::Ascii(Described(c).pin)));
            engine.ReadTACLog();
            for (const auto& [name, text] : ReadableTexts(engine)) out += text + u'\n';
        }
        return out;
    }();
    return baseline;
}

}  // namespace

const std::vector<std::string>& KnownTexts() {
    // Values that mean something to the engine, such as PINs, PCodes, accounts, keys and reader
    // names, which random bytes would hardly ever form. Programs refer to them by position.
    static const std::vector<std::string> texts = {
        "1234", "5678", "0000", "12345678", "1234567890123456", "12345678901234567",
        "2500", "2530", "2531", "2540", "2541", "2560", "2564", "2521", "2524", "2000",
        "1500", "00000000150000", "FD000001", "CHK00001", "20240315093005", "TAX01",
        "0050123456789012", "0050987654321098", "1234567890123456", "00812345", "0000111122223333",
        "M00000000000000000000000000042", "A123456789", "0912345678", "          ", "1", "2", "3", "4",
        "009012001014003016005018001000013002015004017006", "2BC65EEFF2CC44847B8C76F574A808BC",
        "5DC8D5A6AF38131B", "5678FFFFFFFFFFFF", "00500000", "-1", "Y", "N",
        "Plain Reader 00 00", "Todos eCode Connectable II 00 00", "Todos eCode Connectable 0", "Plain Reader 00 01",
        "Unknown Reader", "0123456789ABCDEF0123456789ABCDEF", "牌照稅", "水費",
    };
    return texts;
}

const std::vector<std::string>& ReaderNames() {
    // The order matters in several places: the constructor gives the first reader the normal card
    // and leaves the last one empty, and the seed maker uses positions 0 and 1.
    static const std::vector<std::string> names = {"Plain Reader 00 00", "Todos eCode Connectable II 00 00",
                                                   "Todos eCode Connectable 0", "Plain Reader 00 01"};
    return names;
}

const std::vector<std::string>& CardFiles() {
    // The constructor relies on positions 0 and 1 and the seed maker on 2, so new cards belong at
    // the end.
    static const std::vector<std::string> files = {"normal.card", "second-gen.card", "other.card", "locked.card",
                                                   "full-log.card"};
    return files;
}

const std::vector<std::string>& PcscFunctions() {
    // Steps name a function by its position here, and the seed maker uses 2, 3 and 5.
    static const std::vector<std::string> functions = {
        "SCardEstablishContext", "SCardReleaseContext", "SCardListReadersA",    "SCardConnectA",
        "SCardDisconnect",       "SCardTransmit",       "SCardGetStatusChangeA",
    };
    return functions;
}

Outcome Run(std::span<const std::uint8_t> program) {
    // Installed once per process, before the first Interpreter, because the texts it handles are
    // converted through the codec.
    static const bool codec = (InstallPlatformCodec(), true);
    (void)codec;
    if (Tracing()) std::fprintf(stderr, "program of %zu bytes\n", program.size());
    // A new Interpreter for each program means that cards, engine and notes start afresh, so a
    // result can be reproduced from its bytes alone.
    Interpreter interpreter(program);
    return interpreter.Go();
}

}  // namespace kova::fuzz
