#include "pcsc/CommandRun.h"

#include <algorithm>

#include "card/wire/Exchange.h"
#include "pcsc/Transmit.h"

namespace kova::card {

std::int32_t SendRun(CardEngine& engine, std::span<const std::uint8_t> commandBytes,
                     std::span<const std::uint32_t> commandEnds, RunPlaces& places) {
    const CardChannel channel{engine.Card(), engine.Process().CardHandle, SendHeader{engine.ActiveProtocol, 8}};
    const std::span<std::uint8_t> room = engine.AnswerRoom();
    const std::size_t count = commandEnds.size();
    places.answered = 0;
    std::int32_t result = 0;
    bool exchangeFailed = false;
    std::size_t exchanged = 0;  // commands the card answered with a status word
    std::uint16_t lastStatus = 0;
    std::uint32_t commandStart = 0, answerStart = 0;
    for (std::size_t k = 0; k < count; ++k) {
        // Each answer is offered the exchange's usual 272 bytes, right after
        // the one before: the room holds kMaxRunCommands of the longest.
        places.starts[k] = answerStart;
        const Exchanged answer =
            ExchangeBytes(channel, commandBytes.subspan(commandStart, commandEnds[k] - commandStart),
                          room.subspan(answerStart, kRecvLengthDefault), places.lengths[k]);
        commandStart = commandEnds[k];
        if (answer.result != 0) {
            result = answer.result;
            exchangeFailed = true;
            break;
        }
        answerStart += places.lengths[k];
        exchanged = k + 1;
        lastStatus = answer.response.status;
        if (lastStatus == kStatusOk || lastStatus == kStatusCountedAsSuccess) {
            places.answered = k + 1;
            continue;
        }
        // Any other status is Send's to judge now (it may map to 0).
        result = StatusResult(engine, lastStatus);
        if (result != 0) break;
        places.answered = k + 1;
    }

    // The engine's buffer and status text as the last Send would have left
    // them (ErrorText is the caller's, who maps the run's result).
    if (exchanged > 0) {
        const std::size_t last = exchanged - 1;
        std::copy_n(room.begin() + places.starts[last], places.lengths[last], engine.RecvBuffer.begin());
        engine.RecvLength = places.lengths[last];
        NoteStatus(engine, lastStatus);
    }
    if (exchangeFailed) engine.RecvLength = 0;
    return result;
}

}  // namespace kova::card
