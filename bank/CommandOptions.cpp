/*
 * Reads name and value pairs into given_, which the constructor alone fills, and throws at the
 * first argument that breaks the form. Find scans that vector, and Required and OneOf build their
 * refusals on its answer.
 */
#include "bank/CommandOptions.h"

#include <algorithm>

#include "bank/BankText.h"

namespace kova::bank {

Options::Options(std::span<const std::string> args, std::span<const std::string_view> allowed) {
    // Each step takes a name and the argument after it, whatever that looks like: "--Value --x"
    // gives Value the text "--x".
    for (std::size_t i = 0; i < args.size(); i += 2) {
        const std::string& arg = args[i];
        if (arg.rfind("--", 0) != 0) throw MalformedInput("unexpected argument '" + arg + "'");
        const std::string name = arg.substr(2);
        if (std::find(allowed.begin(), allowed.end(), name) == allowed.end())
            throw MalformedInput("unknown option " + arg);
        if (i + 1 >= args.size()) throw MalformedInput(arg + " needs a value");
        // Find returns the first match, so a second value would otherwise be lost unnoticed.
        if (Find(name)) throw MalformedInput(arg + " given twice");
        given_.emplace_back(name, args[i + 1]);
    }
}

std::optional<std::string> Options::Find(std::string_view name) const {
    for (const auto& [n, v] : given_)
        if (n == name) return v;
    return std::nullopt;
}

std::string Options::Required(std::string_view name) const {
    auto v = Find(name);
    if (!v) throw MalformedInput("--" + std::string(name) + " is missing");
    return *v;
}

std::pair<std::string_view, std::string> Options::OneOf(std::string_view a, std::string_view b) const {
    const auto va = Find(a), vb = Find(b);
    // Equal means both or neither were given, and both cases are refused.
    if (va.has_value() == vb.has_value())
        throw MalformedInput("give one of --" + std::string(a) + " and --" + std::string(b));
    return va ? std::pair{a, *va} : std::pair{b, *vb};
}

}  // namespace kova::bank
