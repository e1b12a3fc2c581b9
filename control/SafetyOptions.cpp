#include "control/SafetyOptions.h"

namespace kova::control {
namespace {

std::uint32_t SupportedFor(SafetyTarget target, bool siteAllowed) {
    if (!siteAllowed) return 0;
    switch (target) {
        case SafetyTarget::Dispatch: return kSafeForUntrustedCaller;
        case SafetyTarget::Persistence: return kSafeForUntrustedData;
        case SafetyTarget::OtherImplemented:
        case SafetyTarget::NotImplemented: return 0;
    }
    return 0;
}

}  // namespace

SafetyAnswer SafetyOptions::Get(SafetyTarget target, bool siteAllowed) const {
    if (target == SafetyTarget::NotImplemented) return {0, 0, kHrNoInterface};
    const std::uint32_t supported = SupportedFor(target, siteAllowed);
    if (supported == 0) return {0, 0, kHrFail};
    return {supported, enabled_ & supported, kHrOk};
}

std::int32_t SafetyOptions::Set(SafetyTarget target, bool siteAllowed, std::uint32_t optionMask,
                                std::uint32_t enabledOptions) {
    if (target == SafetyTarget::NotImplemented) return kHrNoInterface;
    const std::uint32_t supported = SupportedFor(target, siteAllowed);
    if (supported == 0 || (optionMask & ~supported) != 0) return kHrFail;
    enabled_ = (enabled_ & ~optionMask) | (optionMask & enabledOptions);
    return kHrOk;
}

}  // namespace kova::control
