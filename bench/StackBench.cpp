// The whole stack, measured as the page sees it: ReadBasicData and VerifyPIN
// through the engine on the in-memory reader with the FISC card model
// (allocations per APDU, heap growth per call, calls per second), and, when
// it runs inside the PC/SC bench (tools/bench/pcsc-bench run ... --), the
// engine's ReadBasicData beside the same APDUs sent with SCardTransmit on the
// same connection of the same pcscd and vpcd, in interleaved rounds.
//
// Every heap call of the process goes through the counting malloc below (the
// C++ allocation functions and iconv allocate through malloc), so the counts
// include the C library's own allocations.
#include <execinfo.h>
#include <malloc.h>
#include <unistd.h>
#include <winscard.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/GlibcAllocation.h"
#include "card/wire/CardCommands.h"
#include "engine/CardEngine.h"
#include "layers/ForwardingCardLayer.h"
#include "pcsc/Transmit.h"
#include "platform/linux/IconvCodec.h"
#include "platform/linux/LinuxKernelServices.h"
#include "platform/memory/InMemoryCardLayer.h"
#include "platform/memory/ScriptedDialogLayer.h"
#include "platform/pcsc/PcscCardLayer.h"
#include "tools/fisc-card/FiscCard.h"

// ---- the counting allocator (this binary only) ----

namespace {
std::atomic<std::uint64_t> allocations{0};
std::atomic<std::uint64_t> allocatedBytes{0};
std::atomic<std::int64_t> liveBytes{0};
// --where: the call stack of every allocation the engine makes while set
// (none of the card layer's), raw addresses for addr2line.
bool tracing = false;
bool insideCardLayer = false;
bool insideTrace = false;

void Trace() {
    if (!tracing || insideCardLayer || insideTrace) return;
    insideTrace = true;
    void* frames[24];
    const int n = backtrace(frames, 24);
    static const char kMark[] = "-- allocation\n";
    if (write(STDERR_FILENO, kMark, sizeof kMark - 1) < 0) {}
    backtrace_symbols_fd(frames, n, STDERR_FILENO);
    insideTrace = false;
}

void* Counted(void* p, size_t n) {
    if (p) {
        Trace();
        allocations.fetch_add(1, std::memory_order_relaxed);
        allocatedBytes.fetch_add(n, std::memory_order_relaxed);
        liveBytes.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    }
    return p;
}
void Released(void* p) {
    if (p) liveBytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
}
}  // namespace

extern "C" {
void* malloc(size_t n) { return Counted(__libc_malloc(n), n); }
void* calloc(size_t count, size_t size) { return Counted(__libc_calloc(count, size), count * size); }
void* realloc(void* p, size_t n) {
    Released(p);
    return Counted(__libc_realloc(p, n), n);
}
void free(void* p) {
    Released(p);
    __libc_free(p);
}
void* memalign(size_t alignment, size_t n) { return Counted(__libc_memalign(alignment, n), n); }
void* aligned_alloc(size_t alignment, size_t n) { return Counted(__libc_memalign(alignment, n), n); }
int posix_memalign(void** p, size_t alignment, size_t n) {
    *p = Counted(__libc_memalign(alignment, n), n);
    return *p ? 0 : ENOMEM;
}
}

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kMemoryReader = "Plain Reader 00 00";

struct Counts {
    std::uint64_t allocations, bytes;
    std::int64_t live;
};
Counts Now() { return {allocations.load(), allocatedBytes.load(), liveBytes.load()}; }

// Counts the APDUs that pass and, when asked, keeps the commands.
class CountingLayer final : public kova::ForwardingCardLayer {
public:
    using ForwardingCardLayer::ForwardingCardLayer;
    std::uint64_t transmits = 0;
    std::uint64_t equipmentAllocations = 0, equipmentBytes = 0;
    std::int64_t equipmentLive = 0;
    double transmitSeconds = 0;  // inside the layer's Transmit
    bool keep = false;
    std::vector<std::vector<std::uint8_t>> kept;

    std::int32_t Transmit(kova::ScardHandle handle, const kova::SendHeader& header, const std::uint8_t* send,
                          std::uint32_t sendLength, std::uint8_t* recv, std::uint32_t& recvLength) override {
        ++transmits;
        if (keep) kept.emplace_back(send, send + sendLength);
        // What the reader and the card behind it allocate is test equipment,
        // not the engine's: counted apart.
        const std::uint64_t allocationsBefore = allocations.load(), bytesBefore = allocatedBytes.load();
        const std::int64_t liveBefore = liveBytes.load();
        insideCardLayer = true;
        const auto start = std::chrono::steady_clock::now();
        const std::int32_t r = Inner().Transmit(handle, header, send, sendLength, recv, recvLength);
        transmitSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        insideCardLayer = false;
        equipmentAllocations += allocations.load() - allocationsBefore;
        equipmentBytes += allocatedBytes.load() - bytesBefore;
        equipmentLive += liveBytes.load() - liveBefore;
        return r;
    }
};

kova::fisc::CardDescription NormalCard() {
    kova::fisc::DescriptionResult r = kova::fisc::LoadCardDescription(std::string(KOVA_FISC_CARDS_DIR) + "/normal.card");
    if (!r.card) throw std::runtime_error(r.ErrorText("normal.card"));
    return std::move(*r.card);
}

// The engine connected to `reader` on `layer`.
struct Stack {
    Stack(kova::CardLayer& layer, const std::string& reader) : counting(layer) {
        engine = std::make_unique<kova::CardEngine>(counting, dialogs, process);
        if (engine->ConnectDriver() != 0) throw std::runtime_error("ConnectDriver failed");
        engine->PutReaderName(kova::Text::FromUtf8(reader));
        if (engine->ConnectCard() != 0) throw std::runtime_error("ConnectCard failed: " + engine->GetErrorInfo().Utf8());
    }
    ~Stack() {
        counting.Disconnect(process.CardHandle, kova::scard::kLeaveCard);
        counting.ReleaseContext(process.SCardContext);
    }
    CountingLayer counting;
    kova::ScriptedDialogLayer dialogs;
    kova::ProcessState process;
    std::unique_ptr<kova::CardEngine> engine;
};

using Call = std::int32_t (*)(kova::CardEngine&);
std::int32_t CallCheckCardChange(kova::CardEngine& e) { return e.CheckCardChange(); }
std::int32_t CallReadBasicData(kova::CardEngine& e) { return e.ReadBasicData(); }
std::int32_t CallReadAuthInAcctNo(kova::CardEngine& e) { return e.ReadAuthInAcctNo(); }
std::int32_t CallReadTacLog(kova::CardEngine& e) { return e.ReadTACLog(); }
std::int32_t CallVerifyPin(kova::CardEngine& e) { return e.VerifyPIN(kova::Text::Ascii("1234")); }
// A transaction's exchange: the inquiry's TAC command (28 bytes of
// transaction text) through the engine's exchange, as the transactions send
// it once the PIN is verified, with its mapped result.
std::int32_t CallTacExchange(kova::CardEngine& e) {
    static const std::string text = "2500202403150930054123456789";
    static const std::string hex = [] {
        std::string h;
        for (unsigned char c : text) {
            static constexpr char kDigits[] = "0123456789ABCDEF";
            h += kDigits[c >> 4];
            h += kDigits[c & 0x0F];
        }
        return h;
    }();
    return e.MapResult(kova::card::Send(e, kova::card::TacCommand(static_cast<std::uint8_t>(text.size()), hex)));
}

// Every member measured, in this order (ReadTACLog and the TAC exchange need
// the PIN verified first).
const struct {
    const char* name;
    Call call;
} kCalls[] = {{"CheckCardChange", CallCheckCardChange}, {"ReadBasicData", CallReadBasicData},
              {"ReadAuthInAcctNo", CallReadAuthInAcctNo}, {"VerifyPIN", CallVerifyPin},
              {"ReadTACLog", CallReadTacLog},           {"TAC exchange", CallTacExchange}};

void Check(std::int32_t result, const char* what) {
    if (result != 0) {
        std::fprintf(stderr, "%s answered %d\n", what, static_cast<int>(result));
        std::exit(1);
    }
}

// 100 calls, and at least 2500 APDUs: the reader's call record and the card
// model's log are full and hold flat before anything is counted.
void Warm(Stack& stack, Call call, const char* name) {
    const std::uint64_t before = stack.counting.transmits;
    for (int i = 0; i < 100 || stack.counting.transmits - before < 2500; ++i) Check(call(*stack.engine), name);
}

struct MemoryStack {
    MemoryStack() {
        layer.AddReader(kMemoryReader);
        layer.Insert(kMemoryReader, std::make_shared<kova::fisc::FiscCard>(NormalCard()));
        stack = std::make_unique<Stack>(layer, kMemoryReader);
    }
    kova::InMemoryCardLayer layer;
    std::unique_ptr<Stack> stack;
};

void MemoryFigures(long calls) {
    MemoryStack memory;
    Stack& stack = *memory.stack;
    std::printf("In-memory reader with the FISC card model (%ld calls each)\n", calls);
    std::printf("  %-16s %5s %-25s %-25s %10s %10s\n", "", "", "  engine: allocs    bytes", "reader+card: allocs bytes",
                "", "engine us");
    std::printf("  %-16s %5s %12s %12s %12s %12s %10s %10s\n", "call", "APDUs", "per APDU", "per APDU", "per APDU",
                "per APDU", "calls/s", "per call");
    std::vector<std::pair<double, double>> growth;
    for (const auto& c : kCalls) {
        Warm(stack, c.call, c.name);
        CountingLayer& l = stack.counting;
        const std::uint64_t apdusBefore = l.transmits, eqAllocs = l.equipmentAllocations, eqBytes = l.equipmentBytes;
        const std::int64_t eqLive = l.equipmentLive;
        const double transmitBefore = l.transmitSeconds;
        const Counts before = Now();
        const auto start = Clock::now();
        for (long i = 0; i < calls; ++i) Check(c.call(*stack.engine), c.name);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const Counts after = Now();
        const auto apdus = static_cast<double>(l.transmits - apdusBefore);
        const auto equipmentAllocs = static_cast<double>(l.equipmentAllocations - eqAllocs);
        const auto equipmentBytes = static_cast<double>(l.equipmentBytes - eqBytes);
        const double ownSeconds = seconds - (l.transmitSeconds - transmitBefore);
        std::printf("  %-16s %5.0f %12.2f %12.1f %12.2f %12.1f %10.0f %10.2f\n", c.name,
                    apdus / static_cast<double>(calls),
                    (static_cast<double>(after.allocations - before.allocations) - equipmentAllocs) / apdus,
                    (static_cast<double>(after.bytes - before.bytes) - equipmentBytes) / apdus, equipmentAllocs / apdus,
                    equipmentBytes / apdus, static_cast<double>(calls) / seconds,
                    ownSeconds * 1e6 / static_cast<double>(calls));
        const auto equipmentLive = static_cast<double>(l.equipmentLive - eqLive);
        growth.emplace_back((static_cast<double>(after.live - before.live) - equipmentLive) / static_cast<double>(calls),
                            equipmentLive / static_cast<double>(calls));
    }
    std::printf("  (engine us per call: the call's time outside the card layer's Transmit)\n");
    std::printf("  heap growth per call (bytes still held after %ld calls, over the calls):\n", calls);
    for (std::size_t i = 0; i < growth.size(); ++i)
        std::printf("    %-16s engine %+8.1f   reader+card %+8.1f\n", kCalls[i].name, growth[i].first,
                    growth[i].second);
}

// --where NAME: the call stacks of the engine's allocations in one call of
// NAME after the warm-up (and of the members before it, once each, so the
// card is in the same state), on stderr as raw frames for addr2line.
void WhereFigures(const char* name) {
    MemoryStack memory;
    Stack& stack = *memory.stack;
    void* frames[4];
    backtrace(frames, 4);  // loads the unwinder before anything is traced
    for (const auto& c : kCalls) {
        Warm(stack, c.call, c.name);
        if (std::strcmp(c.name, name) != 0) continue;
        const Counts before = Now();
        const std::uint64_t eqAllocs = stack.counting.equipmentAllocations;
        tracing = true;
        Check(c.call(*stack.engine), c.name);
        tracing = false;
        std::printf("%s: %llu allocations by the engine in one call (stacks on stderr)\n", c.name,
                    static_cast<unsigned long long>(Now().allocations - before.allocations -
                                                    (stack.counting.equipmentAllocations - eqAllocs)));
        return;
    }
    std::fprintf(stderr, "no member %s\n", name);
    std::exit(2);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Rounds of pairs: every pair is one engine call and one raw run of the same
// APDUs back to back, and which goes first alternates, so the machine's load
// falls on both alike. `pair` runs one side and returns its seconds.
template <typename Pair>
void PairedRounds(int rounds, int perRound, Pair pair) {
    for (int r = 0; r < rounds; ++r)
        for (int i = 0; i < perRound; ++i) {
            const bool engineFirst = (r + i) % 2 == 0;
            pair(r, engineFirst);
            pair(r, !engineFirst);
        }
}

// ReadBasicData through the engine against its own APDUs sent raw with
// SCardTransmit on the engine's connection. The ratio comes from pairs in
// which neither side carries anything of the bench's: the engine runs on the
// PC/SC layer itself as a page runs it, the raw side is the bare loop. A round's
// ratio is the median of its pairs' ratios; the figure is the median of
// `rounds` rounds of `perRound` pairs, with the rounds' spread. Where the
// time goes comes from rounds of their own, with the time inside each
// exchange read on both sides.
void PcscFigures(const char* reader, int rounds, int perRound) {
    kova::LinuxKernelServices kernel;
    kova::PcscCardLayer pcsc(kernel);
    Stack stack(pcsc, reader);
    stack.counting.keep = true;
    Check(stack.engine->ReadBasicData(), "ReadBasicData");
    stack.counting.keep = false;
    const std::vector<std::vector<std::uint8_t>> apdus = stack.counting.kept;

    const auto handle = static_cast<SCARDHANDLE>(stack.process.CardHandle);
    const SCARD_IO_REQUEST* pci = stack.engine->ActiveProtocol == SCARD_PROTOCOL_T1 ? SCARD_PCI_T1 : SCARD_PCI_T0;
    std::uint8_t recv[272];
    const auto send = [&](const std::vector<std::uint8_t>& apdu) {
        DWORD length = sizeof recv;
        const LONG rc = SCardTransmit(handle, pci, apdu.data(), static_cast<DWORD>(apdu.size()), nullptr, recv, &length);
        if (rc != SCARD_S_SUCCESS) {
            std::fprintf(stderr, "SCardTransmit answered %lx\n", static_cast<unsigned long>(rc));
            std::exit(1);
        }
    };
    const auto seconds = [](Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); };

    // The ratio: nothing of the bench's between or inside the exchanges. A
    // second engine on the PC/SC layer itself, with the same process state
    // (the same connection), as a page runs it.
    kova::CardEngine direct(pcsc, stack.dialogs, stack.process);
    direct.ActiveProtocol = stack.engine->ActiveProtocol;
    std::vector<std::vector<double>> pairRatios(static_cast<std::size_t>(rounds));
    std::vector<double> engineUs, rawUs;
    double engine = 0, rawSide = 0;
    bool engineDone = false, rawDone = false;
    PairedRounds(rounds, perRound, [&](int r, bool engineSide) {
        const auto start = Clock::now();
        if (engineSide) {
            Check(direct.ReadBasicData(), "ReadBasicData");
            engine = seconds(start);
            engineDone = true;
        } else {
            for (const auto& apdu : apdus) send(apdu);
            rawSide = seconds(start);
            rawDone = true;
        }
        if (engineDone && rawDone) {
            pairRatios[static_cast<std::size_t>(r)].push_back(engine / rawSide);
            engineUs.push_back(engine * 1e6);
            rawUs.push_back(rawSide * 1e6);
            engineDone = rawDone = false;
        }
    });
    std::vector<double> roundRatios;
    for (const auto& round : pairRatios) roundRatios.push_back(Median(round));

    // Where the time goes: the clock read around every exchange on both sides.
    std::vector<double> ownUs, rawOwnUs, layerRatios;
    double inLayer = 0, inRaw = 0;
    engineDone = rawDone = false;
    PairedRounds(rounds, perRound, [&](int, bool engineSide) {
        const auto start = Clock::now();
        if (engineSide) {
            const double layerBefore = stack.counting.transmitSeconds;
            Check(stack.engine->ReadBasicData(), "ReadBasicData");
            engine = seconds(start);
            inLayer = stack.counting.transmitSeconds - layerBefore;
            engineDone = true;
        } else {
            inRaw = 0;
            for (const auto& apdu : apdus) {
                const auto sent = Clock::now();
                send(apdu);
                inRaw += seconds(sent);
            }
            rawSide = seconds(start);
            rawDone = true;
        }
        if (engineDone && rawDone) {
            layerRatios.push_back(inLayer / inRaw);
            ownUs.push_back((engine - inLayer) * 1e6);
            rawOwnUs.push_back((rawSide - inRaw) * 1e6);
            engineDone = rawDone = false;
        }
    });

    std::printf("\npcscd + vpcd, reader \"%s\" (%d rounds of %d pairs: one engine call and one raw run of its\n"
                "APDUs back to back, who goes first alternating; medians)\n",
                reader, rounds, perRound);
    std::printf("  ReadBasicData through the engine     %9.1f us a call\n", Median(engineUs));
    std::printf("  the same %zu APDUs, raw SCardTransmit %8.1f us\n", apdus.size(), Median(rawUs));
    std::printf("  engine / raw                          %9.3f (median of the rounds' median pair ratio;\n"
                "                                                  rounds from %.3f to %.3f)\n",
                Median(roundRatios), *std::min_element(roundRatios.begin(), roundRatios.end()),
                *std::max_element(roundRatios.begin(), roundRatios.end()));
    std::printf("  with the clock read around every exchange, in rounds of their own:\n");
    std::printf("  time between the exchanges            %9.1f us a call (engine: outside the card layer's\n"
                "                                                  Transmit)  raw: %.1f us\n",
                Median(ownUs), Median(rawOwnUs));
    std::printf("  inside the exchanges, engine / raw    %9.3f (the card layer's Transmit / SCardTransmit)\n",
                Median(layerRatios));
}

}  // namespace

int main(int argc, char** argv) {
    long calls = 20000;
    int rounds = 31, perRound = 200;
    const char* where = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--where") == 0) where = argv[i + 1];
        if (std::strcmp(argv[i], "--calls") == 0) calls = std::atol(argv[i + 1]);
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--per-round") == 0) perRound = std::atoi(argv[i + 1]);
    }
    kova::InstallPlatformCodec();
    if (where) {
        WhereFigures(where);
        return 0;
    }
    MemoryFigures(calls);
    const char* reader = std::getenv("KOVA_BENCH_PLAIN_READER");
    if (reader && std::getenv("PCSCLITE_CSOCK_NAME"))
        PcscFigures(reader, rounds, perRound);
    else
        std::printf("\n(not inside the PC/SC bench: no pcscd figures; ./run bench brings it up)\n");
    return 0;
}
