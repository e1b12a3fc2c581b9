// A minimal container for the control: a client site whose container moniker
// names a page (as a browser's document does), with in-place support over a
// window of the test's own.
#pragma once

#include <windows.h>
#include <ocidl.h>

#include <string>

#include "control/Identities.h"

namespace kova::wine {

class TestSite final : public IOleClientSite, public IOleInPlaceSite {
public:
    // `pageUrl` empty: the site has no moniker. `window`: the parent for
    // in-place activation (nullptr: the site refuses it).
    TestSite(std::wstring pageUrl, HWND window) : url_(std::move(pageUrl)), window_(window) {}

    int activations = 0, deactivations = 0, uiActivations = 0, uiDeactivations = 0;
    RECT position{10, 10, 210, 110};

    // IUnknown: a stack object, references are not counted.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    // IOleClientSite
    HRESULT STDMETHODCALLTYPE SaveObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override;
    HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override {
        *container = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow, IOleInPlaceSite
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
        *window = window_;
        return window_ ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return window_ ? S_OK : S_FALSE; }
    HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override {
        ++activations;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnUIActivate() override {
        ++uiActivations;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT pos,
                                               LPRECT clip, LPOLEINPLACEFRAMEINFO) override {
        *frame = nullptr;
        *document = nullptr;
        *pos = position;
        *clip = position;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override {
        ++uiDeactivations;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override {
        ++deactivations;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }

private:
    std::wstring url_;
    HWND window_;
};

// The control's GUIDs as Win32 GUIDs.
GUID ToGuid(const control::Guid& guid);
extern const GUID kClsid;
extern const GUID kIid;
extern const GUID kLibId;

std::wstring Wide(const std::string& utf8);
std::string Utf8(const wchar_t* wide, int length = -1);

// The control, created through COM by its ProgID.
HRESULT CreateControl(const wchar_t* progId, REFIID riid, void** out);

// The first origin of the build's allow-list, and a page under it.
std::wstring AllowedPage();

}  // namespace kova::wine
