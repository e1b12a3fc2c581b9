#include "tests/wine/client/TestSite.h"

#include <urlmon.h>

#include "control/Origin.h"
#include "kova_settings.h"

namespace kova::wine {

GUID ToGuid(const control::Guid& g) {
    GUID out{g.data1, g.data2, g.data3, {}};
    for (int i = 0; i < 8; ++i) out.Data4[i] = g.data4[static_cast<std::size_t>(i)];
    return out;
}
const GUID kClsid = ToGuid(control::kClsid);
const GUID kIid = ToGuid(control::kInterfaceId);
const GUID kLibId = ToGuid(control::kLibId);

std::wstring Wide(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
    return w;
}

std::string Utf8(const wchar_t* wide, int length) {
    if (!wide) return "<null>";
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, length, s.data(), n, nullptr, nullptr);
    if (length < 0 && !s.empty()) s.pop_back();  // the NUL
    return s;
}

HRESULT STDMETHODCALLTYPE TestSite::QueryInterface(REFIID riid, void** out) {
    if (riid == IID_IUnknown || riid == IID_IOleClientSite) {
        *out = static_cast<IOleClientSite*>(this);
    } else if ((riid == IID_IOleInPlaceSite || riid == IID_IOleWindow) && window_) {
        *out = static_cast<IOleInPlaceSite*>(this);
    } else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TestSite::GetMoniker(DWORD, DWORD which, IMoniker** moniker) {
    *moniker = nullptr;
    if (which != OLEWHICHMK_CONTAINER || url_.empty()) return E_FAIL;
    return CreateURLMonikerEx(nullptr, url_.c_str(), moniker, URL_MK_UNIFORM);
}

HRESULT CreateControl(const wchar_t* progId, REFIID riid, void** out) {
    CLSID clsid;
    const HRESULT hr = CLSIDFromProgID(progId, &clsid);
    if (FAILED(hr)) return hr;
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, riid, out);
}

std::wstring AllowedPage() {
    const auto list = control::ParseAllowList(settings::kSiteAllowList);
    if (list.empty()) return L"";
    const control::Origin& o = list.front();
    return Wide(o.scheme + "://" + o.host + ":" + std::to_string(o.port) + "/atm/login.html");
}

}  // namespace kova::wine
