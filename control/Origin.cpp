#include "control/Origin.h"

#include <algorithm>
#include <cctype>

namespace kova::control {
namespace {

struct DefaultPort {
    std::string_view scheme;
    int port;
};
constexpr DefaultPort kDefaultPorts[] = {{"http", 80}, {"https", 443}};

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool IsSchemeChar(char c, bool first) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalpha(u) || (!first && (std::isdigit(u) || c == '+' || c == '-' || c == '.'));
}

bool IsHostChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '-' || c == '.';
}

bool IsIpv6Char(char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'; }

std::optional<int> PortOf(std::string_view digits, std::string_view scheme) {
    if (digits.empty()) {
        for (const auto& d : kDefaultPorts)
            if (d.scheme == scheme) return d.port;
        return std::nullopt;
    }
    if (digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        }))
        return std::nullopt;
    const int port = std::stoi(std::string(digits));
    if (port < 1 || port > 65535) return std::nullopt;
    return port;
}

}  // namespace

std::optional<Origin> OriginOf(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    for (std::size_t i = 0; i < colon; ++i)
        if (!IsSchemeChar(url[i], i == 0)) return std::nullopt;
    if (url.substr(colon + 1, 2) != "//") return std::nullopt;
    Origin origin;
    origin.scheme = Lower(url.substr(0, colon));

    // The authority ends at the path, query or fragment; browsers treat a
    // backslash as a slash here.
    std::string_view authority = url.substr(colon + 3);
    authority = authority.substr(0, authority.find_first_of("/?#\\"));
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) authority = authority.substr(at + 1);

    std::string_view host, port;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(0, close + 1);
        const std::string_view inner = host.substr(1, host.size() - 2);
        if (inner.empty() || !std::all_of(inner.begin(), inner.end(), IsIpv6Char)) return std::nullopt;
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') return std::nullopt;
        port = rest.empty() ? rest : rest.substr(1);
    } else {
        const std::size_t portColon = authority.find(':');
        host = authority.substr(0, portColon);
        port = portColon == std::string_view::npos ? std::string_view() : authority.substr(portColon + 1);
        if (host.empty() || !std::all_of(host.begin(), host.end(), IsHostChar)) return std::nullopt;
    }
    const std::optional<int> portNumber = PortOf(port, origin.scheme);
    if (!portNumber) return std::nullopt;
    origin.host = Lower(host);
    origin.port = *portNumber;
    return origin;
}

std::vector<Origin> ParseAllowList(std::string_view list) {
    std::vector<Origin> origins;
    while (!list.empty()) {
        const std::size_t semicolon = list.find(';');
        std::string_view entry = list.substr(0, semicolon);
        while (!entry.empty() && std::isspace(static_cast<unsigned char>(entry.front()))) entry.remove_prefix(1);
        while (!entry.empty() && std::isspace(static_cast<unsigned char>(entry.back()))) entry.remove_suffix(1);
        if (auto origin = OriginOf(entry)) origins.push_back(*origin);
        if (semicolon == std::string_view::npos) break;
        list.remove_prefix(semicolon + 1);
    }
    return origins;
}

bool IsAllowedPage(std::string_view url, const std::vector<Origin>& allowList) {
    const std::optional<Origin> origin = OriginOf(url);
    return origin && std::find(allowList.begin(), allowList.end(), *origin) != allowList.end();
}

}  // namespace kova::control
