#include "tests/integration/Bench.h"

#include <sstream>

#include "tools/fisc-card/Apdu.h"

namespace kova::bench {

std::vector<Bytes> Bench::Commands() {
    std::istringstream in(Log());
    std::vector<Bytes> commands;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("> ", 0) == 0)
            if (auto bytes = fisc::ParseHex(line.substr(2))) commands.push_back(std::move(*bytes));
    return commands;
}

std::string CardFile(const std::string& name) { return std::string(KOVA_FISC_CARDS_DIR) + "/" + name; }

std::string CardText(const std::string& extra, const std::string& pin, const std::string& cardNumber) {
    return "card-number " + cardNumber + "\n"
           "card-key 2B7E151628AED2A6ABF7158809CF4F3C\n"
           "pin " + pin + "\n" + extra;
}

}  // namespace kova::bench
