// Every APDU the card model saw and what it answered, in order.
#pragma once

#include <string>
#include <vector>

#include "tools/fisc-card/Apdu.h"

namespace kova::fisc {

struct LogEntry {
    enum class Origin {
        Host,    // came in through the reader layer (what the engine sent)
        Reader,  // sent to the card by the simulated second-generation reader
    };
    Origin origin = Origin::Host;
    Bytes command;
    Bytes response;
    bool injected = false;  // answered by a steering rule, not by the card
};

// "> 00 A4 04 00 08 A0 00 00 01 72 95 00 01 00" and "< 90 00", one a line;
// reader-sent exchanges are marked "reader>" / "reader<", injected answers
// end with " (injected)".
std::string Dump(const LogEntry& entry);
std::string Dump(const std::vector<LogEntry>& log);

}  // namespace kova::fisc
