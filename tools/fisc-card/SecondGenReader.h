// The second-generation reader: a reader with its own keypad and display
// standing between the engine and the card. It answers the PIN-entry, the
// PIN-change and the TAC command itself, as its simulated user acts, and
// passes every other command to the card unchanged.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "tools/fisc-card/Apdu.h"

namespace kova::fisc {

// What the user at the reader does at the next prompt.
struct ReaderAction {
    enum class Kind {
        Confirm,  // types what is asked for and presses OK
        Cancel,   // presses Cancel
        Timeout,  // does nothing until the reader gives up
    };
    Kind kind = Kind::Timeout;
    // The PIN typed: the PIN to verify, the old PIN of a change, or (on a
    // TAC prompt) the PIN the reader asks for first; empty on a TAC prompt =
    // the reader asks for no PIN.
    std::string pin;
    std::string newPin;         // PIN change only
    std::uint32_t thinkMs = 0;  // how long the user takes; from 60 000 on the reader times out

    static ReaderAction Confirm(std::string pin = {}, std::string newPin = {}) {
        return {Kind::Confirm, std::move(pin), std::move(newPin)};
    }
    static ReaderAction Cancel() { return {Kind::Cancel}; }
    static ReaderAction Timeout() { return {Kind::Timeout}; }
};

class SecondGenReader {
public:
    static constexpr std::uint32_t kLimitMs = 60000;
    // Sends one APDU to the card and returns its answer.
    using CardPort = std::function<Bytes(const Bytes& apdu)>;

    // The reader's answer to a command it handles itself; nullopt for a
    // command that goes to the card as it is.
    std::optional<Bytes> Handle(std::span<const std::uint8_t> apdu, const CardPort& card);

    // The user's actions, one per prompt, in order; when none is queued the
    // default action (a time-out unless set) is taken.
    void Queue(ReaderAction action) { queue_.push_back(std::move(action)); }
    void SetDefault(ReaderAction action) { default_ = std::move(action); }
    void ClearActions();
    std::size_t Pending() const { return queue_.size(); }
    // Simulated time the user spent at the reader, in milliseconds.
    std::uint64_t ClockMs() const { return clockMs_; }
    // Prompts shown so far.
    std::size_t Prompts() const { return prompts_; }

private:
    ReaderAction Next();

    std::deque<ReaderAction> queue_;
    ReaderAction default_;
    std::uint64_t clockMs_ = 0;
    std::size_t prompts_ = 0;
};

}  // namespace kova::fisc
