// The control's answers to IObjectSafety, without COM: which options it
// offers for which interface, what a caller has enabled, and the site lock
// that withholds every safe option from a page not on the allow-list.
#pragma once

#include <cstdint>

namespace kova::control {

inline constexpr std::uint32_t kSafeForUntrustedCaller = 1;  // INTERFACESAFE_FOR_UNTRUSTED_CALLER
inline constexpr std::uint32_t kSafeForUntrustedData = 2;    // INTERFACESAFE_FOR_UNTRUSTED_DATA

inline constexpr std::int32_t kHrOk = 0;
inline constexpr std::int32_t kHrNoInterface = static_cast<std::int32_t>(0x80004002u);
inline constexpr std::int32_t kHrFail = static_cast<std::int32_t>(0x80004005u);

// What the asked-for interface is to the control.
enum class SafetyTarget {
    Dispatch,          // IDispatch
    Persistence,       // IPersistStreamInit, IPersistStorage
    OtherImplemented,  // any other interface the object answers to
    NotImplemented,
};

struct SafetyAnswer {
    std::uint32_t supported = 0;
    std::uint32_t enabled = 0;
    std::int32_t result = kHrOk;
};

class SafetyOptions {
public:
    // GetInterfaceSafetyOptions. `siteAllowed`: the page's origin is on the
    // allow-list (false when there is no page at all).
    SafetyAnswer Get(SafetyTarget target, bool siteAllowed) const;
    // SetInterfaceSafetyOptions: enables the asked-for bits of `optionMask`;
    // fails, changing nothing, for an interface or a bit without support.
    std::int32_t Set(SafetyTarget target, bool siteAllowed, std::uint32_t optionMask, std::uint32_t enabledOptions);

private:
    std::uint32_t enabled_ = 0;
};

}  // namespace kova::control
