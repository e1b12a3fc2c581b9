#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "control/Identities.h"
#include "control/RegistryScript.h"

namespace kova::control {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// HKEY_CLASSES_ROOT in memory: key paths compare case-insensitively.
class MemoryRegistry final : public RegistryWriter {
public:
    std::int32_t CreateKey(const std::string& path) override {
        if (failCreate == path) return 5;  // ERROR_ACCESS_DENIED
        std::string sofar;
        for (std::size_t i = 0; i <= path.size(); ++i)
            if (i == path.size() || path[i] == '\\') keys_.emplace(Upper(path.substr(0, i)), Key{path.substr(0, i), {}});
        return 0;
    }
    std::int32_t SetString(const std::string& path, const std::string& name, const std::string& text) override {
        auto it = keys_.find(Upper(path));
        if (it == keys_.end()) return 2;
        it->second.values[name] = text;
        return 0;
    }
    std::int32_t DeleteTree(const std::string& path) override {
        const std::string key = Upper(path);
        for (auto it = keys_.begin(); it != keys_.end();)
            it = (it->first == key || it->first.rfind(key + "\\", 0) == 0) ? keys_.erase(it) : std::next(it);
        return 0;
    }

    // The canonical dump the Wine bench writes too, sorted: `HKCR\path = "default"`
    // or, for a key without a default value, `HKCR\path`; `HKCR\path : name = "value"`.
    std::vector<std::string> Dump(const std::string& under = "") const {
        std::vector<std::string> lines;
        for (const auto& [upper, key] : keys_) {
            if (!under.empty() && upper != Upper(under) && upper.rfind(Upper(under) + "\\", 0) != 0) continue;
            const std::string path = "HKCR\\" + key.path;
            if (!key.values.count("")) lines.push_back(path);
            for (const auto& [name, text] : key.values)
                lines.push_back(name.empty() ? path + " = \"" + text + "\"" : path + " : " + name + " = \"" + text + "\"");
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    std::string failCreate;

private:
    struct Key {
        std::string path;
        std::map<std::string, std::string> values;
    };
    std::map<std::string, Key> keys_;
};

struct ModuleScripts {
    std::vector<RegistryKey> app, control;
    Placeholders placeholders{{"MODULE", "%MODULE%"}, {"APPID", GuidText(kAppId)}, {"OLEMISC", "131473"}};

    ModuleScripts() {
        std::string error;
        auto a = ParseRegistryScript(ReadFile(KOVA_SOURCE_DIR "/resources/KOVA_RUV.rgs"), &error);
        EXPECT_TRUE(a) << error;
        auto c = ParseRegistryScript(ReadFile(KOVA_SOURCE_DIR "/resources/KOVACVS.rgs"), &error);
        EXPECT_TRUE(c) << error;
        if (a) app = *a;
        if (c) control = *c;
    }
    std::int32_t Register(RegistryWriter& r) {
        const std::int32_t first = RegisterScript(app, placeholders, r);
        return first ? first : RegisterScript(control, placeholders, r);
    }
    std::int32_t Unregister(RegistryWriter& r) {
        const std::int32_t first = UnregisterScript(app, placeholders, r);
        const std::int32_t second = UnregisterScript(control, placeholders, r);
        return first ? first : second;
    }
};

// Keys of other programs under the kept roots.
void AddNeighbours(MemoryRegistry& r) {
    r.CreateKey("CLSID\\{00000000-1111-2222-3333-444444444444}");
    r.CreateKey("AppID\\OTHER.EXE");
    r.CreateKey("Other.ProgID");
}

TEST(RegistryScripts, RegistrationWritesExactlyTheModulesKeys) {
    ModuleScripts scripts;
    MemoryRegistry r;
    ASSERT_EQ(scripts.Register(r), 0);
    std::vector<std::string> written = r.Dump();
    // The roots themselves are created too; the table lists what is below them.
    written.erase(std::remove_if(written.begin(), written.end(),
                                 [](const std::string& l) { return l == "HKCR\\AppID" || l == "HKCR\\CLSID"; }),
                  written.end());
    EXPECT_EQ(written, Lines(ReadFile(KOVA_SOURCE_DIR "/tests/data/registry-registered.txt")));
}

TEST(RegistryScripts, RegisteringAgainReplacesTheReplacedKeysOnly) {
    ModuleScripts scripts;
    MemoryRegistry r;
    ASSERT_EQ(scripts.Register(r), 0);
    const std::string clsid = "CLSID\\" + GuidText(kClsid);
    r.CreateKey(clsid + "\\Stale");
    r.SetString(clsid + "\\Control", "left", "over");
    r.CreateKey("KOVA_RUV.KOVACVS\\Extra");
    ASSERT_EQ(scripts.Register(r), 0);
    const auto lines = r.Dump();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "HKCR\\" + clsid + "\\Stale"), 0);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.find("left") != std::string::npos; }),
              0);
    // A ProgID key is written over, not replaced: what else it holds stays.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "HKCR\\KOVA_RUV.KOVACVS\\Extra"), 1);
}

TEST(RegistryScripts, UnregistrationKeepsTheRootsAndTheirOtherKeys) {
    ModuleScripts scripts;
    MemoryRegistry r;
    AddNeighbours(r);
    const auto before = r.Dump();
    ASSERT_EQ(scripts.Register(r), 0);
    ASSERT_EQ(scripts.Unregister(r), 0);
    EXPECT_EQ(r.Dump(), before);
    // Removing what is not there is no failure.
    EXPECT_EQ(scripts.Unregister(r), 0);
}

TEST(RegistryScripts, RegistrationStopsAtTheFirstFailure) {
    ModuleScripts scripts;
    MemoryRegistry r;
    r.failCreate = "CLSID\\" + GuidText(kClsid) + "\\InprocServer32";
    EXPECT_EQ(scripts.Register(r), 5);
    const auto lines = r.Dump("CLSID\\" + GuidText(kClsid));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.find("Control") != std::string::npos; }),
              0);
}

TEST(RegistryScripts, PlaceholdersAreFilledAfterParsing) {
    // A quote or a placeholder-looking text inside a module path stays text.
    auto keys = ParseRegistryScript("HKCR { K = s '%MODULE%' { val V = s 'x''y' } }");
    ASSERT_TRUE(keys);
    MemoryRegistry r;
    ASSERT_EQ(RegisterScript(*keys, {{"MODULE", "C:\\it's %APPID%\\a.dll"}}, r), 0);
    EXPECT_EQ(r.Dump(), (std::vector<std::string>{"HKCR\\K : V = \"x'y\"", "HKCR\\K = \"C:\\it's %APPID%\\a.dll\""}));
    EXPECT_EQ(RegisterScript(*keys, {}, r), kErrorInvalidData);
}

TEST(RegistryScripts, MalformedScriptsAreRejected) {
    for (const char* bad : {"HKLM { A }", "HKCR { A = s 'x' ", "HKCR { A = d '1' }", "HKCR { A = s 'x }",
                            "HKCR { val V = s 'x' }", "HKCR { NoRemove }"}) {
        std::string error;
        EXPECT_FALSE(ParseRegistryScript(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

}  // namespace
}  // namespace kova::control
