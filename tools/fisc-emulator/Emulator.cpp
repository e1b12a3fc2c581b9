#include "tools/fisc-emulator/Emulator.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <iostream>
#include <sstream>
#include <thread>

#include "tools/fisc-card/Apdu.h"
#include "tools/fisc-card/Steering.h"
#include "tools/fisc-emulator/ControlChannel.h"

namespace kova::emulator {
namespace {

constexpr std::size_t kWireLogLimit = 10000;

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

}  // namespace

Emulator::Emulator(Options options, std::shared_ptr<fisc::FiscCard> card)
    : options_(std::move(options)), card_(std::move(card)) {
    link_.SetObserver([this](const Bytes& c, const std::optional<Bytes>& a) { Record(c, a); });
}

void Emulator::Record(const Bytes& command, const std::optional<Bytes>& answer) {
    if (wire_.size() >= kWireLogLimit) wire_.erase(wire_.begin(), wire_.begin() + kWireLogLimit / 2);
    wire_.push_back("> " + fisc::ToHex(command, true));
    wire_.push_back(answer ? "< " + fisc::ToHex(*answer, true) : "< (connection closed)");
}

bool Emulator::Insert(int waitMs, std::string* error) {
    if (link_.Connected()) return true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (link_.Connect(options_.port, error)) {
            card_->Reset();
            return true;
        }
        if (std::chrono::steady_clock::now() >= until) return false;
        Sleep(50);
    }
}

// A failure waiting stays through a pull and an insert: it counts the
// commands of the whole run.
void Emulator::Pull() { link_.Close(); }

void Emulator::ServeVpcd() {
    if (link_.ServeOne(*card_) || !dropPending_) return;
    // The contact dropped mid-exchange and comes back.
    dropPending_ = false;
    Sleep(options_.reinsertGapMs);
    std::string error;
    if (!Insert(0, &error)) std::cerr << "fisc-emulator: reinsert after drop failed: " << error << "\n";
}

std::string Emulator::Swap(const std::string& file, int gapMs) {
    fisc::DescriptionResult r = fisc::LoadCardDescription(file);
    if (!r.card) return "ERR " + r.ErrorText(file);
    const bool wasIn = link_.Connected();
    Pull();
    if (wasIn) Sleep(gapMs);
    card_->Replace(std::move(*r.card));
    options_.cardFile = file;
    std::string error;
    if (!Insert(0, &error)) return "ERR insert: " + error;
    return "OK";
}

// `fail MODE [AFTER]`: the command AFTER commands from now (0, the next,
// when not given) fails; the ones before it are answered.
std::string Emulator::Fail(const std::vector<std::string>& words) {
    constexpr const char* kUsage = "ERR fail close|drop|lost [AFTER] or fail none";
    if (words.size() < 2 || words.size() > 3) return kUsage;
    std::size_t after = 0;
    if (words.size() == 3) {
        const std::string& n = words[2];
        if (n.empty() || n.size() > 6 || n.find_first_not_of("0123456789") != std::string::npos)
            return "ERR fail: AFTER is a count of commands";
        after = static_cast<std::size_t>(std::stoul(n));
    }
    const std::string& mode = words[1];
    if (mode == "close" || mode == "drop") {
        link_.FailNext(vpcd::Failure::Close, after);
        dropPending_ = mode == "drop";
    } else if (mode == "lost") {
        link_.FailNext(vpcd::Failure::LoseAnswer, after);
        dropPending_ = false;
    } else if (mode == "none" && words.size() == 2) {
        link_.FailNext(vpcd::Failure::None);
        dropPending_ = false;
    } else {
        return kUsage;
    }
    return "OK";
}

std::string Emulator::Status() const {
    std::ostringstream out;
    out << "OK\ninserted " << (link_.Connected() ? "yes" : "no") << "\nseen "
        << (link_.SeenByReader() ? "yes" : "no") << "\nport " << options_.port << "\ncard "
        << options_.cardFile << "\n";
    return out.str();
}

std::string Emulator::Wire(const std::string& arg) {
    if (arg == "clear") {
        wire_.clear();
        return "OK";
    }
    std::string out = "OK\n";
    for (const auto& line : wire_) out += line + "\n";
    return out;
}

std::string Emulator::Command(const std::string& line) {
    const std::vector<std::string> w = Words(line);
    if (w.empty()) return "ERR empty command";
    const std::string& verb = w[0];
    if (verb == "pull") {
        Pull();
        return "OK";
    }
    if (verb == "insert") {
        std::string error;
        return Insert(0, &error) ? "OK" : "ERR insert: " + error;
    }
    if (verb == "swap") {
        if (w.size() < 2 || w.size() > 3) return "ERR swap FILE [GAP_MS]";
        return Swap(w[1], w.size() == 3 ? std::atoi(w[2].c_str()) : options_.reinsertGapMs);
    }
    if (verb == "fail") return Fail(w);
    if (verb == "status") return Status();
    if (verb == "wire") return Wire(w.size() > 1 ? w[1] : "");
    if (verb == "quit") {
        quit_ = true;
        return "OK";
    }
    return fisc::Steer(*card_, line);
}

int Run(const Options& options) {
    std::string error;
    std::shared_ptr<fisc::FiscCard> card = fisc::FiscCard::FromFile(options.cardFile, &error);
    if (!card) {
        std::cerr << error << "\n";
        return 2;
    }
    Emulator emulator(options, card);
    ControlServer control;
    if (!control.Listen(options.controlPath, &error)) {
        std::cerr << "fisc-emulator: " << error << "\n";
        return 2;
    }
    if (options.startInserted && !emulator.Insert(options.connectWaitMs, &error)) {
        std::cerr << "fisc-emulator: no vpcd slot on port " << options.port << ": " << error << "\n";
        return 3;
    }
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);

    while (!gStop && !emulator.QuitRequested()) {
        pollfd fds[2] = {{control.Fd(), POLLIN, 0}, {emulator.Link().Fd(), POLLIN, 0}};
        const nfds_t count = emulator.Inserted() ? 2 : 1;
        const int ready = poll(fds, count, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            std::cerr << "fisc-emulator: poll failed\n";
            return 1;
        }
        if (count == 2 && fds[1].revents) emulator.ServeVpcd();
        if (fds[0].revents & POLLIN) control.ServeOne([&](const std::string& line) { return emulator.Command(line); });
    }
    return 0;
}

}  // namespace kova::emulator
