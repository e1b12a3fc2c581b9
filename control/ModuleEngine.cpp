// The module's engine: created while the module loads, over winscard, the
// Windows kernel services and the Win32 dialog layer, with the process's
// ANSI code page. Never destroyed.
#include "engine/ModuleEngine.h"
#include "platform/pcsc/PcscCardLayer.h"
#include "platform/win/WinAnsiCodec.h"
#include "platform/win/WinKernelServices.h"
#include "platform/win/dialogs/Win32DialogLayer.h"

namespace kova::control {
namespace {

struct ModuleParts {
    WinAnsiCodec codec;
    WinKernelServices kernel;
    PcscCardLayer card{kernel};
    win::Win32DialogLayer dialogs;  // the templates of this module

    ModuleParts() {
        SetAnsiCodec(&codec);
        try {
            InstallModuleEngine(card, dialogs);
        } catch (...) {
            // No engine: every member then reports the failure in its
            // out-value instead of the module failing to load.
        }
    }
};

ModuleParts* const g_parts = new ModuleParts;

}  // namespace
}  // namespace kova::control
