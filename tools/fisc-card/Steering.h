// The card's steering as one-line text commands, for a control channel
// (the vpcd emulator's socket, a script). Commands and replies: README.md.
#pragma once

#include <string>
#include <string_view>

#include "tools/fisc-card/FiscCard.h"

namespace kova::fisc {

// Carries out one command line on `card`. The reply's first line is "OK" or
// "ERR <reason>"; `log` and `state` add lines after it.
std::string Steer(FiscCard& card, std::string_view line);

}  // namespace kova::fisc
