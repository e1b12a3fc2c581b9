// The one engine of the process. The module creates it once, over the
// process-wide state, and keeps it until the process ends; every control
// instance (and every ActiveXObject of the script host) shares it. Tests make
// engines of their own instead.
#pragma once

#include "engine/CardEngine.h"

namespace kova {

// Creates the process's engine over TheProcessState() with these layers, which
// must live as long as the process. Only the first call creates it; later
// calls change nothing. The Windows module calls it during its static
// initialisation, the Linux host at start.
void InstallModuleEngine(CardLayer& card, DialogLayer& dialogs);

// The process's engine. Throws std::logic_error before InstallModuleEngine.
CardEngine& TheEngine();

}  // namespace kova
