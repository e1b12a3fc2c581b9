#include "control/DispatchFace.h"

#include <array>
#include <exception>
#include <new>
#include <utility>
#include <vector>

#include "control/Module.h"
#include "control/SlotShape.h"
#include "engine/MemberTable.h"
#include "engine/ModuleEngine.h"

namespace kova::control {
namespace {

static_assert(sizeof(OLECHAR) == sizeof(char16_t));

DispatchFace& Face(IDispatch* self) { return *reinterpret_cast<DispatchFace*>(self); }

// ---- IDispatch ----

HRESULT STDMETHODCALLTYPE QueryInterface(IDispatch* self, REFIID riid, void** out) {
    return Face(self).outer->QueryInterface(riid, out);
}
ULONG STDMETHODCALLTYPE AddRef(IDispatch* self) { return Face(self).outer->AddRef(); }
ULONG STDMETHODCALLTYPE Release(IDispatch* self) { return Face(self).outer->Release(); }

HRESULT STDMETHODCALLTYPE GetTypeInfoCount(IDispatch*, UINT* count) {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE GetTypeInfo(IDispatch*, UINT index, LCID, ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    const HRESULT hr = InterfaceTypeInfo(info);
    if (SUCCEEDED(hr)) (*info)->AddRef();
    return hr;
}

HRESULT STDMETHODCALLTYPE GetIDsOfNames(IDispatch*, REFIID riid, LPOLESTR* names, UINT count, LCID,
                                        DISPID* ids) {
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = nullptr;
    const HRESULT hr = InterfaceTypeInfo(&info);
    return FAILED(hr) ? hr : info->GetIDsOfNames(names, count, ids);
}

HRESULT STDMETHODCALLTYPE Invoke(IDispatch* self, DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                                 VARIANT* result, EXCEPINFO* exception, UINT* argError) {
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = nullptr;
    const HRESULT hr = InterfaceTypeInfo(&info);
    return FAILED(hr) ? hr : info->Invoke(self, id, flags, params, result, exception, argError);
}

// ---- The member slots ----

Text TextOf(BSTR b) {
    if (!b) return Text::Null();
    return Text::Wide(std::u16string(reinterpret_cast<const char16_t*>(b), SysStringLen(b)));
}

PinText PinOf(BSTR b) {
    if (!b) return PinText();
    return PinText(std::u16string_view(reinterpret_cast<const char16_t*>(b), SysStringLen(b)));
}

// The out-value a method reports when the call could not even reach the
// engine's dispatcher (no memory for the arguments, no engine).
std::int32_t FailureCode(std::int32_t raw) {
    try {
        return TheEngine().MapResult(raw);
    } catch (...) {
        return raw;
    }
}

void Deliver(const Value& value, BSTR* textOut, LONG* longOut) {
    if (const Text* t = std::get_if<Text>(&value); t && textOut) {
        const std::u16string& w = t->WideText();
        *textOut = t->IsNull() ? nullptr
                               : SysAllocStringLen(reinterpret_cast<const OLECHAR*>(w.data()),
                                                   static_cast<UINT>(w.size()));
    } else if (const std::int32_t* n = std::get_if<std::int32_t>(&value); n && longOut) {
        *longOut = *n;
    }
    // Nothing: the member leaves the host's own empty value alone.
}

HRESULT Run(std::size_t index, std::initializer_list<BSTR> texts, const LONG* number, BSTR* textOut,
            LONG* longOut) noexcept {
    const Member& member = Members()[index];
    auto fail = [&](std::int32_t raw) {
        if (member.kind == MemberKind::Method && longOut) *longOut = FailureCode(raw);
    };
    try {
        // Reserved up front, so that no Value moves; a PIN parameter's copy
        // of its BSTR is a PinText, wiped when the vector goes.
        std::vector<Value> args;
        args.reserve(texts.size() + 1);
        std::size_t i = 0;
        for (BSTR b : texts) {
            const bool pin = member.kind == MemberKind::Method && i < member.paramCount && member.params[i].pin;
            args.push_back(pin ? Value(PinOf(b)) : Value(TextOf(b)));
            ++i;
        }
        if (number) args.push_back(static_cast<std::int32_t>(*number));
        Deliver(Invoke(TheEngine(), member, args), textOut, longOut);
    } catch (const std::bad_alloc&) {
        fail(scard::kNoMemory);
    } catch (...) {
        fail(scard::kInternalError);
    }
    return S_OK;
}

HRESULT Call(std::size_t i, BSTR* out) { return Run(i, {}, nullptr, out, nullptr); }
HRESULT Call(std::size_t i, LONG* out) { return Run(i, {}, nullptr, nullptr, out); }
HRESULT Call(std::size_t i, BSTR a, LONG* out) { return Run(i, {a}, nullptr, nullptr, out); }
HRESULT Call(std::size_t i, BSTR a, BSTR b, LONG* out) { return Run(i, {a, b}, nullptr, nullptr, out); }
HRESULT Call(std::size_t i, BSTR a, BSTR b, BSTR c, LONG* out) { return Run(i, {a, b, c}, nullptr, nullptr, out); }
HRESULT Call(std::size_t i, BSTR value) { return Run(i, {value}, nullptr, nullptr, nullptr); }
HRESULT Call(std::size_t i, LONG value) { return Run(i, {}, &value, nullptr, nullptr); }

template <std::size_t I, typename... A>
HRESULT STDMETHODCALLTYPE Slot(IDispatch*, A... a) {
    return Call(I, a...);
}

template <typename F>
const void* Entry(F* function) {
    return reinterpret_cast<const void*>(function);
}

// Member I's slot, of the signature its shape gives.
template <std::size_t I>
const void* SlotOf(SlotShape shape) {
    switch (shape) {
        case SlotShape::OutText: return Entry(&Slot<I, BSTR*>);
        case SlotShape::OutLong: return Entry(&Slot<I, LONG*>);
        case SlotShape::Text1OutLong: return Entry(&Slot<I, BSTR, LONG*>);
        case SlotShape::Text2OutLong: return Entry(&Slot<I, BSTR, BSTR, LONG*>);
        case SlotShape::Text3OutLong: return Entry(&Slot<I, BSTR, BSTR, BSTR, LONG*>);
        case SlotShape::InText: return Entry(&Slot<I, BSTR>);
        case SlotShape::InLong: return Entry(&Slot<I, LONG>);
    }
    return nullptr;
}

constexpr std::size_t kDispatchSlots = 7;
using Vtable = std::array<const void*, kDispatchSlots + kInterfaceMembers>;

template <std::size_t... I>
Vtable BuildVtable(std::index_sequence<I...>) {
    const auto members = Members();
    // A member without a shape (the unit tests rule it out) gets no slot and
    // the host sees a missing member instead of a wrong call.
    auto slot = [&](std::size_t i, auto make) -> const void* {
        if (i >= members.size()) return nullptr;
        const auto shape = ShapeOf(members[i]);
        return shape ? make(*shape) : nullptr;
    };
    return {Entry(&QueryInterface), Entry(&AddRef), Entry(&Release), Entry(&GetTypeInfoCount), Entry(&GetTypeInfo),
            Entry(&GetIDsOfNames), Entry(&Invoke), slot(I, [](SlotShape s) { return SlotOf<I>(s); })...};
}

const Vtable& TheVtable() {
    static const Vtable vtable = BuildVtable(std::make_index_sequence<kInterfaceMembers>());
    return vtable;
}

}  // namespace

void InitDispatchFace(DispatchFace& face, IUnknown* outer) {
    face.vtable = TheVtable().data();
    face.outer = outer;
}

}  // namespace kova::control
