// A card for the engine's exchange tests: answers READ BINARY with its card
// number and everything else with 90 00, unless the test queued answers.
#pragma once

#include <deque>
#include <vector>

#include "platform/memory/SimCard.h"

namespace kova::test {

using Bytes = std::vector<std::uint8_t>;

class ScriptedCard final : public SimCard {
public:
    explicit ScriptedCard(Bytes number = Bytes(16, 0x11)) : number_(std::move(number)) {}

    void AnswerNext(Bytes response) { queued_.push_back(std::move(response)); }
    const std::vector<Bytes>& Received() const { return received_; }

    Bytes Exchange(std::span<const std::uint8_t> apdu) override {
        received_.emplace_back(apdu.begin(), apdu.end());
        if (!queued_.empty()) {
            Bytes r = std::move(queued_.front());
            queued_.pop_front();
            return r;
        }
        if (apdu.size() >= 2 && apdu[0] == 0x00 && apdu[1] == 0xB0) {
            Bytes r = number_;
            r.insert(r.end(), {0x90, 0x00});
            return r;
        }
        return {0x90, 0x00};
    }

private:
    Bytes number_;
    std::deque<Bytes> queued_;
    std::vector<Bytes> received_;
};

}  // namespace kova::test
