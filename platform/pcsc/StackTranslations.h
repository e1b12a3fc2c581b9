// Where the platform's PC/SC stack answers a situation differently from
// WinSCard, the backend answers what WinSCard answers. The rows live in one
// table per stack: pcsc-lite's in PcscliteTranslations.cpp, winscard's
// (empty) in WinscardTranslations.cpp.
#pragma once

#include <cstdint>
#include <span>

#include "layers/CardLayer.h"

namespace kova {

enum class ScardCall { EstablishContext, ReleaseContext, ListReaders, Connect, Disconnect, Transmit, GetStatusChange, Status };
const char* ScardCallName(ScardCall call);

// What the backend knows about the call besides its answer.
struct CallFacts {
    ScardContext context = 0;
    std::uint32_t headerProtocol = 0;  // SCardTransmit's send header
    std::uint32_t responseLength = 0;  // SCardTransmit's answer, after the call
};

enum class Condition {
    Always,
    NullContext,         // the call was given context 0
    HeaderProtocolZero,  // the send header's protocol was 0
    EmptyResponse,       // the call answered no bytes at all
};

enum class Remedy {
    Answer,                   // answer `winscard` instead
    ListWithOwnContext,       // list through a context of the backend's own
    SendWithHandlesProtocol,  // send again with the protocol of the handle
};

struct Translation {
    ScardCall call;
    std::int32_t stackAnswer;  // what the platform's stack answers
    Condition condition;
    Remedy remedy;
    std::int32_t winscard;  // Remedy::Answer: WinSCard's answer
    const char* situation;
};

// The table of the stack this backend is built for.
std::span<const Translation> StackTranslations();

// The row for `call` answering `answer` under `facts`, or nullptr.
const Translation* FindTranslation(ScardCall call, std::int32_t answer, const CallFacts& facts);

}  // namespace kova
