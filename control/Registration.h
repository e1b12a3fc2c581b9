// DllRegisterServer and DllUnregisterServer: the registry scripts 101 and 103
// and the type library.
#pragma once

#include <windows.h>

namespace kova::control {

// Under the system default locale for the duration: script 101, script 103,
// the type library; stops at the first failure and returns it.
HRESULT RegisterModule();
// Both scripts in removal mode (the kept keys stay) and the type library.
HRESULT UnregisterModule();

}  // namespace kova::control
