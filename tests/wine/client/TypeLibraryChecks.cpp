// The registered type library: identities, versions, flags, help strings,
// and every member of the member table in its slot with its DISPID, kind,
// parameter names and types.
#include <windows.h>
#include <ole2.h>

#include "control/Identities.h"
#include "engine/MemberTable.h"
#include "tests/wine/client/Checks.h"
#include "tests/wine/client/TestSite.h"

namespace kova::wine {
namespace {

std::string Doc(ITypeInfo* info, MEMBERID id, std::string* name = nullptr) {
    BSTR n = nullptr, doc = nullptr;
    if (FAILED(info->GetDocumentation(id, &n, &doc, nullptr, nullptr))) return "<no documentation>";
    if (name) *name = Utf8(n);
    std::string text = doc ? Utf8(doc) : "";
    SysFreeString(n);
    SysFreeString(doc);
    return text;
}

INVOKEKIND KindOf(MemberKind k) {
    return k == MemberKind::Method ? INVOKE_FUNC : k == MemberKind::Get ? INVOKE_PROPERTYGET : INVOKE_PROPERTYPUT;
}
VARTYPE TypeOf(ValueType t) { return t == ValueType::Int32 ? VT_I4 : VT_BSTR; }

void CheckMember(Checks& c, ITypeInfo* info, UINT index, const Member& m) {
    const std::string who = std::string(KindName(m.kind)) + " " + m.name;
    FUNCDESC* f = nullptr;
    if (FAILED(info->GetFuncDesc(index, &f))) {
        c.Expect(false, who, "no function " + std::to_string(index));
        return;
    }
    c.Expect(f->memid == m.dispid, who + " DISPID", std::to_string(f->memid));
    c.Expect(f->invkind == KindOf(m.kind), who + " kind", std::to_string(f->invkind));
    c.Expect(f->oVft == static_cast<SHORT>((7 + index) * sizeof(void*)), who + " vtable slot", std::to_string(f->oVft));
    c.Expect(f->elemdescFunc.tdesc.vt == VT_HRESULT, who + " returns HRESULT");
    const int inCount = m.kind == MemberKind::Put ? 1 : m.paramCount;
    const int want = inCount + (m.kind == MemberKind::Put ? 0 : 1);
    c.Expect(f->cParams == want, who + " parameter count", std::to_string(f->cParams));
    if (f->cParams == want) {
        for (int i = 0; i < inCount; ++i) {
            const ValueType t = m.kind == MemberKind::Put ? m.result : m.params[static_cast<std::size_t>(i)].type;
            c.Expect(f->lprgelemdescParam[i].tdesc.vt == TypeOf(t), who + " parameter type");
        }
        if (m.kind != MemberKind::Put) {
            const TYPEDESC& r = f->lprgelemdescParam[inCount].tdesc;
            c.Expect(r.vt == VT_PTR && r.lptdesc->vt == TypeOf(m.result), who + " result type");
            c.Expect((f->lprgelemdescParam[inCount].paramdesc.wParamFlags & (PARAMFLAG_FOUT | PARAMFLAG_FRETVAL)) ==
                         (PARAMFLAG_FOUT | PARAMFLAG_FRETVAL),
                     who + " [out, retval]");
        }
    }
    std::string name;
    const std::string doc = Doc(info, f->memid, &name);
    c.Expect(name == m.name, who + " name", name);
    c.Expect(doc == std::string(m.kind == MemberKind::Method ? "method " : "property ") + m.name, who + " help string",
             doc);
    if (m.kind == MemberKind::Method) {
        BSTR names[5] = {};
        UINT count = 0;
        info->GetNames(f->memid, names, 5, &count);
        c.Expect(count == static_cast<UINT>(m.paramCount) + 2, who + " names", std::to_string(count));
        for (UINT i = 1; i <= m.paramCount && i < count; ++i)
            c.Expect(Utf8(names[i]) == m.params[i - 1].name, who + " parameter name", Utf8(names[i]));
        for (BSTR b : names) SysFreeString(b);
    }
    info->ReleaseFuncDesc(f);
}

}  // namespace

void TypeLibraryChecks(Checks& c) {
    ITypeLib* library = nullptr;
    HRESULT hr = LoadRegTypeLib(kLibId, 1, 0, LOCALE_NEUTRAL, &library);
    c.ExpectHr(hr, S_OK, "the registered type library loads");
    if (FAILED(hr)) return;

    TLIBATTR* lib = nullptr;
    library->GetLibAttr(&lib);
    c.Expect(lib->guid == kLibId && lib->wMajorVerNum == 1 && lib->wMinorVerNum == 0 && lib->syskind == SYS_WIN64,
             "library identity and version 1.0, 64-bit");
    library->ReleaseTLibAttr(lib);
    BSTR name = nullptr, doc = nullptr;
    library->GetDocumentation(-1, &name, &doc, nullptr, nullptr);
    c.Expect(Utf8(name) == control::kLibraryName, "library name", Utf8(name));
    c.Expect(Utf8(doc) == control::kLibraryHelp, "library help string (ANSI code page " + std::to_string(GetACP()) + ")",
             Utf8(doc));
    SysFreeString(name);
    SysFreeString(doc);

    ITypeInfo* coclass = nullptr;
    c.ExpectHr(library->GetTypeInfoOfGuid(kClsid, &coclass), S_OK, "coclass KOVACVS");
    if (coclass) {
        TYPEATTR* a = nullptr;
        coclass->GetTypeAttr(&a);
        c.Expect(a->typekind == TKIND_COCLASS && (a->wTypeFlags & (TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL)) ==
                                                     (TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL),
                 "coclass creatable and a control", std::to_string(a->wTypeFlags));
        coclass->ReleaseTypeAttr(a);
        std::string n;
        c.Expect(Doc(coclass, MEMBERID_NIL, &n) == control::kCoclassHelp && n == control::kCoclassName,
                 "coclass name and help string");
        HREFTYPE ref = 0;
        INT implFlags = 0;
        coclass->GetRefTypeOfImplType(0, &ref);
        coclass->GetImplTypeFlags(0, &implFlags);
        c.Expect(implFlags == IMPLTYPEFLAG_FDEFAULT, "VUVADUVI is the default interface");
        coclass->Release();
    }

    ITypeInfo* dispatch = nullptr;
    c.ExpectHr(library->GetTypeInfoOfGuid(kIid, &dispatch), S_OK, "interface VUVADUVI");
    if (dispatch) {
        TYPEATTR* a = nullptr;
        dispatch->GetTypeAttr(&a);
        const WORD flags = TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FDISPATCHABLE;
        c.Expect((a->wTypeFlags & flags) == flags, "VUVADUVI dual and not extensible", std::to_string(a->wTypeFlags));
        dispatch->ReleaseTypeAttr(a);
        std::string n;
        c.Expect(Doc(dispatch, MEMBERID_NIL, &n) == control::kInterfaceHelp && n == control::kInterfaceName,
                 "interface name and help string");

        // The vtable side of the dual interface.
        HREFTYPE ref = 0;
        ITypeInfo* vtable = nullptr;
        if (SUCCEEDED(dispatch->GetRefTypeOfImplType(-1, &ref)) && SUCCEEDED(dispatch->GetRefTypeInfo(ref, &vtable))) {
            TYPEATTR* v = nullptr;
            vtable->GetTypeAttr(&v);
            const auto members = Members();
            c.Expect(v->typekind == TKIND_INTERFACE && v->cFuncs == members.size(), "157 members",
                     std::to_string(v->cFuncs));
            c.Expect(v->cbSizeVft == (7 + members.size()) * sizeof(void*), "vtable size");
            const WORD vtableFlags = TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION;
            c.Expect((v->wTypeFlags & vtableFlags) == vtableFlags, "VUVADUVI automation-compatible",
                     std::to_string(v->wTypeFlags));
            const UINT n = v->cFuncs < members.size() ? v->cFuncs : static_cast<UINT>(members.size());
            vtable->ReleaseTypeAttr(v);
            for (UINT i = 0; i < n; ++i) CheckMember(c, vtable, i, members[i]);
            vtable->Release();
        } else {
            c.Expect(false, "the dual interface's vtable type");
        }
        dispatch->Release();
    }
    library->Release();
}

}  // namespace kova::wine
