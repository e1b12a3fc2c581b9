#include "control/SiteUrl.h"

#include <memory>

#include "control/ComRef.h"
#include "control/Module.h"

namespace kova::control {

std::optional<std::string> PageUrl(IOleClientSite* site) {
    if (!site) return std::nullopt;
    ComRef<IMoniker> moniker;
    if (FAILED(site->GetMoniker(OLEGETMONIKER_ONLYIFTHERE, OLEWHICHMK_CONTAINER, moniker.Out())) || !moniker)
        return std::nullopt;
    ComRef<IBindCtx> context;
    if (FAILED(CreateBindCtx(0, context.Out()))) return std::nullopt;
    LPOLESTR name = nullptr;
    if (FAILED(moniker->GetDisplayName(context.get(), nullptr, &name)) || !name) return std::nullopt;
    const std::unique_ptr<OLECHAR, decltype(&CoTaskMemFree)> owned(name, &CoTaskMemFree);
    return Narrow(owned.get());
}

}  // namespace kova::control
