// VUVADUVI, the control's dual interface: IDispatch's seven slots followed by
// one slot per member of the member table, in its order. The vtable is built
// from the table, so the interface cannot drift from it; IDispatch::Invoke
// goes through the module's type library (ITypeInfo::Invoke), which calls the
// same slots. Every slot forwards to the one engine and returns S_OK: the
// member's outcome is its out-value.
#pragma once

#include <windows.h>
#include <oaidl.h>

namespace kova::control {

struct DispatchFace {
    const void* const* vtable;
    IUnknown* outer;  // the controlling unknown: QueryInterface, AddRef, Release
};

void InitDispatchFace(DispatchFace& face, IUnknown* outer);
inline IDispatch* AsDispatch(DispatchFace& face) { return reinterpret_cast<IDispatch*>(&face); }

}  // namespace kova::control
