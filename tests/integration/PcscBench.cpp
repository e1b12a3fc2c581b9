// The real stack: pcscd with the vpcd readers and the card emulators that
// tools/bench/pcsc-bench started (its bench.env names them), reached through
// the PC/SC backend.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <thread>

#include <unistd.h>

#include "platform/linux/LinuxKernelServices.h"
#include "platform/pcsc/PcscCardLayer.h"
#include "tests/integration/Bench.h"
#include "tests/integration/PcscBench.h"
#include "tools/fisc-card/Apdu.h"
#include "tools/fisc-emulator/ControlChannel.h"

namespace kova::bench {
namespace {

constexpr auto kStateWait = std::chrono::seconds(5);

std::map<std::string, std::string> ReadEnvFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("no bench at " + path + " (start it with tools/bench/pcsc-bench up)");
    std::map<std::string, std::string> values;
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string value = line.substr(eq + 1);
        if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') value = value.substr(1, value.size() - 2);
        values[line.substr(0, eq)] = value;
    }
    return values;
}

std::string BenchDir() {
    const char* dir = std::getenv("KOVA_BENCH_DIR");
    if (!dir || !*dir) throw std::runtime_error("KOVA_BENCH_DIR is not set");
    return dir;
}

class Pcsc final : public PcscBenchAccess {
public:
    ~Pcsc() override {
        std::error_code ignored;
        for (const auto& file : files_) std::filesystem::remove(file, ignored);
    }
    Pcsc() : env_(ReadEnvFile(BenchDir() + "/bench.env")) {
        // pcsc-lite reads where its daemon listens once, at the first call.
        setenv("PCSCLITE_CSOCK_NAME", Value("PCSCLITE_CSOCK_NAME").c_str(), 1);
        if (layer_.EstablishContext(scard::kScopeUser, watch_) != 0)
            throw std::runtime_error("pcscd of the bench does not answer");
    }
    const char* Name() const override { return "pcscd"; }
    CardLayer& Layer() override { return layer_; }
    PcscCardLayer& Backend() override { return layer_; }
    std::string Control(const std::string& line) override { return Ctl(Value("KOVA_BENCH_PLAIN_CONTROL"), line); }
    std::string SecondGenReader() const override { return Value("KOVA_BENCH_SECOND_GEN_READER"); }
    std::string ControlSecondGen(const std::string& line) override {
        return Ctl(Value("KOVA_BENCH_SECOND_GEN_CONTROL"), line);
    }

    std::vector<std::string> Readers() const override {
        return {Value("KOVA_BENCH_PLAIN_READER"), Value("KOVA_BENCH_PLAIN_EMPTY_READER"),
                Value("KOVA_BENCH_SECOND_GEN_READER"), Value("KOVA_BENCH_SECOND_GEN_EMPTY_READER")};
    }
    std::string CardReader() const override { return Value("KOVA_BENCH_PLAIN_READER"); }
    std::string EmptyReader() const override { return Value("KOVA_BENCH_PLAIN_EMPTY_READER"); }
    bool NameCardReader(const std::string& name) override { return name == CardReader(); }

    void Reset() override {
        const std::string status = Control("status");
        const bool in = status.find("inserted yes") != std::string::npos;
        const bool normal = status.find("card " + CardFile("normal.card") + "\n") != std::string::npos;
        if (!in) WaitForCard(false);  // an earlier pull pcscd may not have seen yet
        if (in && !normal) Pull();
        if (!in || !normal) Control("swap " + CardFile("normal.card"));
        for (const char* line : {"restore", "clear-answers", "user clear", "clear-log", "wire clear", "fail none"})
            Control(line);
        WaitForCard(true);
    }
    void Pull() override {
        Control("pull");
        WaitForCard(false);
    }
    void Insert() override {
        WaitForCard(false);
        Control("insert");
        WaitForCard(true);
    }
    // The emulator counts the command APDUs that reach it.
    void PullAtExchange(std::size_t n) override { Control("fail close " + std::to_string(n)); }
    void PullAfterExchange(std::size_t n) override { Control("fail lost " + std::to_string(n)); }
    void Swap(const std::string& cardFile) override {
        Pull();
        Control("swap " + cardFile);
        WaitForCard(true);
    }
    void SwapDescription(const std::string& description) override {
        // The emulator loads cards from files: the description goes into one.
        const auto file = std::filesystem::temp_directory_path() /
                          ("kova-bench-" + std::to_string(getpid()) + "-" + std::to_string(files_.size()) + ".card");
        std::ofstream(file) << description;
        files_.push_back(file);
        Swap(file.string());
    }
    // The emulator's control channel also takes its own commands (pull,
    // swap, fail, wire...); a reply that never came is an ERR too.
    std::string Steer(const std::string& line) override {
        std::string error;
        const auto reply = emulator::SendControl(Value("KOVA_BENCH_PLAIN_CONTROL"), line, &error);
        return reply ? *reply : "ERR emulator: " + error;
    }
    void AnswerNextStatus(std::uint16_t sw) override {
        Control("answer-next " + fisc::ToHex(Bytes{static_cast<std::uint8_t>(sw >> 8), static_cast<std::uint8_t>(sw)}));
    }
    void AnswerNextRaw(const Bytes& response) override {
        // vpcd waits for ever on an empty answer, and pcscd with it.
        if (response.empty()) throw std::invalid_argument("an empty answer would hang vpcd");
        Control("answer-next-raw " + fisc::ToHex(response));
    }
    std::string Log() override {
        const std::string reply = Control("log");
        return reply.substr(reply.find('\n') + 1);
    }

    void WaitForCard(bool present) override {
        const auto until = std::chrono::steady_clock::now() + kStateWait;
        const std::string reader = CardReader();
        for (;;) {
            std::vector<ReaderState> states(1);
            states[0].reader = reader;
            const std::int32_t r = layer_.GetStatusChange(watch_, 0, states);
            const bool shown = r == 0 && ((states[0].eventState & scard::kStatePresent) != 0) == present;
            // An inserted card counts once pcscd has powered it and read its ATR.
            if (shown && (!present || Control("status").find("seen yes") != std::string::npos)) return;
            if (std::chrono::steady_clock::now() > until)
                throw std::runtime_error("the reader never showed the card " + std::string(present ? "in" : "out"));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

private:
    std::string Value(const std::string& key) const {
        const auto it = env_.find(key);
        if (it == env_.end()) throw std::runtime_error("bench.env has no " + key);
        return it->second;
    }
    static std::string Ctl(const std::string& path, const std::string& line) {
        std::string error;
        const auto reply = emulator::SendControl(path, line, &error);
        if (!reply) throw std::runtime_error("emulator: " + error);
        if (reply->rfind("OK", 0) != 0) throw std::runtime_error("emulator refused '" + line + "': " + *reply);
        return *reply;
    }

    std::map<std::string, std::string> env_;
    LinuxKernelServices kernel_;
    PcscCardLayer layer_{kernel_};
    ScardContext watch_ = 0;
    std::vector<std::filesystem::path> files_;
};

}  // namespace

Bench& PcscBench() { return PcscBenchItself(); }

PcscBenchAccess& PcscBenchItself() {
    static Pcsc bench;
    return bench;
}

}  // namespace kova::bench
