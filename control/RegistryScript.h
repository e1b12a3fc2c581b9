// The module's registry scripts (resources 101 and 103) and their
// interpreter. A script names keys under HKEY_CLASSES_ROOT:
//
//   HKCR
//   {
//       NoRemove CLSID                      kept: never removed
//       {
//           ForceRemove {...} = s 'Text'    replaced: deleted and rewritten
//           {
//               val AppID = s '%APPID%'     a named value
//           }
//       }
//   }
//
// Placeholders %NAME% in names and values are filled in after parsing, so a
// quote in a module path cannot change the script.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kova::control {

struct RegistryValue {
    std::string name;  // "" is the key's default value
    std::string text;
};

struct RegistryKey {
    enum class Removal { Normal, Keep, Replace };
    std::string name;
    Removal removal = Removal::Normal;
    std::optional<std::string> defaultValue;
    std::vector<RegistryValue> values;
    std::vector<RegistryKey> subkeys;
};

// The keys below HKCR, or nothing with the first error in `error`.
std::optional<std::vector<RegistryKey>> ParseRegistryScript(std::string_view script, std::string* error = nullptr);

// The registry as the interpreter writes it. Paths are relative to
// HKEY_CLASSES_ROOT, parts separated by '\'. Results are Win32 error codes
// (0 = success).
class RegistryWriter {
public:
    virtual ~RegistryWriter() = default;
    virtual std::int32_t CreateKey(const std::string& path) = 0;
    virtual std::int32_t SetString(const std::string& path, const std::string& valueName, const std::string& text) = 0;
    // Deletes the key with everything below it; a missing key is success.
    virtual std::int32_t DeleteTree(const std::string& path) = 0;
};

using Placeholders = std::map<std::string, std::string>;

// Registration: replaced keys are deleted first, then every key and value is
// written. Stops at the first failure and returns it. An unknown placeholder
// fails with ERROR_INVALID_DATA (13) before anything is written.
std::int32_t RegisterScript(const std::vector<RegistryKey>& keys, const Placeholders& placeholders,
                            RegistryWriter& registry);

// Removal: every key not marked kept is deleted with its subtree; kept keys
// are walked into. Goes on after a failure and returns the first one.
std::int32_t UnregisterScript(const std::vector<RegistryKey>& keys, const Placeholders& placeholders,
                              RegistryWriter& registry);

inline constexpr std::int32_t kErrorInvalidData = 13;

}  // namespace kova::control
