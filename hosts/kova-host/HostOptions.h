// The command line of kova-host.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hosts/kova-host/CardLayers.h"

namespace kova::host {

struct HostOptions {
    bool showMembers = false;
    bool showHelp = false;
    std::string cardLayer;  // empty: the default
    CardLayerSettings cardLayerSettings;
    double dialogSecondsPerTick = 1.0;
    std::string dialogUser;  // a file of dialog user steps (platform/linux/DialogUser.h); empty: none
    std::string dialogLog;   // where the dialogs print; empty: standard output
    std::string script;
    std::vector<std::string> scriptArguments;
};

// Options come before the script; everything after the script's path (or
// after "--") belongs to the script. On a mistake returns nothing and says
// why in `error`.
std::optional<HostOptions> ParseHostOptions(const std::vector<std::string>& args, std::string& error);

std::string HostUsage();

}  // namespace kova::host
