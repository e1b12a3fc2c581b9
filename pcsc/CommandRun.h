// Commands that do not depend on one another's answers, sent back to back
// through the engine's exchange. pcscd answers a command that follows its
// last answer at once markedly faster than one that comes even a fraction of
// a microsecond later (its threads have gone to sleep by then), so a run
// keeps the answers one after another in the engine's answer room and the
// caller reads them only once the run is over: between two commands of a run
// there is the exchange and a look at the status word, nothing else.
//
// The outcome is that of Send for each command in turn: the run stops where
// Send would answer non-zero, with that result, and RecvBuffer, RecvLength
// and shSW12 end as they would after the same Sends one by one. ErrorText is
// left to the caller, which maps the run's result as Send's callers map
// Send's (a 90 00 in the run writes no text of its own).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "card/wire/ApduText.h"
#include "engine/CardEngine.h"

namespace kova::card {

// A fixed list of commands, built once: a list may live as long as the
// process, so it holds no command that carries a secret.
template <std::size_t N>
class CommandList {
    static_assert(N <= kMaxRunCommands, "the engine's answer room holds kMaxRunCommands answers");

public:
    // Throws std::length_error past N commands.
    CommandList& Add(const ApduText& command) {
        if (count_ == N) throw std::length_error("too many commands for the list");
        const std::uint32_t start = Used();
        ends_[count_] = start + BuildCommandApdu(command, std::span(bytes_).subspan(start));
        ++count_;
        return *this;
    }
    std::span<const std::uint8_t> Bytes() const { return std::span(bytes_).first(Used()); }
    std::span<const std::uint32_t> Ends() const { return std::span(ends_).first(count_); }

private:
    std::uint32_t Used() const { return count_ == 0 ? 0 : ends_[count_ - 1]; }

    // Every command can take the longest APDU's room.
    std::array<std::uint8_t, N * kMaxCommandApdu> bytes_{};
    std::array<std::uint32_t, N> ends_{};
    std::size_t count_ = 0;
};

// Where a run's answers lie in the engine's answer room.
struct RunPlaces {
    std::span<std::uint32_t> starts;
    std::span<std::uint32_t> lengths;
    std::size_t answered = 0;  // commands, from the first, that Send answered with 0
};

// Sends `commandBytes` (each command ending where `commandEnds` says) in
// order. Returns 0 when every command went as Send lets it go, else Send's
// result for the one that stopped the run.
std::int32_t SendRun(CardEngine& engine, std::span<const std::uint8_t> commandBytes,
                     std::span<const std::uint32_t> commandEnds, RunPlaces& places);

template <std::size_t N>
class RunAnswers {
public:
    RunAnswers(CardEngine& engine, const CommandList<N>& commands) : room_(engine.AnswerRoom()) {
        RunPlaces places{starts_, lengths_};
        result_ = SendRun(engine, commands.Bytes(), commands.Ends(), places);
        answered_ = places.answered;
    }

    // 0, or Send's result for the command that stopped the run.
    std::int32_t Result() const { return result_; }

    // Calls use(data) with the data bytes of command k's answer when that
    // answer counts (Send answered 0 for it) and holds at least one data
    // byte: a record answered 90 00 alone leaves its field as it was.
    template <typename Reader>
    void Use(std::size_t k, Reader use) const {
        if (k >= answered_ || lengths_[k] <= 2) return;
        use(room_.subspan(starts_[k], lengths_[k] - 2));
    }

private:
    std::span<const std::uint8_t> room_;
    std::array<std::uint32_t, N> starts_{};
    std::array<std::uint32_t, N> lengths_{};
    std::size_t answered_ = 0;
    std::int32_t result_ = 0;
};

}  // namespace kova::card
