// The dual interface: early-bound calls through the vtable that the widl
// header describes, and every member of the table through IDispatch, each
// answering S_OK.
#include <ole2.h>

#include <vector>

#include "KOVA_RUV.h"
#include "engine/MemberTable.h"
#include "tests/wine/client/Checks.h"
#include "tests/wine/client/TestSite.h"

namespace kova::wine {
namespace {

std::string Text(BSTR b) { return b ? Utf8(b, static_cast<int>(SysStringLen(b))) : "<null>"; }

void EarlyBound(Checks& c, VUVADUVI* v) {
    BSTR b = nullptr;
    c.ExpectHr(v->GetComVersion(&b), S_OK, "vtable GetComVersion");
    c.Expect(Text(b) == "1,0,0,1", "vtable GetComVersion text", Text(b));
    SysFreeString(b);

    v->put_ReaderType(7);
    LONG type = 0;
    v->get_ReaderType(&type);
    c.Expect(type == 7, "vtable put/get ReaderType", std::to_string(type));
    v->put_ReaderType(0);

    BSTR name = SysAllocString(L"Reader \x8b80\x5361\x6a5f 01");
    v->put_ReaderName(name);
    b = nullptr;
    v->get_ReaderName(&b);
    c.Expect(b && VarBstrCmp(b, name, LOCALE_NEUTRAL, 0) == VARCMP_EQ, "vtable ReaderName round trip", Text(b));
    SysFreeString(b);
    SysFreeString(name);
    BSTR empty = SysAllocString(L"");
    v->put_ReaderName(empty);
    SysFreeString(empty);

    // Members that do nothing leave the caller's value alone.
    BSTR sentinel = SysAllocString(L"sentinel");
    b = sentinel;
    c.ExpectHr(v->get_ID(&b), S_OK, "get ID");
    c.Expect(b == sentinel, "get ID leaves the out-value alone");
    SysFreeString(sentinel);
    LONG code = 12345;
    BSTR x = SysAllocString(L"x");
    c.ExpectHr(v->GetAtmCode(x, x, x, &code), S_OK, "GetAtmCode");
    c.Expect(code == 12345, "GetAtmCode leaves the out-value alone");

    // A result code and its text, byte for byte.
    BSTR nine = SysAllocString(L"9");
    code = 0;
    v->SetReaderType(nine, &code);
    c.Expect(code == 5042, "SetReaderType(\"9\") gives 5042", std::to_string(code));
    b = nullptr;
    v->get_ErrorInfo(&b);
    c.Expect(Text(b) == "ReaderType is not valid. (5042)", "its ErrorInfo", Text(b));
    SysFreeString(b);
    SysFreeString(nine);
    SysFreeString(x);
}

VARIANT ArgumentOf(ValueType t) {
    VARIANT v;
    VariantInit(&v);
    if (t == ValueType::Int32) {
        v.vt = VT_I4;
        v.lVal = 0;
    } else {
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(L"");
    }
    return v;
}

// Every member by name through IDispatch: its DISPID, and S_OK.
void LateBound(Checks& c, IDispatch* d) {
    UINT count = 0;
    d->GetTypeInfoCount(&count);
    c.Expect(count == 1, "one type information");
    ITypeInfo* info = nullptr;
    c.ExpectHr(d->GetTypeInfo(1, LOCALE_USER_DEFAULT, &info), DISP_E_BADINDEX, "no second type information");
    c.ExpectHr(d->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info), S_OK, "the type information");
    if (info) info->Release();

    OLECHAR unknown[] = L"NoSuchMember";
    LPOLESTR unknownNames[] = {unknown};
    DISPID id = 0;
    c.ExpectHr(d->GetIDsOfNames(IID_NULL, unknownNames, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNNAME,
               "an unknown name");
    DISPPARAMS none{};
    c.ExpectHr(d->Invoke(19, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
               DISP_E_MEMBERNOTFOUND, "DISPID 19 is no member");

    int answered = 0;
    for (const Member& m : Members()) {
        // The dialogs have no display to come up on here; they are the
        // dialog views' tests.
        if (m.kind == MemberKind::Method && std::string(m.name) == "DoInput") continue;
        const std::string who = std::string(KindName(m.kind)) + " " + m.name;
        std::wstring wide = Wide(m.name);
        LPOLESTR names[] = {wide.data()};
        id = -1;
        d->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        c.Expect(id == m.dispid, who + " DISPID by name", std::to_string(id));

        std::vector<VARIANT> args;
        const std::size_t n = m.kind == MemberKind::Put ? 1 : m.paramCount;
        for (std::size_t i = n; i-- > 0;)  // IDispatch takes the arguments last first
            args.push_back(ArgumentOf(m.kind == MemberKind::Put ? m.result : m.params[i].type));
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params{args.data(), m.kind == MemberKind::Put ? &named : nullptr, static_cast<UINT>(args.size()),
                          m.kind == MemberKind::Put ? 1u : 0u};
        const WORD flags = m.kind == MemberKind::Method ? DISPATCH_METHOD
                           : m.kind == MemberKind::Get  ? DISPATCH_PROPERTYGET
                                                        : DISPATCH_PROPERTYPUT;
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO exception{};
        UINT argError = 0;
        const HRESULT hr = d->Invoke(m.dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                     m.kind == MemberKind::Put ? nullptr : &result, &exception, &argError);
        c.ExpectHr(hr, S_OK, who + " through IDispatch");
        if (hr == S_OK && m.kind != MemberKind::Put) {
            const VARTYPE want = m.result == ValueType::Int32 ? VT_I4 : VT_BSTR;
            c.Expect(result.vt == want, who + " result type", std::to_string(result.vt));
        }
        answered += hr == S_OK;
        VariantClear(&result);
        for (VARIANT& a : args) VariantClear(&a);
    }
    c.Expect(answered == static_cast<int>(Members().size()) - 1, "every member answers S_OK",
             std::to_string(answered));
}

}  // namespace

void DispatchChecks(Checks& c) {
    IDispatch* d = nullptr;
    if (FAILED(CreateControl(L"KOVA_RUV.KOVACVS", IID_IDispatch, reinterpret_cast<void**>(&d)))) {
        c.Expect(false, "control as IDispatch");
        return;
    }
    VUVADUVI* v = nullptr;
    d->QueryInterface(kIid, reinterpret_cast<void**>(&v));
    c.Expect(v && static_cast<IDispatch*>(v) == d, "VUVADUVI and IDispatch are one interface");
    if (v) {
        EarlyBound(c, v);
        v->Release();
    }
    LateBound(c, d);
    d->Release();
}

}  // namespace kova::wine
