// IObjectSafety under the site lock: the safe answers only for a page of an
// allowed origin, read from the container through the client site or
// IObjectWithSite.
#include <objsafe.h>
#include <ocidl.h>

#include "tests/wine/client/Checks.h"
#include "tests/wine/client/TestSite.h"

namespace kova::wine {
namespace {

struct Answer {
    HRESULT hr;
    DWORD supported, enabled;
};

Answer Ask(IObjectSafety* s, REFIID riid) {
    Answer a{E_UNEXPECTED, 0xFFFF, 0xFFFF};
    a.hr = s->GetInterfaceSafetyOptions(riid, &a.supported, &a.enabled);
    return a;
}

void Expect(Checks& c, const Answer& a, HRESULT hr, DWORD supported, DWORD enabled, const std::string& what) {
    c.Expect(a.hr == hr && a.supported == supported && a.enabled == enabled, what,
             "got " + Checks::Hex(a.hr) + " " + std::to_string(a.supported) + "/" + std::to_string(a.enabled) +
                 ", want " + Checks::Hex(hr) + " " + std::to_string(supported) + "/" + std::to_string(enabled));
}

constexpr DWORD kCaller = INTERFACESAFE_FOR_UNTRUSTED_CALLER;
constexpr DWORD kData = INTERFACESAFE_FOR_UNTRUSTED_DATA;

}  // namespace

void SafetyChecks(Checks& c) {
    IOleObject* ole = nullptr;
    if (FAILED(CreateControl(L"KOVA_RUV.KOVACVS", IID_IOleObject, reinterpret_cast<void**>(&ole)))) {
        c.Expect(false, "control for the safety checks");
        return;
    }
    IObjectSafety* safety = nullptr;
    ole->QueryInterface(IID_IObjectSafety, reinterpret_cast<void**>(&safety));
    c.Expect(safety != nullptr, "IObjectSafety");
    if (!safety) {
        ole->Release();
        return;
    }
    const std::wstring allowedPage = AllowedPage();
    c.Expect(!allowedPage.empty(), "the build has an allow-list");

    Expect(c, Ask(safety, IID_IDispatch), E_FAIL, 0, 0, "no page: no safe options");

    TestSite allowed(allowedPage, nullptr);
    ole->SetClientSite(&allowed);
    Expect(c, Ask(safety, IID_IDispatch), S_OK, kCaller, 0, "allowed page: IDispatch safe for untrusted callers");
    Expect(c, Ask(safety, IID_IPersistStreamInit), S_OK, kData, 0, "allowed page: IPersistStreamInit");
    Expect(c, Ask(safety, IID_IPersistStorage), S_OK, kData, 0, "allowed page: IPersistStorage");
    Expect(c, Ask(safety, IID_IOleObject), E_FAIL, 0, 0, "allowed page: IOleObject has no options");
    Expect(c, Ask(safety, IID_IConnectionPointContainer), E_NOINTERFACE, 0, 0, "a missing interface");
    c.ExpectHr(safety->SetInterfaceSafetyOptions(IID_IDispatch, kCaller, kCaller), S_OK, "enabling for IDispatch");
    Expect(c, Ask(safety, IID_IDispatch), S_OK, kCaller, kCaller, "enabled once set");
    c.ExpectHr(safety->SetInterfaceSafetyOptions(IID_IDispatch, kCaller | kData, kCaller | kData), E_FAIL,
               "an unsupported bit");
    c.ExpectHr(safety->SetInterfaceSafetyOptions(IID_IPersistStreamInit, kData, kData), S_OK, "enabling for data");
    Expect(c, Ask(safety, IID_IPersistStreamInit), S_OK, kData, kData, "data enabled once set");
    c.ExpectHr(safety->SetInterfaceSafetyOptions(IID_IOleObject, kCaller, kCaller), E_FAIL, "IOleObject cannot be set");
    c.ExpectHr(safety->SetInterfaceSafetyOptions(IID_IConnectionPointContainer, kCaller, kCaller), E_NOINTERFACE,
               "a missing interface cannot be set");

    const struct {
        const wchar_t* url;
        const char* what;
    } foreign[] = {
        {L"https://evil.example/atm/login.html", "a foreign page"},
        {L"http://webatm.test.example:8443/atm/login.html", "another scheme"},
        {L"https://webatm.test.example/atm/login.html", "another port"},
        {L"https://webatm.test.example.evil.example:8443/", "a host that only begins alike"},
        {L"", "a site without a page"},
    };
    for (const auto& f : foreign) {
        TestSite site(f.url, nullptr);
        ole->SetClientSite(&site);
        Expect(c, Ask(safety, IID_IDispatch), E_FAIL, 0, 0, std::string(f.what) + ": no safe options");
        c.ExpectHr(safety->SetInterfaceSafetyOptions(IID_IDispatch, kCaller, kCaller), E_FAIL,
                   std::string(f.what) + ": nothing can be set");
        ole->SetClientSite(nullptr);
    }

    // The page read through IObjectWithSite when there is no client site.
    IObjectWithSite* withSite = nullptr;
    ole->QueryInterface(IID_IObjectWithSite, reinterpret_cast<void**>(&withSite));
    c.Expect(withSite != nullptr, "IObjectWithSite");
    if (withSite) {
        withSite->SetSite(static_cast<IOleClientSite*>(&allowed));
        Expect(c, Ask(safety, IID_IDispatch), S_OK, kCaller, kCaller, "allowed page through IObjectWithSite");
        IOleClientSite* back = nullptr;
        c.ExpectHr(withSite->GetSite(IID_IOleClientSite, reinterpret_cast<void**>(&back)), S_OK, "GetSite");
        if (back) back->Release();
        withSite->SetSite(nullptr);
        void* none = nullptr;
        c.ExpectHr(withSite->GetSite(IID_IUnknown, &none), E_FAIL, "no site");
        withSite->Release();
    }
    safety->Release();
    ole->Release();
}

}  // namespace kova::wine
