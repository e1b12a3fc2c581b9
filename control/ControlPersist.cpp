// Persistence (the control keeps no properties: it loads and saves as
// empty), property pages (none) and quick activation.
#include <cstddef>

#include "control/ControlObject.h"
#include "control/Module.h"

namespace kova::control {

HRESULT STDMETHODCALLTYPE CKOVACVS::GetClassID(CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = kClsidKOVACVS;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::IsDirty() { return S_FALSE; }
HRESULT STDMETHODCALLTYPE CKOVACVS::Load(LPSTREAM stream) { return stream ? S_OK : E_POINTER; }
HRESULT STDMETHODCALLTYPE CKOVACVS::Save(LPSTREAM stream, BOOL) { return stream ? S_OK : E_POINTER; }

HRESULT STDMETHODCALLTYPE CKOVACVS::GetSizeMax(ULARGE_INTEGER* size) {
    if (!size) return E_POINTER;
    size->QuadPart = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::InitNew() { return S_OK; }
HRESULT STDMETHODCALLTYPE CKOVACVS::InitNew(IStorage* storage) { return storage ? S_OK : E_POINTER; }
HRESULT STDMETHODCALLTYPE CKOVACVS::Load(IStorage* storage) { return storage ? S_OK : E_POINTER; }
HRESULT STDMETHODCALLTYPE CKOVACVS::Save(IStorage* storage, BOOL) { return storage ? S_OK : E_POINTER; }
HRESULT STDMETHODCALLTYPE CKOVACVS::SaveCompleted(IStorage*) { return S_OK; }
HRESULT STDMETHODCALLTYPE CKOVACVS::HandsOffStorage() { return S_OK; }

HRESULT STDMETHODCALLTYPE CKOVACVS::GetPages(CAUUID* pages) {
    if (!pages) return E_POINTER;
    pages->cElems = 0;
    pages->pElems = nullptr;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::QuickActivate(QACONTAINER* container, QACONTROL* control) {
    if (!container || !control) return E_POINTER;
    // Containers of every age pass their own size; the client site and the
    // advise sink are in all of them.
    if (container->cbSize < offsetof(QACONTAINER, pPropertyNotifySink) || control->cbSize < sizeof(QACONTROL))
        return E_INVALIDARG;
    SetClientSite(container->pClientSite);
    if (container->pAdviseSink) SetAdvise(DVASPECT_CONTENT, 0, container->pAdviseSink);
    control->dwMiscStatus = kMiscStatus;
    DWORD viewStatus = 0;
    GetViewStatus(&viewStatus);
    control->dwViewStatus = viewStatus;
    control->dwEventCookie = 0;       // no events
    control->dwPropNotifyCookie = 0;  // no property notifications
    control->dwPointerActivationPolicy = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::SetContentExtent(LPSIZEL size) { return SetExtent(DVASPECT_CONTENT, size); }
HRESULT STDMETHODCALLTYPE CKOVACVS::GetContentExtent(LPSIZEL size) { return GetExtent(DVASPECT_CONTENT, size); }

}  // namespace kova::control
