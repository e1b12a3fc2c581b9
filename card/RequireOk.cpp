#include "card/RequireOk.h"

#include <optional>

#include "card/wire/Exchange.h"
#include "engine/CardEngine.h"
#include "pcsc/Transmit.h"

namespace kova::card {

std::int32_t SendRequiringOk(CardEngine& engine, const ApduText& command) {
    const std::int32_t r = engine.MapResult(Send(engine, command));
    if (r != 0) return r;
    const std::optional<CardResponse> answer = LastResponse(engine);
    const std::uint16_t sw = answer ? answer->status : 0;
    return sw == kStatusOk ? 0 : engine.MapResult(sw);
}

}  // namespace kova::card
