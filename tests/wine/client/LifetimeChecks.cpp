// The class object, DllCanUnloadNow's counting of objects and locks, and
// aggregation.
#include <ole2.h>

#include "tests/wine/client/Checks.h"
#include "tests/wine/client/TestSite.h"

namespace kova::wine {
namespace {

using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();
using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

// An outer object that aggregates the control: answers IUnknown itself and
// hands everything else to the control's inner unknown.
class Outer final : public IUnknown {
public:
    IUnknown* inner = nullptr;
    ULONG refs = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (riid == IID_IUnknown) {
            *out = this;
            AddRef();
            return S_OK;
        }
        return inner ? inner->QueryInterface(riid, out) : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
};

}  // namespace

void LifetimeChecks(Checks& c) {
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(kClsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                  reinterpret_cast<void**>(&factory));
    c.ExpectHr(hr, S_OK, "class object");
    HMODULE module = GetModuleHandleW(L"KOVA_RUV.DLL");
    auto canUnload = reinterpret_cast<CanUnloadNow>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
    auto getClass = reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    c.Expect(module && canUnload && getClass && GetProcAddress(module, "DllRegisterServer") &&
                 GetProcAddress(module, "DllUnregisterServer"),
             "the four entry points under their plain names");
    if (!factory || !canUnload || !getClass) return;

    void* p = nullptr;
    c.ExpectHr(getClass(IID_IDispatch, IID_IClassFactory, &p), CLASS_E_CLASSNOTAVAILABLE, "another class");
    c.ExpectHr(getClass(kClsid, IID_IDispatch, &p), E_NOINTERFACE, "the class object is only a class factory");

    c.ExpectHr(canUnload(), S_OK, "unloadable with only the class object held");
    factory->LockServer(TRUE);
    c.ExpectHr(canUnload(), S_FALSE, "a lock keeps the module");
    factory->LockServer(FALSE);
    c.ExpectHr(canUnload(), S_OK, "unlocked");

    IUnknown* a = nullptr;
    IUnknown* b = nullptr;
    factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&a));
    factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&b));
    c.Expect(a && b && a != b, "two objects");
    c.ExpectHr(canUnload(), S_FALSE, "live objects keep the module");
    if (a) a->Release();
    c.ExpectHr(canUnload(), S_FALSE, "one object left");
    if (b) b->Release();
    c.ExpectHr(canUnload(), S_OK, "no object left");

    // Aggregation.
    Outer outer;
    IDispatch* wrong = nullptr;
    c.ExpectHr(factory->CreateInstance(&outer, IID_IDispatch, reinterpret_cast<void**>(&wrong)),
               CLASS_E_NOAGGREGATION, "aggregated, only IUnknown may be asked for");
    hr = factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner));
    c.ExpectHr(hr, S_OK, "aggregated creation");
    if (SUCCEEDED(hr)) {
        IUnknown* self = nullptr;
        outer.inner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&self));
        c.Expect(self == outer.inner, "the inner unknown is its own identity");
        if (self) self->Release();

        IDispatch* dispatch = nullptr;
        outer.inner->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
        c.Expect(dispatch != nullptr, "the inner object's IDispatch");
        if (dispatch) {
            const ULONG before = outer.refs;
            dispatch->AddRef();
            c.Expect(outer.refs == before + 1, "its references go to the outer object");
            dispatch->Release();
            IUnknown* identity = nullptr;
            dispatch->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
            c.Expect(identity == &outer, "its QueryInterface goes to the outer object");
            if (identity) identity->Release();
            IOleObject* ole = nullptr;
            dispatch->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole));
            c.Expect(ole != nullptr, "the outer object reaches the control's other interfaces");
            if (ole) ole->Release();

            OLECHAR name[] = L"GetComVersion";
            LPOLESTR names[] = {name};
            DISPID id = 0;
            dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
            DISPPARAMS none{};
            VARIANT result;
            VariantInit(&result);
            hr = dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &result, nullptr, nullptr);
            c.Expect(hr == S_OK && result.vt == VT_BSTR && Utf8(result.bstrVal) == "1,0,0,1",
                     "an aggregated control works");
            VariantClear(&result);
            dispatch->Release();  // the outer object's reference
        }
        outer.inner->Release();
        outer.inner = nullptr;
        c.ExpectHr(canUnload(), S_OK, "the aggregated object is gone with its inner unknown");
    }
    factory->Release();
}

}  // namespace kova::wine
