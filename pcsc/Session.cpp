// The PC/SC context: ConnectDriver and DisconnectDriver.
#include "engine/CardEngine.h"
#include "engine/ResultCodes.h"

namespace kova {

std::int32_t CardEngine::ConnectDriver() {
    // Win32's invalid handle is 5011 here (a row of ConnectDriver's own).
    return MapResultAt(MappingPlace::ConnectDriver, card_.EstablishContext(scard::kScopeUser, process_.SCardContext));
}

std::int32_t CardEngine::DisconnectDriver() { return MapResult(card_.ReleaseContext(process_.SCardContext)); }

}  // namespace kova
