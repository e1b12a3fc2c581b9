#include "control/Module.h"

#include <atomic>
#include <cstring>

#include "control/ComRef.h"
#include "layers/Text.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace kova::control {
namespace {

std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};
ITypeLib* g_typeLibrary = nullptr;
ITypeInfo* g_interfaceInfo = nullptr;
ITypeInfo* g_coclassInfo = nullptr;

HRESULT TypeLibrary(ITypeLib** library) {
    if (!g_typeLibrary) {
        const std::wstring path = ModulePath();
        if (path.empty()) return E_UNEXPECTED;
        const HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &g_typeLibrary);
        if (FAILED(hr)) return hr;
    }
    *library = g_typeLibrary;
    return S_OK;
}

// The type information of `guid`, loaded once into `cache`; the module keeps
// the reference.
HRESULT CachedTypeInfo(const GUID& guid, ITypeInfo*& cache, ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    if (!cache) {
        ITypeLib* library = nullptr;
        HRESULT hr = TypeLibrary(&library);
        if (SUCCEEDED(hr)) hr = library->GetTypeInfoOfGuid(guid, &cache);
        if (FAILED(hr)) return hr;
    }
    *info = cache;
    return S_OK;
}

}  // namespace

GUID ToGuid(const Guid& g) {
    GUID out;
    out.Data1 = g.data1;
    out.Data2 = g.data2;
    out.Data3 = g.data3;
    std::memcpy(out.Data4, g.data4.data(), sizeof out.Data4);
    return out;
}

const GUID kClsidKOVACVS = ToGuid(kClsid);
const GUID kIidVUVADUVI = ToGuid(kInterfaceId);
const GUID kLibIdKOVA_RUV = ToGuid(kLibId);

HINSTANCE ModuleInstance() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

std::wstring ModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(ModuleInstance(), path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

void ObjectCreated() { ++g_objects; }
void ObjectDestroyed() { --g_objects; }
void LockServer(bool lock) { lock ? ++g_locks : --g_locks; }
bool ModuleInUse() { return g_objects > 0 || g_locks > 0; }

HRESULT InterfaceTypeInfo(ITypeInfo** info) { return CachedTypeInfo(kIidVUVADUVI, g_interfaceInfo, info); }
HRESULT CoclassTypeInfo(ITypeInfo** info) { return CachedTypeInfo(kClsidKOVACVS, g_coclassInfo, info); }

void ReleaseTypeLibrary() {
    Hold<ITypeInfo>(g_interfaceInfo, nullptr);
    Hold<ITypeInfo>(g_coclassInfo, nullptr);
    Hold<ITypeLib>(g_typeLibrary, nullptr);
}

std::wstring Widen(const std::string& utf8) {
    const std::u16string w = Utf8ToUtf16(utf8);
    return std::wstring(w.begin(), w.end());
}

std::string Narrow(const std::wstring& wide) { return Utf16ToUtf8(std::u16string(wide.begin(), wide.end())); }

}  // namespace kova::control
