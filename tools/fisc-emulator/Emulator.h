// The FISC card emulator behind a vpcd slot: the card model of
// tools/fisc-card in a vpcd link, steered through the control channel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/fisc-card/FiscCard.h"
#include "tools/fisc-emulator/VpcdLink.h"

namespace kova::emulator {

using vpcd::Bytes;
using vpcd::VpcdLink;

struct Options {
    std::uint16_t port = 0x8C7B;      // the vpcd slot
    std::string cardFile;
    std::string controlPath;
    bool startInserted = true;
    int connectWaitMs = 5000;          // how long to wait for the slot at start
    int reinsertGapMs = 100;           // swap and drop: card out this long
};

class Emulator {
public:
    Emulator(Options options, std::shared_ptr<fisc::FiscCard> card);

    // Carries out one control command; the reply's first line is "OK" or
    // "ERR <reason>". Commands of the model (tools/fisc-card/README.md) are
    // passed on to it.
    std::string Command(const std::string& line);
    bool QuitRequested() const { return quit_; }

    // Insert (connect to the slot), waiting up to `waitMs` for it to listen.
    bool Insert(int waitMs, std::string* error);
    void Pull();
    bool Inserted() const { return link_.Connected(); }
    VpcdLink& Link() { return link_; }
    // Serves one vpcd message; after a "drop" failure brings the card back.
    void ServeVpcd();

private:
    std::string Swap(const std::string& file, int gapMs);
    std::string Fail(const std::vector<std::string>& words);
    std::string Status() const;
    std::string Wire(const std::string& arg);
    void Record(const Bytes& command, const std::optional<Bytes>& answer);

    Options options_;
    std::shared_ptr<fisc::FiscCard> card_;
    VpcdLink link_;
    std::vector<std::string> wire_;
    bool dropPending_ = false;
    bool quit_ = false;
};

// The emulator's main loop over the vpcd link and the control channel;
// returns the process exit code. Ends on "quit" or SIGTERM / SIGINT.
int Run(const Options& options);

}  // namespace kova::emulator
