// fisc-emulator: a FISC card in a vpcd slot, steered over a control socket.
//   fisc-emulator --card FILE --control SOCKET [--port N] [--out] [--wait-ms N] [--gap-ms N]
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "tools/fisc-emulator/Emulator.h"

namespace {

int Usage() {
    std::cerr << "usage: fisc-emulator --card FILE --control SOCKET [--port N] [--out] [--wait-ms N] [--gap-ms N]\n"
                 "  --port     the vpcd slot's TCP port (default 35963)\n"
                 "  --out      start with the card pulled\n"
                 "  --wait-ms  how long to wait for the slot to listen (default 5000)\n"
                 "  --gap-ms   how long a swapped or dropped card stays out (default 100)\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    kova::emulator::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--card" && hasValue) options.cardFile = argv[++i];
        else if (arg == "--control" && hasValue) options.controlPath = argv[++i];
        else if (arg == "--port" && hasValue) options.port = static_cast<std::uint16_t>(std::atoi(argv[++i]));
        else if (arg == "--wait-ms" && hasValue) options.connectWaitMs = std::atoi(argv[++i]);
        else if (arg == "--gap-ms" && hasValue) options.reinsertGapMs = std::atoi(argv[++i]);
        else if (arg == "--out") options.startInserted = false;
        else return Usage();
    }
    if (options.cardFile.empty() || options.controlPath.empty() || options.port == 0) return Usage();
    return kova::emulator::Run(options);
}
