#include "control/IdlText.h"

#include "control/Identities.h"

namespace kova::control {
namespace {

const char* IdlType(ValueType type) { return type == ValueType::Int32 ? "LONG" : "BSTR"; }

std::string Attributes(const Member& m) {
    std::string a = "[";
    if (m.kind == MemberKind::Get) a += "propget, ";
    if (m.kind == MemberKind::Put) a += "propput, ";
    a += "id(" + std::to_string(m.dispid) + "), helpstring(\"";
    a += m.kind == MemberKind::Method ? "method " : "property ";
    return a + m.name + "\")]";
}

std::string Parameters(const Member& m) {
    std::string p;
    for (std::size_t i = 0; i < m.paramCount; ++i) {
        if (!p.empty()) p += ", ";
        p += std::string("[in] ") + IdlType(m.params[i].type) + " " + m.params[i].name;
    }
    if (m.kind != MemberKind::Put) {
        if (!p.empty()) p += ", ";
        p += std::string("[out, retval] ") + IdlType(m.result) + "* pVal";
    }
    return p;
}

}  // namespace

std::string IdlMemberLine(const Member& m) {
    return Attributes(m) + " HRESULT " + m.name + "(" + Parameters(m) + ");";
}

std::string TypeLibraryIdl() {
    std::string idl;
    idl += "// The type library of KOVA_RUV.DLL.\n";
    idl += "// Written by kova_idl from the member table: do not edit, run kova_idl --write.\n";
    idl += "import \"oaidl.idl\";\n";
    idl += "import \"ocidl.idl\";\n\n";
    idl += "[\n";
    idl += "\tobject,\n";
    idl += "\tuuid(" + GuidTextBare(kInterfaceId) + "),\n";
    idl += "\tdual,\n";
    idl += "\toleautomation,\n";
    idl += "\tnonextensible,\n";
    idl += std::string("\thelpstring(\"") + kInterfaceHelp + "\"),\n";
    idl += "\tpointer_default(unique)\n";
    idl += "]\n";
    idl += std::string("interface ") + kInterfaceName + " : IDispatch\n{\n";
    for (const Member& m : Members()) idl.append("\t").append(IdlMemberLine(m)).append("\n");
    idl += "};\n\n";
    idl += "[\n";
    idl += "\tuuid(" + GuidTextBare(kLibId) + "),\n";
    idl += "\tversion(" + std::to_string(kLibraryMajor) + "." + std::to_string(kLibraryMinor) + "),\n";
    idl += std::string("\thelpstring(\"") + kLibraryHelp + "\")\n";
    idl += "]\n";
    idl += std::string("library ") + kLibraryName + "\n{\n";
    idl += "\timportlib(\"stdole2.tlb\");\n";
    idl += "\t[\n";
    idl += "\t\tuuid(" + GuidTextBare(kClsid) + "),\n";
    idl += "\t\tcontrol,\n";
    idl += std::string("\t\thelpstring(\"") + kCoclassHelp + "\")\n";
    idl += "\t]\n";
    idl += std::string("\tcoclass ") + kCoclassName + "\n\t{\n";
    idl += std::string("\t\t[default] interface ") + kInterfaceName + ";\n";
    idl += "\t};\n";
    idl += "};\n";
    return idl;
}

}  // namespace kova::control
