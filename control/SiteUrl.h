// The address of the page that hosts the control, as its container tells it.
#pragma once

#include <ocidl.h>

#include <optional>
#include <string>

namespace kova::control {

// The display name of the container's moniker (a browser's document gives
// its URL), UTF-8; nothing when the site has no moniker.
std::optional<std::string> PageUrl(IOleClientSite* site);

}  // namespace kova::control
