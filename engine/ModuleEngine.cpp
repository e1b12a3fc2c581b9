#include "engine/ModuleEngine.h"

#include <stdexcept>

namespace kova {
namespace {

// Never destroyed: the engine ends with the process.
CardEngine* g_engine = nullptr;

}  // namespace

void InstallModuleEngine(CardLayer& card, DialogLayer& dialogs) {
    if (!g_engine) g_engine = new CardEngine(card, dialogs, TheProcessState());
}

CardEngine& TheEngine() {
    if (!g_engine) throw std::logic_error("the module's engine is not installed");
    return *g_engine;
}

}  // namespace kova
