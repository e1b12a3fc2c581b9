// The OLE control interfaces: what the control offers, its size, picture,
// persistence, quick activation and in-place activation in a window.
#include <ole2.h>
#include <objsafe.h>
#include <ocidl.h>
#include <olectl.h>

#include <algorithm>
#include <vector>

#include "control/Identities.h"
#include "tests/wine/client/Checks.h"
#include "tests/wine/client/TestSite.h"

namespace kova::wine {
namespace {

struct Named {
    const IID* iid;
    const char* name;
};

const Named kOffered[] = {
    {&IID_IDispatch, "IDispatch"},
    {&kIid, "VUVADUVI"},
    {&IID_IPersistStreamInit, "IPersistStreamInit"},
    {&IID_IPersistStorage, "IPersistStorage"},
    {&IID_IOleControl, "IOleControl"},
    {&IID_IOleObject, "IOleObject"},
    {&IID_IOleInPlaceActiveObject, "IOleInPlaceActiveObject"},
    {&IID_IViewObjectEx, "IViewObjectEx"},
    {&IID_IViewObject2, "IViewObject2"},
    {&IID_IViewObject, "IViewObject"},
    {&IID_IOleInPlaceObjectWindowless, "IOleInPlaceObjectWindowless"},
    {&IID_IOleInPlaceObject, "IOleInPlaceObject"},
    {&IID_IOleWindow, "IOleWindow"},
    {&IID_ISupportErrorInfo, "ISupportErrorInfo"},
    {&IID_ISpecifyPropertyPages, "ISpecifyPropertyPages"},
    {&IID_IQuickActivate, "IQuickActivate"},
    {&IID_IDataObject, "IDataObject"},
    {&IID_IProvideClassInfo2, "IProvideClassInfo2"},
    {&IID_IProvideClassInfo, "IProvideClassInfo"},
    {&IID_IObjectSafety, "IObjectSafety"},
    {&IID_IObjectWithSite, "IObjectWithSite"},
};

const Named kNotOffered[] = {
    {&IID_IPersist, "IPersist (only through IPersistStreamInit and IPersistStorage)"},
    {&IID_IConnectionPointContainer, "IConnectionPointContainer (no events)"},
    {&IID_IPersistPropertyBag, "IPersistPropertyBag"},
    {&IID_IPropertyNotifySink, "IPropertyNotifySink"},
};

template <typename I>
I* Query(IUnknown* object, REFIID riid) {
    I* p = nullptr;
    object->QueryInterface(riid, reinterpret_cast<void**>(&p));
    return p;
}

// The dark pixels of the picture drawn on a white 200 x 100 bitmap.
struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Any() const { return right >= 0; }
};

Ink DrawAndMeasure(IViewObject* view, HRESULT& hr) {
    constexpr int kWidth = 200, kHeight = 100;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    Ink ink;
    if (!dc || !bitmap) {
        hr = E_OUTOFMEMORY;
        return ink;
    }
    HGDIOBJ old = SelectObject(dc, bitmap);
    std::fill_n(static_cast<DWORD*>(bits), kWidth * kHeight, 0x00FFFFFFu);
    const RECTL bounds{0, 0, kWidth, kHeight};
    hr = view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
    GdiFlush();
    const auto* px = static_cast<const DWORD*>(bits);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if ((px[y * kWidth + x] & 0xFFFFFF) != 0xFFFFFF) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return ink;
}

void PictureChecks(Checks& c, IUnknown* object) {
    IViewObjectEx* view = Query<IViewObjectEx>(object, IID_IViewObjectEx);
    if (!view) return;
    SIZEL size{};
    c.ExpectHr(view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &size), S_OK, "IViewObject2::GetExtent");
    c.Expect(size.cx == 5080 && size.cy == 5080, "view extent 5080 x 5080");
    DVEXTENTINFO extent{};
    extent.cb = sizeof extent;
    extent.dwExtentMode = DVEXTENT_CONTENT;
    size = {};
    c.ExpectHr(view->GetNaturalExtent(DVASPECT_CONTENT, -1, nullptr, nullptr, &extent, &size), S_OK,
               "GetNaturalExtent");
    c.Expect(size.cx == 5080 && size.cy == 5080, "natural extent 5080 x 5080");
    DWORD status = 0xFF;
    c.ExpectHr(view->GetViewStatus(&status), S_OK, "GetViewStatus");
    const RECT bounds{0, 0, 200, 100};
    DWORD hit = 0;
    view->QueryHitPoint(DVASPECT_CONTENT, &bounds, POINT{100, 50}, 0, &hit);
    c.Expect(hit == HITRESULT_HIT, "a point inside hits");
    view->QueryHitPoint(DVASPECT_CONTENT, &bounds, POINT{300, 50}, 0, &hit);
    c.Expect(hit == HITRESULT_OUTSIDE, "a point outside misses");

    HRESULT hr = E_FAIL;
    const Ink ink = DrawAndMeasure(view, hr);
    c.ExpectHr(hr, S_OK, "Draw");
    const std::string where = "ink " + std::to_string(ink.left) + "," + std::to_string(ink.top) + " - " +
                              std::to_string(ink.right) + "," + std::to_string(ink.bottom);
    c.Expect(ink.Any(), "the picture has text");
    c.Expect(ink.Any() && std::abs((ink.left + ink.right) - 200) <= 4, "the text is centred across", where);
    c.Expect(ink.Any() && ink.bottom <= 50 && ink.bottom >= 46 && ink.top < 46, "the text stands on the middle line",
             where);
    c.Expect(ink.Any() && ink.right - ink.left > 20, "the text is wider than a letter", where);
    view->Release();
}

void PersistenceChecks(Checks& c, IUnknown* object) {
    if (IPersistStreamInit* p = Query<IPersistStreamInit>(object, IID_IPersistStreamInit)) {
        CLSID clsid{};
        p->GetClassID(&clsid);
        c.Expect(clsid == kClsid, "IPersist::GetClassID");
        c.ExpectHr(p->InitNew(), S_OK, "IPersistStreamInit::InitNew");
        c.ExpectHr(p->IsDirty(), S_FALSE, "never dirty");
        IStream* stream = nullptr;
        CreateStreamOnHGlobal(nullptr, TRUE, &stream);
        c.ExpectHr(p->Save(stream, TRUE), S_OK, "Save");
        STATSTG stat{};
        stream->Stat(&stat, STATFLAG_NONAME);
        c.Expect(stat.cbSize.QuadPart == 0, "saved as empty", std::to_string(stat.cbSize.QuadPart));
        LARGE_INTEGER zero{};
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        c.ExpectHr(p->Load(stream), S_OK, "Load from empty");
        ULARGE_INTEGER max{};
        max.QuadPart = 99;
        p->GetSizeMax(&max);
        c.Expect(max.QuadPart == 0, "GetSizeMax 0");
        stream->Release();
        p->Release();
    }
    if (IPersistStorage* p = Query<IPersistStorage>(object, IID_IPersistStorage)) {
        ILockBytes* bytes = nullptr;
        IStorage* storage = nullptr;
        CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes);
        StgCreateDocfileOnILockBytes(bytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage);
        c.Expect(storage != nullptr, "a storage");
        if (storage) {
            c.ExpectHr(p->InitNew(storage), S_OK, "IPersistStorage::InitNew");
            c.ExpectHr(p->Save(storage, TRUE), S_OK, "IPersistStorage::Save");
            c.ExpectHr(p->SaveCompleted(nullptr), S_OK, "SaveCompleted");
            c.ExpectHr(p->HandsOffStorage(), S_OK, "HandsOffStorage");
            storage->Release();
        }
        if (bytes) bytes->Release();
        p->Release();
    }
}

// Pixels of a window's client area that differ from its background.
int InkIn(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    const int w = r.right, h = r.bottom;
    if (w <= 0 || h <= 0) return 0;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC windowDc = GetDC(window);
    HDC memory = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, windowDc, 0, 0, SRCCOPY);
    GdiFlush();
    const DWORD background = static_cast<const DWORD*>(bits)[0] & 0xFFFFFF;
    int ink = 0;
    for (int i = 0; i < w * h; ++i) ink += (static_cast<const DWORD*>(bits)[i] & 0xFFFFFF) != background;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, windowDc);
    return ink;
}

void InPlaceChecks(Checks& c, IOleObject* ole) {
    c.ExpectHr(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, nullptr, nullptr), E_UNEXPECTED,
               "no in-place activation without a site");
    HWND parent = CreateWindowExW(0, L"STATIC", L"container", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    c.Expect(parent != nullptr, "a container window (a display is needed)", std::to_string(GetLastError()));
    if (!parent) return;
    TestSite site(AllowedPage(), parent);
    ole->SetClientSite(&site);
    c.ExpectHr(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, parent, &site.position), S_OK,
               "in-place activation");
    c.Expect(site.activations == 1, "the site hears of it");
    IOleInPlaceObject* inPlace = Query<IOleInPlaceObject>(ole, IID_IOleInPlaceObject);
    HWND window = nullptr;
    if (inPlace) c.ExpectHr(inPlace->GetWindow(&window), S_OK, "the control's window");
    c.Expect(window && GetParent(window) == parent && IsWindowVisible(window), "a visible child of the container");
    RECT r{};
    if (window) {
        GetWindowRect(window, &r);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    }
    c.Expect(r.left == 10 && r.top == 10 && r.right == 210 && r.bottom == 110, "where the site put it");
    if (inPlace) {
        const RECT moved{20, 30, 120, 80};
        inPlace->SetObjectRects(&moved, &moved);
        if (window) {
            GetWindowRect(window, &r);
            MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        }
        c.Expect(r.left == 20 && r.top == 30 && r.right == 120 && r.bottom == 80, "SetObjectRects moves it");
    }
    if (window) {
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        c.Expect(InkIn(window) > 20, "the window shows the picture", std::to_string(InkIn(window)));
    }
    c.ExpectHr(ole->DoVerb(OLEIVERB_UIACTIVATE, nullptr, &site, 0, parent, &site.position), S_OK, "UI activation");
    c.Expect(site.uiActivations == 1, "the site hears of the UI activation");
    if (inPlace) {
        c.ExpectHr(inPlace->InPlaceDeactivate(), S_OK, "deactivation");
        inPlace->Release();
    }
    c.Expect(site.uiDeactivations == 1 && site.deactivations == 1, "the site hears of the deactivation");
    c.Expect(window && !IsWindow(window), "the control's window is gone");
    c.ExpectHr(ole->Close(OLECLOSE_NOSAVE), S_OK, "Close");
    ole->SetClientSite(nullptr);
    DestroyWindow(parent);
}

}  // namespace

void ControlChecks(Checks& c) {
    IUnknown* object = nullptr;
    if (FAILED(CreateControl(L"KOVA_RUV.KOVACVS.1", IID_IUnknown, reinterpret_cast<void**>(&object)))) {
        c.Expect(false, "control by KOVA_RUV.KOVACVS.1");
        return;
    }
    for (const Named& n : kOffered) {
        IUnknown* p = Query<IUnknown>(object, *n.iid);
        c.Expect(p != nullptr, std::string("offers ") + n.name);
        if (p) p->Release();
    }
    for (const Named& n : kNotOffered) {
        IUnknown* p = nullptr;
        c.ExpectHr(object->QueryInterface(*n.iid, reinterpret_cast<void**>(&p)), E_NOINTERFACE,
                   std::string("does not offer ") + n.name);
    }

    IOleObject* ole = Query<IOleObject>(object, IID_IOleObject);
    if (ole) {
        SIZEL size{};
        ole->GetExtent(DVASPECT_CONTENT, &size);
        c.Expect(size.cx == control::kNaturalExtent && size.cy == control::kNaturalExtent, "extent 5080 x 5080");
        DWORD misc = 0;
        ole->GetMiscStatus(DVASPECT_CONTENT, &misc);
        c.Expect(misc == 131473, "miscellaneous status 131473", std::to_string(misc));
        CLSID clsid{};
        ole->GetUserClassID(&clsid);
        c.Expect(clsid == kClsid, "GetUserClassID");
        LPOLESTR type = nullptr;
        ole->GetUserType(USERCLASSTYPE_FULL, &type);
        c.Expect(type && Utf8(type) == "Pelmor Class", "GetUserType", Utf8(type));
        CoTaskMemFree(type);
        SIZEL other{1000, 2000};
        ole->SetExtent(DVASPECT_CONTENT, &other);
        ole->GetExtent(DVASPECT_CONTENT, &size);
        c.Expect(size.cx == 1000 && size.cy == 2000, "SetExtent");
        other = {control::kNaturalExtent, control::kNaturalExtent};
        ole->SetExtent(DVASPECT_CONTENT, &other);
    }
    if (IOleControl* control = Query<IOleControl>(object, IID_IOleControl)) {
        CONTROLINFO info{};
        info.cb = sizeof info;
        c.ExpectHr(control->GetControlInfo(&info), S_OK, "GetControlInfo");
        c.Expect(info.cAccel == 0, "no mnemonics");
        c.ExpectHr(control->FreezeEvents(TRUE), S_OK, "FreezeEvents");
        control->FreezeEvents(FALSE);
        control->Release();
    }
    PictureChecks(c, object);
    PersistenceChecks(c, object);

    if (ISupportErrorInfo* e = Query<ISupportErrorInfo>(object, IID_ISupportErrorInfo)) {
        c.ExpectHr(e->InterfaceSupportsErrorInfo(kIid), S_OK, "error information for VUVADUVI");
        c.ExpectHr(e->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE, "none for IDispatch");
        c.ExpectHr(e->InterfaceSupportsErrorInfo(IID_IOleObject), S_FALSE, "none for IOleObject");
        e->Release();
    }
    if (IProvideClassInfo2* p = Query<IProvideClassInfo2>(object, IID_IProvideClassInfo2)) {
        ITypeInfo* info = nullptr;
        c.ExpectHr(p->GetClassInfo(&info), S_OK, "GetClassInfo");
        if (info) {
            TYPEATTR* a = nullptr;
            info->GetTypeAttr(&a);
            c.Expect(a->guid == kClsid && a->typekind == TKIND_COCLASS, "the class information is the coclass");
            info->ReleaseTypeAttr(a);
            info->Release();
        }
        GUID source = kIid;
        c.ExpectHr(p->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), E_FAIL, "no event source");
        c.Expect(source == GUID_NULL, "no source interface");
        p->Release();
    }
    if (ISpecifyPropertyPages* p = Query<ISpecifyPropertyPages>(object, IID_ISpecifyPropertyPages)) {
        CAUUID pages{5, nullptr};
        c.ExpectHr(p->GetPages(&pages), S_OK, "GetPages");
        c.Expect(pages.cElems == 0, "no property pages");
        p->Release();
    }
    if (IDataObject* d = Query<IDataObject>(object, IID_IDataObject)) {
        FORMATETC format{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
        STGMEDIUM medium{};
        c.ExpectHr(d->GetData(&format, &medium), S_OK, "the picture as a metafile");
        if (medium.tymed == TYMED_MFPICT) {
            auto* picture = static_cast<METAFILEPICT*>(GlobalLock(medium.hMetaFilePict));
            c.Expect(picture && picture->xExt == 5080 && picture->yExt == 5080 && picture->hMF, "its size");
            GlobalUnlock(medium.hMetaFilePict);
            ReleaseStgMedium(&medium);
        }
        format.cfFormat = CF_TEXT;
        c.ExpectHr(d->QueryGetData(&format), DV_E_FORMATETC, "no other format");
        d->Release();
    }
    if (IQuickActivate* q = Query<IQuickActivate>(object, IID_IQuickActivate)) {
        TestSite site(L"", nullptr);
        QACONTAINER container{};
        container.cbSize = sizeof container;
        container.pClientSite = &site;
        QACONTROL control{};
        control.cbSize = sizeof control;
        c.ExpectHr(q->QuickActivate(&container, &control), S_OK, "QuickActivate");
        c.Expect(control.dwMiscStatus == 131473 && control.dwEventCookie == 0 && control.dwPropNotifyCookie == 0,
                 "quick activation answers");
        IOleClientSite* got = nullptr;
        if (ole) ole->GetClientSite(&got);
        c.Expect(got == &site, "quick activation sets the client site");
        if (ole) ole->SetClientSite(nullptr);
        q->Release();
    }
    if (ole) {
        InPlaceChecks(c, ole);
        ole->Release();
    }
    object->Release();
}

}  // namespace kova::wine
