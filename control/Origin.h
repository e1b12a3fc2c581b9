// The site lock's origin check: a page may script the control only when its
// origin (scheme, host, port) is on the build's allow-list.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kova::control {

struct Origin {
    std::string scheme;  // lower-case
    std::string host;    // lower-case; IPv6 literals keep their brackets
    int port = 0;        // the scheme's default port when the URL names none
    friend bool operator==(const Origin&, const Origin&) = default;
};

// The origin of an absolute hierarchical URL ("scheme://[user@]host[:port]...").
// Nothing for anything else: relative, opaque (about:, javascript:), no host,
// a host with characters outside [a-z0-9.-] (percent-escapes included), a bad
// port, or no port for a scheme without a default one.
std::optional<Origin> OriginOf(std::string_view url);

// The allow-list as the build gives it: origins separated by ';'. Entries that
// are not origins are left out.
std::vector<Origin> ParseAllowList(std::string_view list);

bool IsAllowedPage(std::string_view url, const std::vector<Origin>& allowList);

}  // namespace kova::control
