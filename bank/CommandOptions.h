// The options of one kova-bank run: "--NAME VALUE" pairs, each name at most
// once and only from the subcommand's list, kept in the order given.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kova::bank {

class Options {
public:
    // MalformedInput for an argument that is no option, an option not in
    // `allowed` (names without "--"), one without its value or given twice.
    Options(std::span<const std::string> args, std::span<const std::string_view> allowed);

    std::optional<std::string> Find(std::string_view name) const;
    // MalformedInput when it was not given.
    std::string Required(std::string_view name) const;
    // Exactly one of the two (else MalformedInput): which one, and its value.
    std::pair<std::string_view, std::string> OneOf(std::string_view a, std::string_view b) const;
    // Name (without "--") and value, in the order given.
    const std::vector<std::pair<std::string, std::string>>& Given() const { return given_; }

private:
    std::vector<std::pair<std::string, std::string>> given_;
};

}  // namespace kova::bank
