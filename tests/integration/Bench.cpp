#include "tests/integration/Bench.h"

#include <sstream>

#include "tools/fisc-card/Apdu.h"

namespace kova::bench {

namespace {

constexpr const char* kHostCommand = "> ";
constexpr const char* kReaderCommand = "reader> ";

std::vector<Bytes> After(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<Bytes> commands;
    for (const auto& line : lines)
        if (line.rfind(prefix, 0) == 0)
            if (auto bytes = fisc::ParseHex(line.substr(prefix.size()))) commands.push_back(std::move(*bytes));
    return commands;
}

}  // namespace

std::vector<std::string> Bench::CommandLines() {
    std::istringstream in(Log());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.rfind(kHostCommand, 0) == 0 || line.rfind(kReaderCommand, 0) == 0) lines.push_back(line);
    return lines;
}

std::vector<Bytes> Bench::Commands() { return After(CommandLines(), kHostCommand); }
std::vector<Bytes> Bench::ReaderCommands() { return After(CommandLines(), kReaderCommand); }

std::string CardFile(const std::string& name) { return std::string(KOVA_FISC_CARDS_DIR) + "/" + name; }

std::string CardText(const std::string& extra, const std::string& pin, const std::string& cardNumber) {
    return "card-number " + cardNumber + "\n"
           "card-key 2B7E151628AED2A6ABF7158809CF4F3C\n"
           "pin " + pin + "\n" + extra;
}

}  // namespace kova::bench
