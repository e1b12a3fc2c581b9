// IOleObject, IOleControl and in-place activation (windowed, or windowless
// where the site offers it).
#include "control/ControlObject.h"
#include "control/ComRef.h"
#include "control/Module.h"
#include "control/Picture.h"

namespace kova::control {
namespace {

constexpr const wchar_t* kWindowClass = L"KOVACVS";

LRESULT CALLBACK WindowProcedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

ATOM WindowClass() {
    static const ATOM atom = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = &WindowProcedure;
        wc.hInstance = ModuleInstance();
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = kWindowClass;
        return RegisterClassExW(&wc);
    }();
    return atom;
}

// The window of a windowed in-place object: it paints the control's picture.
LRESULT CALLBACK WindowProcedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        if (HDC dc = BeginPaint(window, &ps)) {
            RECT client;
            GetClientRect(window, &client);
            PaintPicture(dc, client);
            EndPaint(window, &ps);
        }
        return 0;
    }
    return DefWindowProcW(window, msg, wParam, lParam);
}

}  // namespace

// ---- IOleObject ----

HRESULT STDMETHODCALLTYPE CKOVACVS::SetClientSite(IOleClientSite* site) {
    Hold(clientSite_, site);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::GetClientSite(IOleClientSite** site) {
    if (!site) return E_POINTER;
    *site = clientSite_;
    if (clientSite_) clientSite_->AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::SetHostNames(LPCOLESTR, LPCOLESTR) { return S_OK; }

HRESULT STDMETHODCALLTYPE CKOVACVS::Close(DWORD) {
    InPlaceDeactivate();
    if (oleAdvise_) oleAdvise_->SendOnClose();
    Hold<IAdviseSink>(viewSink_, nullptr);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::SetMoniker(DWORD, IMoniker*) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE CKOVACVS::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE CKOVACVS::InitFromData(IDataObject*, BOOL, DWORD) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE CKOVACVS::GetClipboardData(DWORD, IDataObject** data) {
    if (data) *data = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) {
    switch (verb) {
        case OLEIVERB_PRIMARY:
        case OLEIVERB_SHOW:
        case OLEIVERB_UIACTIVATE:
        case OLEIVERB_INPLACEACTIVATE: return InPlaceActivate(verb);
        case OLEIVERB_HIDE:
            UIDeactivate();
            if (window_) ShowWindow(window_, SW_HIDE);
            return S_OK;
        case OLEIVERB_DISCARDUNDOSTATE: return S_OK;
        default: return verb > 0 ? OLEOBJ_S_INVALIDVERB : E_NOTIMPL;
    }
}

HRESULT STDMETHODCALLTYPE CKOVACVS::EnumVerbs(IEnumOLEVERB** verbs) { return OleRegEnumVerbs(kClsidKOVACVS, verbs); }
HRESULT STDMETHODCALLTYPE CKOVACVS::Update() { return S_OK; }
HRESULT STDMETHODCALLTYPE CKOVACVS::IsUpToDate() { return S_OK; }

HRESULT STDMETHODCALLTYPE CKOVACVS::GetUserClassID(CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = kClsidKOVACVS;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::GetUserType(DWORD form, LPOLESTR* type) {
    return OleRegGetUserType(kClsidKOVACVS, form, type);
}

HRESULT STDMETHODCALLTYPE CKOVACVS::SetExtent(DWORD aspect, SIZEL* size) {
    if (!size) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    extent_ = *size;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::GetExtent(DWORD aspect, SIZEL* size) {
    if (!size) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    *size = extent_;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::Advise(IAdviseSink* sink, DWORD* connection) {
    if (!oleAdvise_) {
        const HRESULT hr = CreateOleAdviseHolder(&oleAdvise_);
        if (FAILED(hr)) return hr;
    }
    return oleAdvise_->Advise(sink, connection);
}

HRESULT STDMETHODCALLTYPE CKOVACVS::Unadvise(DWORD connection) {
    return oleAdvise_ ? oleAdvise_->Unadvise(connection) : OLE_E_NOCONNECTION;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::EnumAdvise(IEnumSTATDATA** advises) {
    if (!advises) return E_POINTER;
    *advises = nullptr;
    return oleAdvise_ ? oleAdvise_->EnumAdvise(advises) : E_FAIL;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::GetMiscStatus(DWORD aspect, DWORD* status) {
    if (!status) return E_POINTER;
    *status = aspect == DVASPECT_CONTENT ? kMiscStatus : 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::SetColorScheme(LOGPALETTE*) { return E_NOTIMPL; }

// ---- IOleControl: no mnemonics, no ambient properties used, no events ----

HRESULT STDMETHODCALLTYPE CKOVACVS::GetControlInfo(CONTROLINFO* info) {
    if (!info) return E_POINTER;
    info->cb = sizeof(CONTROLINFO);
    info->hAccel = nullptr;
    info->cAccel = 0;
    info->dwFlags = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::OnMnemonic(MSG*) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE CKOVACVS::OnAmbientPropertyChange(DISPID) { return S_OK; }

HRESULT STDMETHODCALLTYPE CKOVACVS::FreezeEvents(BOOL freeze) {
    freezeEvents_ += freeze ? 1 : (freezeEvents_ > 0 ? -1 : 0);
    return S_OK;
}

// ---- In-place activation ----

HRESULT CKOVACVS::InPlaceActivate(LONG verb) {
    if (!clientSite_) return E_UNEXPECTED;
    if (!inPlaceActive_) {
        ComRef<IOleInPlaceSite> site;
        if (FAILED(clientSite_->QueryInterface(IID_IOleInPlaceSite, site.OutVoid())) || !site) return E_FAIL;
        ComRef<IOleInPlaceSiteWindowless> windowlessSite;
        site->QueryInterface(IID_IOleInPlaceSiteWindowless, windowlessSite.OutVoid());
        windowless_ = windowlessSite && windowlessSite->CanWindowlessActivate() == S_OK;
        if (site->CanInPlaceActivate() != S_OK) return E_FAIL;
        BOOL noRedraw = FALSE;
        const HRESULT activated =
            windowless_ ? windowlessSite->OnInPlaceActivateEx(&noRedraw, ACTIVATE_WINDOWLESS) : site->OnInPlaceActivate();
        if (FAILED(activated)) return activated;
        inPlaceActive_ = true;
        Hold(inPlaceSite_, site.get());

        RECT position{}, clip{};
        OLEINPLACEFRAMEINFO frameInfo{};
        frameInfo.cb = sizeof frameInfo;
        if (SUCCEEDED(site->GetWindowContext(&frame_, &document_, &position, &clip, &frameInfo))) position_ = position;
        if (!windowless_) {
            HWND parent = nullptr;
            site->GetWindow(&parent);
            if (WindowClass())
                window_ = CreateWindowExW(0, kWindowClass, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                                          position_.left, position_.top, position_.right - position_.left,
                                          position_.bottom - position_.top, parent, nullptr, ModuleInstance(),
                                          nullptr);
            if (!window_) {
                InPlaceDeactivate();
                return E_FAIL;
            }
        }
    }
    if ((verb == OLEIVERB_UIACTIVATE || verb == OLEIVERB_PRIMARY) && !uiActive_) {
        uiActive_ = true;
        inPlaceSite_->OnUIActivate();
        if (window_) SetFocus(window_);
        if (frame_) {
            frame_->SetActiveObject(this, nullptr);
            frame_->SetBorderSpace(nullptr);
        }
        if (document_) {
            document_->SetActiveObject(this, nullptr);
            document_->SetBorderSpace(nullptr);
        }
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::UIDeactivate() {
    if (!uiActive_) return S_OK;
    uiActive_ = false;
    if (frame_) frame_->SetActiveObject(nullptr, nullptr);
    if (document_) document_->SetActiveObject(nullptr, nullptr);
    if (inPlaceSite_) inPlaceSite_->OnUIDeactivate(FALSE);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::InPlaceDeactivate() {
    if (!inPlaceActive_) return S_OK;
    UIDeactivate();
    inPlaceActive_ = false;
    if (window_) DestroyWindow(window_);
    window_ = nullptr;
    if (inPlaceSite_) {
        ComRef<IOleInPlaceSiteWindowless> windowlessSite;
        if (windowless_ && SUCCEEDED(inPlaceSite_->QueryInterface(IID_IOleInPlaceSiteWindowless,
                                                                  windowlessSite.OutVoid())) &&
            windowlessSite)
            windowlessSite->OnInPlaceDeactivateEx(TRUE);
        else
            inPlaceSite_->OnInPlaceDeactivate();
    }
    Hold<IOleInPlaceFrame>(frame_, nullptr);
    Hold<IOleInPlaceUIWindow>(document_, nullptr);
    Hold<IOleInPlaceSite>(inPlaceSite_, nullptr);
    windowless_ = false;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::SetObjectRects(LPCRECT position, LPCRECT) {
    if (!position) return E_POINTER;
    position_ = *position;
    if (window_)
        SetWindowPos(window_, nullptr, position_.left, position_.top, position_.right - position_.left,
                     position_.bottom - position_.top, SWP_NOZORDER | SWP_NOACTIVATE);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::ReactivateAndUndo() { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE CKOVACVS::OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT* result) {
    if (result) *result = 0;
    return S_FALSE;  // a windowless picture handles no message
}

HRESULT STDMETHODCALLTYPE CKOVACVS::GetDropTarget(IDropTarget** target) {
    if (target) *target = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::GetWindow(HWND* window) {
    if (!window) return E_POINTER;
    *window = window_;
    return window_ ? S_OK : E_FAIL;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

// ---- IOleInPlaceActiveObject ----

HRESULT STDMETHODCALLTYPE CKOVACVS::TranslateAccelerator(LPMSG) { return S_FALSE; }
HRESULT STDMETHODCALLTYPE CKOVACVS::OnFrameWindowActivate(BOOL) { return S_OK; }
HRESULT STDMETHODCALLTYPE CKOVACVS::OnDocWindowActivate(BOOL) { return S_OK; }
HRESULT STDMETHODCALLTYPE CKOVACVS::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) { return S_OK; }
HRESULT STDMETHODCALLTYPE CKOVACVS::EnableModeless(BOOL) { return S_OK; }

}  // namespace kova::control
