// IViewObjectEx and IDataObject: the control's picture on a container's
// device context, and as a metafile.
#include "control/ComRef.h"
#include "control/ControlObject.h"
#include "control/Identities.h"
#include "control/Picture.h"

namespace kova::control {
namespace {

// HIMETRIC (0.01 mm) to pixels of a 96-dpi metafile reference.
constexpr LONG kHimetricPerInch = 2540;
constexpr LONG kMetafileDpi = 96;
LONG HimetricToPixels(LONG himetric) { return MulDiv(himetric, kMetafileDpi, kHimetricPerInch); }

}  // namespace

// ---- IViewObject ----

HRESULT STDMETHODCALLTYPE CKOVACVS::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds,
                                         LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!dc) return E_INVALIDARG;
    RECT rect;
    if (bounds) {
        rect = {bounds->left, bounds->top, bounds->right, bounds->bottom};
    } else if (inPlaceActive_ && windowless_) {
        rect = position_;  // a windowless object draws where its site put it
    } else {
        return E_INVALIDARG;
    }
    PaintPicture(dc, rect);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** colors) {
    if (colors) *colors = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::Freeze(DWORD, LONG, void*, DWORD*) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE CKOVACVS::Unfreeze(DWORD) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE CKOVACVS::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) {
    Hold(viewSink_, sink);
    viewAspects_ = aspects;
    viewFlags_ = flags;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
    if (aspects) *aspects = viewAspects_;
    if (flags) *flags = viewFlags_;
    if (sink) {
        *sink = viewSink_;
        if (viewSink_) viewSink_->AddRef();
    }
    return S_OK;
}

// ---- IViewObject2, IViewObjectEx ----

HRESULT STDMETHODCALLTYPE CKOVACVS::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) {
    return GetExtent(aspect, size);
}

HRESULT STDMETHODCALLTYPE CKOVACVS::GetRect(DWORD, LPRECTL) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE CKOVACVS::GetViewStatus(DWORD* status) {
    if (!status) return E_POINTER;
    *status = 0;  // transparent: the text is drawn over the container's background
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::QueryHitPoint(DWORD aspect, LPCRECT bounds, POINT location, LONG,
                                                  DWORD* hit) {
    if (!bounds || !hit) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return E_FAIL;
    *hit = PtInRect(bounds, location) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::QueryHitRect(DWORD aspect, LPCRECT bounds, LPCRECT location, LONG,
                                                 DWORD* hit) {
    if (!bounds || !location || !hit) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return E_FAIL;
    RECT overlap;
    *hit = IntersectRect(&overlap, bounds, location) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::GetNaturalExtent(DWORD aspect, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO* info,
                                                     LPSIZEL size) {
    if (!info || !size) return E_POINTER;
    if (aspect != DVASPECT_CONTENT || info->dwExtentMode != DVEXTENT_CONTENT) return E_FAIL;
    size->cx = kNaturalExtent;
    size->cy = kNaturalExtent;
    return S_OK;
}

// ---- IDataObject ----

HRESULT STDMETHODCALLTYPE CKOVACVS::QueryGetData(FORMATETC* format) {
    if (!format) return E_POINTER;
    if (format->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (format->cfFormat != CF_METAFILEPICT) return DV_E_FORMATETC;
    if (!(format->tymed & TYMED_MFPICT)) return DV_E_TYMED;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::GetData(FORMATETC* format, STGMEDIUM* medium) {
    if (!medium) return E_POINTER;
    const HRESULT ok = QueryGetData(format);
    if (ok != S_OK) return ok;
    HDC dc = CreateMetaFileW(nullptr);
    if (!dc) return E_OUTOFMEMORY;
    const RECT bounds{0, 0, HimetricToPixels(extent_.cx), HimetricToPixels(extent_.cy)};
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, bounds.right, bounds.bottom, nullptr);
    PaintPicture(dc, bounds);
    HMETAFILE metafile = CloseMetaFile(dc);
    if (!metafile) return E_OUTOFMEMORY;
    HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    auto* picture = global ? static_cast<METAFILEPICT*>(GlobalLock(global)) : nullptr;
    if (!picture) {
        if (global) GlobalFree(global);
        DeleteMetaFile(metafile);
        return E_OUTOFMEMORY;
    }
    picture->mm = MM_ANISOTROPIC;
    picture->xExt = extent_.cx;
    picture->yExt = extent_.cy;
    picture->hMF = metafile;
    GlobalUnlock(global);
    medium->tymed = TYMED_MFPICT;
    medium->hMetaFilePict = global;
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::GetDataHere(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE CKOVACVS::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) {
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::SetData(FORMATETC*, STGMEDIUM*, BOOL) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE CKOVACVS::EnumFormatEtc(DWORD, IEnumFORMATETC** formats) {
    if (formats) *formats = nullptr;
    return OLE_S_USEREG;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) {
    if (!dataAdvise_) {
        const HRESULT hr = CreateDataAdviseHolder(&dataAdvise_);
        if (FAILED(hr)) return hr;
    }
    return dataAdvise_->Advise(this, format, flags, sink, connection);
}

HRESULT STDMETHODCALLTYPE CKOVACVS::DUnadvise(DWORD connection) {
    return dataAdvise_ ? dataAdvise_->Unadvise(connection) : OLE_E_NOCONNECTION;
}

HRESULT STDMETHODCALLTYPE CKOVACVS::EnumDAdvise(IEnumSTATDATA** advises) {
    if (!advises) return E_POINTER;
    *advises = nullptr;
    return dataAdvise_ ? dataAdvise_->EnumAdvise(advises) : E_FAIL;
}

}  // namespace kova::control
