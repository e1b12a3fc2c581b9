// Who the module is to COM: its GUIDs, names, ProgIDs and the control's fixed
// settings. Portable: the IDL text, the registry scripts' placeholders and the
// Win32 code all read them from here.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kova::control {

// A GUID in the COM binary layout.
struct Guid {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::array<std::uint8_t, 8> data4;
};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case.
std::string GuidText(const Guid& guid);
// The same without braces, as the IDL writes it.
std::string GuidTextBare(const Guid& guid);

inline constexpr Guid kLibId{0x9E2C5A18, 0xD473, 0x4F0B, {0xA6, 0xE1, 0x2D, 0x84, 0xB3, 0xF9, 0xC0, 0x65}};
inline constexpr Guid kClsid{0x3B7D41C2, 0x58E0, 0x4A96, {0x9D, 0x2F, 0x61, 0xC8, 0xE0, 0x5B, 0x7A, 0x34}};
inline constexpr Guid kInterfaceId{0xC41F8B27, 0x6A3D, 0x4E95, {0x8B, 0x02, 0xF7, 0xD1, 0x5E, 0x6A, 0x9C, 0x48}};
inline constexpr Guid kAppId{0x5D92E6B1, 0x0C47, 0x4F38, {0xA9, 0xD5, 0x83, 0xB2, 0xC1, 0x7E, 0x4F, 0x60}};

inline constexpr const char* kLibraryName = "KOVA_RUVLib";
inline constexpr int kLibraryMajor = 1;
inline constexpr int kLibraryMinor = 0;
inline constexpr const char* kLibraryHelp = "KOVA_RUV 1.0 型別程式庫";  // UTF-8
inline constexpr const char* kInterfaceName = "VUVADUVI";
inline constexpr const char* kInterfaceHelp = "VUVADUVI 介面";  // UTF-8
inline constexpr const char* kCoclassName = "KOVACVS";
inline constexpr const char* kCoclassHelp = "KOVACVS Class";
inline constexpr const char* kModuleFileName = "KOVA_RUV.DLL";
inline constexpr const char* kProjectName = "KOVA_RUV";  // string resource 100
inline constexpr const char* kProgId = "KOVA_RUV.KOVACVS.1";
inline constexpr const char* kVersionIndependentProgId = "KOVA_RUV.KOVACVS";
inline constexpr const char* kClassDescription = "Pelmor Class";

// Resource identifiers of the module.
inline constexpr int kTypeLibraryResource = 1;
inline constexpr int kProjectNameString = 100;
inline constexpr int kAppRegistryScript = 101;
inline constexpr int kToolboxBitmap = 102;
inline constexpr int kClassRegistryScript = 103;

// OLEMISC_RECOMPOSEONRESIZE | CANTLINKINSIDE | INSIDEOUT | ACTIVATEWHENVISIBLE
// | SETCLIENTSITEFIRST.
inline constexpr std::uint32_t kMiscStatus = 131473;
// The natural size, in 0.01 mm: 2 inches square.
inline constexpr std::int32_t kNaturalExtent = 5080;
// What the control paints, centred on its rectangle.
inline constexpr const char16_t* kPictureText = u"ATL 8.0";

}  // namespace kova::control
