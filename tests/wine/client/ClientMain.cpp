// kova_com_client: what script cannot reach, checked through COM against the
// registered KOVA_RUV.DLL under Wine: the type library, aggregation and
// DllCanUnloadNow, the safety answers under the site lock, the OLE control
// interfaces and the dual interface's vtable; the Windows platform layer.
#include <ole2.h>

#include "tests/wine/client/Checks.h"

int main() {
    using namespace kova::wine;
    if (FAILED(OleInitialize(nullptr))) {
        std::printf("FAIL OleInitialize\n0 passed, 1 failed\n");
        return 1;
    }
    Checks c;
    for (Group g : {TypeLibraryChecks, LifetimeChecks, SafetyChecks, ControlChecks, DispatchChecks, PlatformChecks}) g(c);
    OleUninitialize();
    return c.Summary();
}
