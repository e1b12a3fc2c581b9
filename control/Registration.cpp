#include "control/Registration.h"

#include <oleauto.h>

#include <new>
#include <string>

#include "control/ComRef.h"
#include "control/Module.h"
#include "control/RegistryScript.h"

namespace kova::control {
namespace {

constexpr LCID kSystemDefaultLocale = 0x800;  // LOCALE_SYSTEM_DEFAULT

class ThreadLocale {
public:
    explicit ThreadLocale(LCID locale) : saved_(GetThreadLocale()) { SetThreadLocale(locale); }
    ~ThreadLocale() { SetThreadLocale(saved_); }
    ThreadLocale(const ThreadLocale&) = delete;
    ThreadLocale& operator=(const ThreadLocale&) = delete;

private:
    LCID saved_;
};

// HKEY_CLASSES_ROOT as the script interpreter writes it.
class ClassesRoot final : public RegistryWriter {
public:
    std::int32_t CreateKey(const std::string& path) override {
        HKEY key = nullptr;
        const LONG r = RegCreateKeyExW(HKEY_CLASSES_ROOT, Widen(path).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                       nullptr);
        if (r == ERROR_SUCCESS) RegCloseKey(key);
        return r;
    }
    std::int32_t SetString(const std::string& path, const std::string& name, const std::string& text) override {
        HKEY key = nullptr;
        LONG r = RegCreateKeyExW(HKEY_CLASSES_ROOT, Widen(path).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                                 nullptr);
        if (r != ERROR_SUCCESS) return r;
        const std::wstring value = Widen(text);
        r = RegSetValueExW(key, name.empty() ? nullptr : Widen(name).c_str(), 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
        return r;
    }
    std::int32_t DeleteTree(const std::string& path) override {
        const LONG r = RegDeleteTreeW(HKEY_CLASSES_ROOT, Widen(path).c_str());
        return r == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : r;
    }
};

HRESULT FromWin32(std::int32_t code) { return code == 0 ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(code)); }

// A registry script of the module's resources, parsed.
HRESULT LoadScript(int id, std::vector<RegistryKey>& keys) {
    HRSRC found = FindResourceW(ModuleInstance(), MAKEINTRESOURCEW(id), L"REGISTRY");
    HGLOBAL loaded = found ? LoadResource(ModuleInstance(), found) : nullptr;
    const char* text = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    if (!text) return HRESULT_FROM_WIN32(ERROR_RESOURCE_DATA_NOT_FOUND);
    auto parsed = ParseRegistryScript(std::string_view(text, SizeofResource(ModuleInstance(), found)));
    if (!parsed) return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    keys = std::move(*parsed);
    return S_OK;
}

Placeholders ModulePlaceholders() {
    return {{"MODULE", Narrow(ModulePath())}, {"APPID", GuidText(kAppId)}, {"OLEMISC", std::to_string(kMiscStatus)}};
}

using ScriptRun = std::int32_t (*)(const std::vector<RegistryKey>&, const Placeholders&, RegistryWriter&);

HRESULT RunScript(int id, ScriptRun run) {
    std::vector<RegistryKey> keys;
    const HRESULT loaded = LoadScript(id, keys);
    if (FAILED(loaded)) return loaded;
    ClassesRoot root;
    return FromWin32(run(keys, ModulePlaceholders(), root));
}

HRESULT RegisterTypeLibrary() {
    std::wstring path = ModulePath();
    ComRef<ITypeLib> library;
    HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, library.Out());
    if (FAILED(hr)) return hr;
    return RegisterTypeLib(library.get(), path.data(), nullptr);
}

HRESULT UnregisterTypeLibrary() {
    const HRESULT hr = UnRegisterTypeLib(kLibIdKOVA_RUV, kLibraryMajor, kLibraryMinor, LOCALE_NEUTRAL, SYS_WIN64);
    // Not registered (any more) is what removal wants.
    return hr == TYPE_E_REGISTRYACCESS || hr == TYPE_E_CANTLOADLIBRARY ? S_OK : hr;
}

template <typename F>
HRESULT Guarded(F body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

}  // namespace

HRESULT RegisterModule() {
    return Guarded([] {
        const ThreadLocale locale(kSystemDefaultLocale);
        HRESULT hr = RunScript(kAppRegistryScript, &RegisterScript);
        if (SUCCEEDED(hr)) hr = RunScript(kClassRegistryScript, &RegisterScript);
        if (SUCCEEDED(hr)) hr = RegisterTypeLibrary();
        return hr;
    });
}

HRESULT UnregisterModule() {
    return Guarded([] {
        const HRESULT hr[] = {RunScript(kAppRegistryScript, &UnregisterScript),
                              RunScript(kClassRegistryScript, &UnregisterScript), UnregisterTypeLibrary()};
        for (HRESULT h : hr)
            if (FAILED(h)) return h;
        return S_OK;
    });
}

}  // namespace kova::control
