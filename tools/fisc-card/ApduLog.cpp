#include "tools/fisc-card/ApduLog.h"

namespace kova::fisc {

std::string Dump(const LogEntry& e) {
    const bool reader = e.origin == LogEntry::Origin::Reader;
    std::string out = reader ? "reader> " : "> ";
    out += ToHex(e.command, true);
    out += reader ? "\nreader< " : "\n< ";
    out += ToHex(e.response, true);
    if (e.injected) out += " (injected)";
    out += '\n';
    return out;
}

std::string Dump(const std::vector<LogEntry>& log) {
    std::string out;
    for (const auto& e : log) out += Dump(e);
    return out;
}

}  // namespace kova::fisc
