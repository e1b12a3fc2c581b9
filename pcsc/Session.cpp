// The PC/SC context: ConnectDriver and DisconnectDriver.
#include "engine/CardEngine.h"
#include "engine/ResultCodes.h"

namespace kova {

std::int32_t CardEngine::ConnectDriver() {
    std::int32_t result = card_.EstablishContext(scard::kScopeUser, process_.SCardContext);
    if (result == scard::kInvalidHandleWin32) result = code::kContextInvalidHandle;
    return MapResult(result);
}

std::int32_t CardEngine::DisconnectDriver() { return MapResult(card_.ReleaseContext(process_.SCardContext)); }

}  // namespace kova
