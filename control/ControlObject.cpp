#include "control/ControlObject.h"

#include <new>

#include "control/ComRef.h"
#include "control/Module.h"
#include "control/Origin.h"
#include "control/SiteUrl.h"
#include "kova_settings.h"

namespace kova::control {
namespace {

using Cast = void* (*)(CKOVACVS*);

template <typename I>
void* As(CKOVACVS* o) {
    return static_cast<I*>(o);
}

struct InterfaceEntry {
    const IID* iid;
    Cast cast;
};

// What QueryInterface answers besides IUnknown and VUVADUVI/IDispatch.
const InterfaceEntry kInterfaces[] = {
    {&IID_IOleObject, As<IOleObject>},
    {&IID_IOleControl, As<IOleControl>},
    {&IID_IOleInPlaceObjectWindowless, As<IOleInPlaceObjectWindowless>},
    {&IID_IOleInPlaceObject, As<IOleInPlaceObjectWindowless>},
    {&IID_IOleWindow, As<IOleInPlaceObjectWindowless>},
    {&IID_IOleInPlaceActiveObject, As<IOleInPlaceActiveObject>},
    {&IID_IViewObjectEx, As<IViewObjectEx>},
    {&IID_IViewObject2, As<IViewObjectEx>},
    {&IID_IViewObject, As<IViewObjectEx>},
    {&IID_IPersistStreamInit, As<IPersistStreamInit>},
    {&IID_IPersistStorage, As<IPersistStorage>},
    {&IID_ISpecifyPropertyPages, As<ISpecifyPropertyPages>},
    {&IID_IQuickActivate, As<IQuickActivate>},
    {&IID_IDataObject, As<IDataObject>},
    {&IID_IProvideClassInfo2, As<IProvideClassInfo2>},
    {&IID_IProvideClassInfo, As<IProvideClassInfo2>},
    {&IID_ISupportErrorInfo, As<ISupportErrorInfo>},
    {&IID_IObjectSafety, As<IObjectSafety>},
    {&IID_IObjectWithSite, As<IObjectWithSite>},
};

const std::vector<Origin>& AllowList() {
    static const std::vector<Origin> list = ParseAllowList(settings::kSiteAllowList);
    return list;
}

}  // namespace

HRESULT CKOVACVS::Create(IUnknown* outer, REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    auto* object = new (std::nothrow) CKOVACVS(outer);
    if (!object) return E_OUTOFMEMORY;
    object->inner_.AddRef();
    const HRESULT hr = object->inner_.QueryInterface(riid, out);
    object->inner_.Release();
    return hr;
}

CKOVACVS::CKOVACVS(IUnknown* outer) : outer_(outer ? outer : &inner_) {
    inner_.owner = this;
    InitDispatchFace(face_, outer_);
    extent_.cx = kNaturalExtent;
    extent_.cy = kNaturalExtent;
    ObjectCreated();
}

CKOVACVS::~CKOVACVS() {
    InPlaceDeactivate();
    for (IUnknown* p : {static_cast<IUnknown*>(clientSite_), site_, static_cast<IUnknown*>(oleAdvise_),
                        static_cast<IUnknown*>(dataAdvise_), static_cast<IUnknown*>(viewSink_)})
        if (p) p->Release();
    ObjectDestroyed();
}

void* CKOVACVS::Find(REFIID riid) {
    if (riid == IID_IUnknown) return &inner_;
    if (riid == IID_IDispatch || riid == kIidVUVADUVI) return AsDispatch(face_);
    for (const InterfaceEntry& e : kInterfaces)
        if (riid == *e.iid) return e.cast(this);
    return nullptr;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::Inner::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = owner->Find(riid);
    if (!*out) return E_NOINTERFACE;
    static_cast<IUnknown*>(*out)->AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CKOVACVS::Inner::AddRef() { return ++owner->refs_; }

ULONG STDMETHODCALLTYPE CKOVACVS::Inner::Release() {
    const ULONG left = --owner->refs_;
    if (left == 0) {
        owner->refs_ = 1;  // a guard while the destructor releases what it holds
        delete owner;
    }
    return left;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::QueryInterface(REFIID riid, void** out) { return outer_->QueryInterface(riid, out); }
ULONG STDMETHODCALLTYPE CKOVACVS::AddRef() { return outer_->AddRef(); }
ULONG STDMETHODCALLTYPE CKOVACVS::Release() { return outer_->Release(); }

// ---- IProvideClassInfo2, ISupportErrorInfo ----

HRESULT STDMETHODCALLTYPE CKOVACVS::GetClassInfo(ITypeInfo** info) {
    const HRESULT hr = CoclassTypeInfo(info);
    if (SUCCEEDED(hr)) (*info)->AddRef();
    return hr;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::GetGUID(DWORD, GUID* guid) {
    if (!guid) return E_POINTER;
    // No event source: there is no default source interface to name.
    *guid = GUID_NULL;
    return E_FAIL;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::InterfaceSupportsErrorInfo(REFIID riid) {
    return riid == kIidVUVADUVI ? S_OK : S_FALSE;
}

// ---- IObjectSafety, IObjectWithSite: the site lock ----

SafetyTarget CKOVACVS::TargetOf(REFIID riid) {
    if (!Find(riid)) return SafetyTarget::NotImplemented;
    if (riid == IID_IDispatch) return SafetyTarget::Dispatch;
    if (riid == IID_IPersistStreamInit || riid == IID_IPersistStorage) return SafetyTarget::Persistence;
    return SafetyTarget::OtherImplemented;
}

// The page that hosts the control, read from its container: through the
// client site it was given, else through the site of IObjectWithSite.
bool CKOVACVS::SiteAllowed() {
    try {
        ComRef<IOleClientSite> site;
        if (clientSite_) {
            clientSite_->AddRef();
            *site.Out() = clientSite_;
        } else if (site_) {
            site_->QueryInterface(IID_IOleClientSite, site.OutVoid());
        }
        if (!site) return false;
        const std::optional<std::string> url = PageUrl(site.get());
        return url && IsAllowedPage(*url, AllowList());
    } catch (...) {
        return false;
    }
}

HRESULT STDMETHODCALLTYPE CKOVACVS::GetInterfaceSafetyOptions(REFIID riid, DWORD* supported, DWORD* enabled) {
    if (!supported || !enabled) return E_POINTER;
    const SafetyTarget target = TargetOf(riid);
    const SafetyAnswer answer = safety_.Get(target, target != SafetyTarget::NotImplemented && SiteAllowed());
    *supported = answer.supported;
    *enabled = answer.enabled;
    return answer.result;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::SetInterfaceSafetyOptions(REFIID riid, DWORD mask, DWORD enabled) {
    const SafetyTarget target = TargetOf(riid);
    return safety_.Set(target, target != SafetyTarget::NotImplemented && SiteAllowed(), mask, enabled);
}

HRESULT STDMETHODCALLTYPE CKOVACVS::SetSite(IUnknown* site) {
    Hold(site_, site);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::GetSite(REFIID riid, void** site) {
    if (!site) return E_POINTER;
    *site = nullptr;
    return site_ ? site_->QueryInterface(riid, site) : E_FAIL;
}

}  // namespace kova::control
