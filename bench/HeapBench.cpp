// Heap use over a million member calls in one process: the engine on the
// in-memory reader with the FISC card model, called through the member table
// as a host calls it, round after round. A round is a page's visit (connect,
// the reads, PIN verify and change, the inquiry, the login, the fee, tax and
// merchant payments through the re-insert confirmation with a scripted user,
// the transfers, the application; then the same transactions on a
// second-generation reader whose user confirms and types the PIN) and then
// every other member of the table once: each get,
// each put (with the value its get gives, or a literal), each method with
// empty arguments. The heap the process holds is printed as the calls go on,
// with the growth per call; then each member alone, called again and again
// where the visit has it (or after the whole visit), with the members whose
// repeated calls leave bytes held.
//
// Every heap call of the process goes through the counting malloc below. The
// test equipment keeps bounded records (the in-memory reader's calls, the
// card model's log); the scripted dialog layer, which records every dialog
// run, is replaced after each call that ran one. The PC/SC contexts the
// engine leaves open (ConnectDriver over an open context, the re-insert
// confirmation's new context) are released by the bench after each round
// and counted. Nothing here asserts on time.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/GlibcAllocation.h"
#include "engine/CardEngine.h"
#include "engine/MemberTable.h"
#include "layers/ForwardingCardLayer.h"
#include "engine/ProcessState.h"
#include "layers/DialogLayer.h"
#include "platform/linux/IconvCodec.h"
#include "platform/memory/InMemoryCardLayer.h"
#include "platform/memory/ScriptedDialogLayer.h"
#include "tools/fisc-card/FiscCard.h"
#include "tools/fisc-card/Steering.h"

// ---- the counting allocator (this binary only): the bytes held ----

namespace {
std::atomic<std::int64_t> heldBytes{0};

void* Held(void* p) {
    if (p) heldBytes.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}
void Released(void* p) {
    if (p) heldBytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
}
}  // namespace

extern "C" {
void* malloc(size_t n) { return Held(__libc_malloc(n)); }
void* calloc(size_t count, size_t size) { return Held(__libc_calloc(count, size)); }
void* realloc(void* p, size_t n) {
    Released(p);
    return Held(__libc_realloc(p, n));
}
void free(void* p) {
    Released(p);
    __libc_free(p);
}
void* memalign(size_t alignment, size_t n) { return Held(__libc_memalign(alignment, n)); }
void* aligned_alloc(size_t alignment, size_t n) { return Held(__libc_memalign(alignment, n)); }
int posix_memalign(void** p, size_t alignment, size_t n) {
    *p = Held(__libc_memalign(alignment, n));
    return *p ? 0 : ENOMEM;
}
}

namespace {

using kova::MemberKind;
using kova::Value;
using kova::ValueType;

constexpr const char* kReader = "Plain Reader 00 00";
constexpr const char* kSecondGen = "Todos eCode Connectable II 00 00";
constexpr std::int32_t kAny = -1;  // a result the round does not check

std::int64_t Held() { return heldBytes.load(std::memory_order_relaxed); }

// The in-memory layer, with the contexts established on it and not released.
class ContextWatch final : public kova::ForwardingCardLayer {
public:
    using ForwardingCardLayer::ForwardingCardLayer;

    // Releases every open context but `kept`; returns how many.
    std::size_t ReleaseAllBut(kova::ScardContext kept) {
        std::size_t n = 0;
        for (auto it = open_.begin(); it != open_.end();) {
            if (*it == kept) {
                ++it;
                continue;
            }
            Inner().ReleaseContext(*it);
            it = open_.erase(it);
            ++n;
        }
        return n;
    }

    std::int32_t EstablishContext(std::uint32_t scope, kova::ScardContext& context) override {
        const std::int32_t r = Inner().EstablishContext(scope, context);
        if (r == 0) open_.insert(context);
        return r;
    }
    std::int32_t ReleaseContext(kova::ScardContext context) override {
        const std::int32_t r = Inner().ReleaseContext(context);
        if (r == 0) open_.erase(context);
        return r;
    }

private:
    std::set<kova::ScardContext> open_;
};

// The scripted user of the dialogs, replaced by a fresh one once it has
// recorded a run or a message box, so that its records do not pile up.
class FreshDialogs final : public kova::DialogLayer {
public:
    explicit FreshDialogs(std::function<void()> onMessageBox) : onMessageBox_(std::move(onMessageBox)) { Renew(); }
    kova::ScriptedDialogLayer& User() { return *user_; }
    // After a call: a used user goes.
    void Tidy() {
        if (!user_->Timeline().empty()) Renew();
    }
    std::int32_t RunModal(kova::DialogLogic& dialog) override { return user_->RunModal(dialog); }
    void MessageBox(const std::string& text, const std::string& caption) override { user_->MessageBox(text, caption); }

private:
    void Renew() {
        user_ = std::make_unique<kova::ScriptedDialogLayer>();
        user_->SetMaxSeconds(120);
        user_->OnMessageBox(onMessageBox_);
    }
    std::function<void()> onMessageBox_;
    std::unique_ptr<kova::ScriptedDialogLayer> user_;
};

kova::fisc::CardDescription LoadedCard(const char* name) {
    kova::fisc::DescriptionResult r = kova::fisc::LoadCardDescription(std::string(KOVA_FISC_CARDS_DIR) + "/" + name);
    if (!r.card) throw std::runtime_error(r.ErrorText(name));
    return std::move(*r.card);
}

Value T(const char* utf8) { return kova::Text::FromUtf8(utf8); }
std::string Text(const Value& v) {
    const auto* t = std::get_if<kova::Text>(&v);
    return t ? t->Utf8() : "";
}
Value Pin(const char* digits) { return kova::PinText(kova::Text::Ascii(digits)); }

// One call of the round: a member by name and kind, its arguments, the
// result it must give (kAny: not checked), whether the user of the re-insert
// confirmation takes the card out, puts it back and presses OK, and what the
// user of the second-generation reader does (its card's steering lines).
struct Step {
    const char* name;
    MemberKind kind;
    std::vector<Value> args;
    std::int32_t want = kAny;
    bool reinsert = false;
    bool repeatable = true;  // called again and again alone, it leaves the card as it was
    std::vector<const char*> readerUser = {};
};

Step Put(const char* name, const char* utf8) { return {name, MemberKind::Put, {T(utf8)}}; }
Step Put(const char* name, std::int32_t value) { return {name, MemberKind::Put, {value}}; }
Step Method(const char* name, std::vector<Value> args = {}, std::int32_t want = kAny, bool reinsert = false) {
    return {name, MemberKind::Method, std::move(args), want, reinsert};
}
// A transaction on the second-generation reader, its user doing `user`.
Step OnReader(const char* name, const char* pin, std::vector<const char*> user) {
    return {name, MemberKind::Method, {Pin(pin)}, 0, false, true, std::move(user)};
}

// A page's visit on the plain reader with the bench's ordinary card (PIN
// 1234), the values of the pay page scripts in tests/wine/js, then on the
// second-generation reader with its card: the PIN typed on the reader
// (type 2) or given by the page and confirmed there (type 3), the reader
// dialog with or without the payment's details by PCode.
std::vector<Step> Visit() {
    const char* kToken = "2BC65EEFF2CC44847B8C76F574A808BC";
    const char* kNono = "009012001014003016005018001000013002015004017006";
    return {
        Method("ConnectDriver", {}, 0),
        Method("ListReadersName", {}, 0),
        Put("ReaderName", kReader),
        Method("SetReaderType", {T("1")}, 0),
        Method("CheckCardInsert"),
        Method("CheckCardChange"),
        Method("ConnectCard", {}, 0),
        Method("ReadBasicData", {}, 0),
        Method("ReadAuthInAcctNo"),
        Method("ReadTACLog"),
        Method("VerifyPIN", {Pin("1234")}, 0),
        {"ChangePIN", MemberKind::Method, {Pin("1234"), Pin("5678")}, 0, false, false},
        {"ChangePIN", MemberKind::Method, {Pin("5678"), Pin("1234")}, 0, false, false},
        Put("PCode", "2500"),
        Put("ServerDateTime", "20240315093005"),
        Put("IdNo", "A123456789"),
        Method("DoInquiryTAC", {Pin("1234")}, 0),
        Put("nono", kNono),
        Put("SessionKey", kToken),
        Method("DoLoginTAC", {}, 0),
        Put("PCode", "2564"),
        Put("Amount", "1500"),
        Put("FdId", "FD000001"),
        Put("FdChkCode", "CHK00001"),
        Put("FeeName", "\xe7\x89\x8c\xe7\x85\xa7\xe7\xa8\x85"),
        Put("AccountNo", "0050123456789012"),
        Method("DoPayFeeTAC", {Pin("1234")}, 0, true),
        Put("PCode", "2531"),
        Put("FeeType", "TAX01"),
        Put("InAccountNo", "1234567890123456"),
        Method("DoPayTaxTAC", {Pin("1234")}, 0, true),
        Put("PCode", "2541"),
        Put("MerchantId", "M00000000000000000000000000042"),
        Method("DoPayMoneyTAC", {Pin("1234")}, 0, true),
        Put("PCode", "2521"),
        Put("InBankNo", "00500000"),
        Method("DoTransferTAC", {Pin("1234")}),
        Method("DoNBTransferTAC", {Pin("1234")}),
        Put("PCode", "2590"),
        Put("ID", "A123456789"),
        Put("CTelNo", "0912345678"),
        Put("ApplyType", 1),
        Method("DoApplyTAC", {Pin("1234")}, kAny, true),

        Method("DisconnectCard", {}, 0),
        Put("ReaderName", kSecondGen),
        Method("ConnectCard", {}, 0),
        Method("ReadBasicData", {}, 0),
        Put("ReaderType", 2),
        Put("PCode", "2500"),
        OnReader("DoInquiryTAC", "", {"user confirm pin=1234"}),
        Put("PCode", "2564"),
        OnReader("DoPayFeeTAC", "", {"user confirm pin=1234", "user confirm"}),
        Put("PCode", "2531"),
        OnReader("DoPayTaxTAC", "", {"user confirm pin=1234"}),
        Put("ReaderType", 3),
        Put("PCode", "2540"),
        OnReader("DoPayMoneyTAC", "1234", {"user confirm"}),
        Put("PCode", "2521"),
        OnReader("DoTransferTAC", "1234", {"user confirm"}),
        OnReader("DoNBTransferTAC", "1234", {"user confirm"}),
        Put("PCode", "2590"),
        OnReader("DoApplyTAC", "1234", {"user confirm"}),
        Method("DisconnectCard", {}, 0),
    };
}

// Values for the puts that have no get to take a value from.
const std::map<std::string, const char*> kPutOnly = {
    {"nono", "009012001014003016005018001000013002015004017006"},
    {"lulu", "009012001014003016005018001000013002015004017006"},
    {"ID", "A123456789"},
    {"CTelNo", "0912345678"},
};


Value EmptyOf(ValueType type) {
    if (type == ValueType::Int32) return std::int32_t{0};
    return kova::Text{};
}

class Bench {
public:
    Bench() : watch_(layer_), dialogs_([this] { layer_.Insert(kReader, card_); }) {
        layer_.AddReader(kReader);
        layer_.AddReader(kSecondGen);
        card_ = std::make_shared<kova::fisc::FiscCard>(LoadedCard("normal.card"));
        secondGen_ = std::make_shared<kova::fisc::FiscCard>(LoadedCard("second-gen.card"));
        layer_.Insert(kReader, card_);
        layer_.Insert(kSecondGen, secondGen_);
        engine_ = std::make_unique<kova::CardEngine>(watch_, dialogs_, process_);
        visit_ = Visit();
        std::vector<bool> visited(kova::Members().size());
        for (const Step& s : visit_) visited[Index(Find(s))] = true;
        for (const kova::Member& m : kova::Members())
            if (!visited[Index(m)]) others_.push_back(&m);
    }

    // One round; returns the calls it made.
    std::uint64_t Round() {
        ++round_;
        for (const Step& s : visit_) Take(s);
        for (const kova::Member* m : others_) CallOther(*m);
        EndRound();
        return visit_.size() + others_.size();
    }

    // Each member alone: `times` calls in a row where the visit has it (the
    // visit up to there first), or after the whole visit, the contexts it
    // leaves open released after each call; the bytes held after the last
    // call over those held after the first tenth, per call. Returns the
    // members that left bytes held or contexts open.
    struct Alone {
        const kova::Member* member;
        const char* where;
        double bytesPerCall, contextsPerCall;
    };
    std::vector<Alone> EachAlone(int times, std::uint64_t& made) {
        std::vector<Alone> found;
        const int warm = times / 10;
        const char* where = "";
        auto measure = [&](const kova::Member& m, auto call) {  // call(first)
            std::int64_t start = 0;
            std::size_t contexts = 0;
            watch_.ReleaseAllBut(process_.SCardContext);  // the visit's own
            for (int i = 0; i < times; ++i) {
                if (i == warm) start = Settled();
                call(i == 0);
                contexts += watch_.ReleaseAllBut(process_.SCardContext);
                ++made;
            }
            const double perCall = static_cast<double>(Settled() - start) / (times - warm);
            if (perCall != 0 || contexts != 0)
                found.push_back({&m, where, perCall, static_cast<double>(contexts) / times});
        };
        bool onSecondGen = false;
        for (std::size_t i = 0; i < visit_.size(); ++i) {
            const Step& s = visit_[i];
            if (s.kind == MemberKind::Put && std::strcmp(s.name, "ReaderName") == 0)
                onSecondGen = Text(s.args[0]) == kSecondGen;
            where = onSecondGen ? "second-generation reader" : "plain reader";
            if (!s.repeatable) continue;
            for (std::size_t j = 0; j < i; ++j) Take(visit_[j]);
            made += i;
            measure(Find(visit_[i]), [&](bool first) { Take(visit_[i], first); });
            // The rest of the round, unchecked: the card disconnected, the
            // driver too, as a round leaves them.
            for (std::size_t j = i + 1; j < visit_.size(); ++j) Take(visit_[j], false);
            for (const kova::Member* other : others_) CallOther(*other);
            made += visit_.size() - i - 1 + others_.size();
            EndRound();
        }
        where = "after the visit";
        for (const kova::Member* m : others_) {
            for (const Step& s : visit_) Take(s);
            made += visit_.size();
            measure(*m, [&](bool) { CallOther(*m); });
            for (const kova::Member* other : others_) CallOther(*other);
            made += others_.size();
            EndRound();
        }
        return found;
    }

    // The bytes held with the equipment's records emptied (they keep the
    // latest 1000 to 2000 entries, a saw-tooth the samples would see).
    std::int64_t Settled() {
        layer_.ClearCalls();
        card_->ClearLog();
        secondGen_->ClearLog();
        return Held();
    }

    std::uint64_t ContextsLeftOpen() const { return contextsLeftOpen_; }
    std::size_t Visited() const { return kova::Members().size() - others_.size(); }

private:
    static std::size_t Index(const kova::Member& m) { return static_cast<std::size_t>(&m - kova::Members().data()); }

    [[noreturn]] void Fail(const std::string& what) {
        std::fprintf(stderr, "kova_heap_bench: round %llu: %s\n", static_cast<unsigned long long>(round_), what.c_str());
        std::exit(1);
    }

    const kova::Member& Find(const Step& s) {
        const kova::Member* m = kova::FindMember(s.name, s.kind);
        if (!m) Fail(std::string("no member ") + s.name);
        return *m;
    }

    // `check`: the result must be the step's; off for the repeats alone (a
    // second DisconnectCard has no card to disconnect).
    void Take(const Step& s, bool check = true) {
        // The reader user's actions a call before left untaken go first.
        if (!s.readerUser.empty()) kova::fisc::Steer(*secondGen_, "user clear");
        for (const char* line : s.readerUser) {
            const std::string reply = kova::fisc::Steer(*secondGen_, line);
            if (reply.rfind("OK", 0) != 0) Fail(std::string("the reader user refused ") + line + ": " + reply);
        }
        if (s.reinsert) PlanReinsert();
        const std::optional<std::int32_t> r = Call(Find(s), s.args);
        if (check && s.want != kAny && r != s.want)
            Fail(std::string(s.name) + " answered " + (r ? std::to_string(*r) : "no int32") + ": " +
                 engine_->GetErrorInfo().Utf8());
    }

    // A member outside the visit: a get, a put of what its get gives (or a
    // literal), a method with empty arguments.
    void CallOther(const kova::Member& m) {
        std::vector<Value> args;
        if (m.kind == MemberKind::Put) {
            args.push_back(PutValue(m));
        } else {
            for (std::size_t i = 0; i < m.paramCount; ++i) args.push_back(EmptyOf(m.params[i].type));
        }
        Call(m, args);
    }

    void EndRound() {
        // A pull that no dialog saw through: the card goes back; the reader
        // user's actions not taken are dropped.
        if (!layer_.CardIn(kReader)) layer_.Insert(kReader, card_);
        kova::fisc::Steer(*secondGen_, "user clear");
        contextsLeftOpen_ += watch_.ReleaseAllBut(process_.SCardContext);
    }

    Value PutValue(const kova::Member& put) {
        if (const auto it = kPutOnly.find(put.name); it != kPutOnly.end()) return T(it->second);
        if (const kova::Member* get = kova::FindMember(put.name, MemberKind::Get); get && !get->doesNothing) {
            Value v = kova::Invoke(*engine_, *get, {});
            if (!std::holds_alternative<std::monostate>(v)) return v;
        }
        return EmptyOf(put.result);
    }

    void PlanReinsert() {
        using kova::UserStep;
        dialogs_.User().PlanNext({UserStep::Seconds(), UserStep::Act([this] { layer_.Pull(kReader); }),
                                  UserStep::Seconds(), UserStep::Act([this] { layer_.Insert(kReader, card_); }),
                                  UserStep::Seconds(), UserStep::Press(kova::kCommandOk)});
    }

    std::optional<std::int32_t> Call(const kova::Member& m, const std::vector<Value>& args) {
        std::optional<std::int32_t> code;
        {
            const Value r = kova::Invoke(*engine_, m, args);
            if (const auto* i = std::get_if<std::int32_t>(&r)) code = *i;
        }
        dialogs_.Tidy();
        return code;
    }

    kova::InMemoryCardLayer layer_;
    ContextWatch watch_;
    FreshDialogs dialogs_;
    std::shared_ptr<kova::fisc::FiscCard> card_, secondGen_;
    kova::ProcessState process_;
    std::unique_ptr<kova::CardEngine> engine_;
    std::vector<Step> visit_;
    std::vector<const kova::Member*> others_;
    std::uint64_t contextsLeftOpen_ = 0;
    std::uint64_t round_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t calls = 1000000;
    int times = 1000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--calls") == 0) calls = std::strtoull(argv[i + 1], nullptr, 10);
        if (std::strcmp(argv[i], "--alone") == 0) times = std::max(10, std::atoi(argv[i + 1]));
    }
    kova::InstallPlatformCodec();
    Bench bench;

    // The first rounds fill what lives as long as the process (tables, the
    // code page converter, the records up to their bounds).
    std::uint64_t made = 0;
    for (int i = 0; i < 20; ++i) made += bench.Round();
    const std::uint64_t warm = made;
    const std::uint64_t contextsBefore = bench.ContextsLeftOpen();
    std::printf("Heap held over %llu member calls through the member table (in-memory reader, FISC card model)\n",
                static_cast<unsigned long long>(calls));
    std::printf("  %12s %16s\n", "calls", "bytes held");
    std::fflush(stdout);
    const std::int64_t start = bench.Settled();
    const std::uint64_t step = std::max<std::uint64_t>(calls / 10, 1);
    std::uint64_t next = warm, rounds = 0;
    while (made < warm + calls) {
        if (made >= next) {
            std::printf("  %12llu %+16lld\n", static_cast<unsigned long long>(made - warm),
                        static_cast<long long>(bench.Settled() - start));
            next += step;
        }
        made += bench.Round();
        ++rounds;
    }
    const auto measured = static_cast<double>(made - warm);
    const std::int64_t grown = bench.Settled() - start;
    std::printf("  %12llu %+16lld\n", static_cast<unsigned long long>(made - warm), static_cast<long long>(grown));
    std::printf("  %llu rounds: a visit of %zu calls covering %zu members, then the other %zu members once each\n",
                static_cast<unsigned long long>(rounds), Visit().size(), bench.Visited(),
                kova::Members().size() - bench.Visited());
    std::printf("  heap growth per call: %+.4f bytes (%lld bytes over %.0f calls)\n", static_cast<double>(grown) / measured,
                static_cast<long long>(grown), measured);
    std::printf("  PC/SC contexts the engine left open, released by the bench: %.2f a round\n",
                static_cast<double>(bench.ContextsLeftOpen() - contextsBefore) / static_cast<double>(rounds));

    const std::uint64_t aloneBefore = made;
    const auto alone = bench.EachAlone(times, made);
    std::printf("\nEach member alone, %d calls in a row (%llu calls in all), the contexts it leaves open released\n"
                "after each call: bytes held per call after the first %d calls, contexts left open per call\n",
                times, static_cast<unsigned long long>(made - aloneBefore), times / 10);
    for (const auto& a : alone)
        std::printf("    %-6s %-16s %-26s %+8.3f bytes %5.2f contexts\n", kova::KindName(a.member->kind),
                    a.member->name, a.where, a.bytesPerCall, a.contextsPerCall);
    std::printf("    (every other member: 0 bytes, no context)\n");
    return 0;
}
