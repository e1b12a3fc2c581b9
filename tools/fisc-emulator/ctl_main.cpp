// fisc-emulator-ctl: one control command to a running fisc-emulator.
//   fisc-emulator-ctl SOCKET COMMAND [ARGS...]
// Prints the reply; exit status 0 when it begins with OK, 1 for ERR, 2 when
// no emulator answers.
#include <iostream>
#include <string>

#include "tools/fisc-emulator/ControlChannel.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: fisc-emulator-ctl SOCKET COMMAND [ARGS...]\n";
        return 2;
    }
    std::string line;
    // Appended piece by piece: "x" + std::string(...) meets a false
    // -Wrestrict of GCC 12 at -O3 inside basic_string::insert.
    for (int i = 2; i < argc; ++i) {
        if (i > 2) line.push_back(' ');
        line.append(argv[i]);
    }
    std::string error;
    const auto reply = kova::emulator::SendControl(argv[1], line, &error);
    if (!reply) {
        std::cerr << "fisc-emulator-ctl: " << error << "\n";
        return 2;
    }
    std::cout << *reply;
    return reply->rfind("OK", 0) == 0 ? 0 : 1;
}
