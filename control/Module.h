// The in-process server's module state: its instance handle and path, the
// counts DllCanUnloadNow answers from, and the type library it carries as
// resource 1.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>

#include "control/Identities.h"

namespace kova::control {

HINSTANCE ModuleInstance();
// The module's full path as it was loaded.
std::wstring ModulePath();

// Control objects alive, and IClassFactory::LockServer locks.
void ObjectCreated();
void ObjectDestroyed();
void LockServer(bool lock);
bool ModuleInUse();

// The type information of VUVADUVI (its dispatch face) and of the coclass,
// from the module's own type library, loaded once. The module keeps the
// reference: AddRef what is handed on.
HRESULT InterfaceTypeInfo(ITypeInfo** info);
HRESULT CoclassTypeInfo(ITypeInfo** info);
// Lets the cached type library go (when the module may be unloaded).
void ReleaseTypeLibrary();

// Our GUIDs as Win32 GUIDs.
GUID ToGuid(const Guid& guid);
extern const GUID kClsidKOVACVS;
extern const GUID kIidVUVADUVI;
extern const GUID kLibIdKOVA_RUV;

// UTF-16 <-> UTF-8 for the module's own texts.
std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);

}  // namespace kova::control
