#include "control/RegistryScript.h"

#include <cctype>

namespace kova::control {
namespace {

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::optional<std::vector<RegistryKey>> Script() {
        std::vector<RegistryKey> keys;
        while (Skip(), pos_ < text_.size()) {
            const std::string root = Token();
            if (root != "HKCR" && root != "HKEY_CLASSES_ROOT") {
                Fail("only HKCR is supported, got '" + root + "'");
                return std::nullopt;
            }
            if (!Expect("{")) return std::nullopt;
            if (!Keys(keys)) return std::nullopt;
        }
        return keys;
    }

    const std::string& Error() const { return error_; }

private:
    // Reads keys and values up to the closing brace of the block.
    bool Keys(std::vector<RegistryKey>& keys, RegistryKey* owner = nullptr) {
        for (;;) {
            Skip();
            if (pos_ >= text_.size()) return Fail("missing '}'");
            if (text_[pos_] == '}') {
                ++pos_;
                return true;
            }
            std::string word = Token();
            if (word.empty()) return Fail("expected a key name");
            if (word == "val") {
                if (!owner) return Fail("a value outside a key");
                RegistryValue value;
                value.name = Token();
                std::optional<std::string> text = Assignment();
                if (!text) return false;
                value.text = *text;
                owner->values.push_back(std::move(value));
                continue;
            }
            RegistryKey key;
            if (word == "NoRemove" || word == "ForceRemove") {
                key.removal = word == "NoRemove" ? RegistryKey::Removal::Keep : RegistryKey::Removal::Replace;
                word = Token();
                if (word.empty()) return Fail("expected a key name");
            }
            key.name = word;
            Skip();
            if (Peek('=')) {
                std::optional<std::string> text = Assignment();
                if (!text) return false;
                key.defaultValue = *text;
            }
            Skip();
            if (Peek('{') && !IsGuidAt(pos_)) {
                ++pos_;
                if (!Keys(key.subkeys, &key)) return false;
            }
            keys.push_back(std::move(key));
        }
    }

    // "= s 'text'"
    std::optional<std::string> Assignment() {
        if (!Expect("=")) return std::nullopt;
        const std::string type = Token();
        Skip();
        if (type != "s" || !Peek('\'')) {
            Fail("expected s 'text' after '='");
            return std::nullopt;
        }
        return Token();
    }

    // A bare word, a single character of "{}=" or a quoted string ('' inside
    // stands for one quote).
    std::string Token() {
        Skip();
        if (pos_ >= text_.size()) return {};
        const char c = text_[pos_];
        if (c == '\'') return Quoted();
        if (c == '{' && IsGuidAt(pos_)) return Bare();
        if (c == '{' || c == '}' || c == '=') {
            ++pos_;
            return std::string(1, c);
        }
        return Bare();
    }

    std::string Quoted() {
        std::string s;
        for (++pos_; pos_ < text_.size(); ++pos_) {
            if (text_[pos_] != '\'') {
                s += text_[pos_];
            } else if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
                s += '\'';
                ++pos_;
            } else {
                ++pos_;
                return s;
            }
        }
        Fail("unterminated string");
        return {};
    }

    // A key name written without quotes; a GUID one keeps its braces.
    std::string Bare() {
        const std::size_t start = pos_;
        if (text_[pos_] == '{') {
            const std::size_t close = text_.find('}', pos_);
            pos_ = close == std::string_view::npos ? text_.size() : close + 1;
        } else {
            while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_])) &&
                   std::string_view("={}'").find(text_[pos_]) == std::string_view::npos)
                ++pos_;
        }
        return std::string(text_.substr(start, pos_ - start));
    }

    // "{" followed by eight hex digits and '-': a GUID, not a block.
    bool IsGuidAt(std::size_t at) const {
        if (at + 10 > text_.size()) return false;
        for (std::size_t i = 1; i <= 8; ++i)
            if (!std::isxdigit(static_cast<unsigned char>(text_[at + i]))) return false;
        return text_[at + 9] == '-';
    }

    void Skip() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    bool Peek(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
    bool Expect(const char* what) {
        if (Token() == what) return true;
        Fail(std::string("expected '") + what + "'");
        return false;
    }
    bool Fail(const std::string& message) {
        if (error_.empty()) {
            std::size_t line = 1;
            for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) line += text_[i] == '\n';
            error_ = "line " + std::to_string(line) + ": " + message;
        }
        return false;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::string error_;
};

// Fills in %NAME%; false when a name is unknown or a '%' is unpaired.
bool Fill(const std::string& in, const Placeholders& placeholders, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        const std::size_t end = in.find('%', i + 1);
        if (end == std::string::npos) return false;
        const auto it = placeholders.find(in.substr(i + 1, end - i - 1));
        if (it == placeholders.end()) return false;
        out += it->second;
        i = end;
    }
    return true;
}

// The script with its placeholders filled in.
bool FillAll(const std::vector<RegistryKey>& in, const Placeholders& placeholders, std::vector<RegistryKey>& out) {
    out = in;
    for (RegistryKey& key : out) {
        std::string filled;
        if (!Fill(key.name, placeholders, filled)) return false;
        key.name = filled;
        if (key.defaultValue) {
            if (!Fill(*key.defaultValue, placeholders, filled)) return false;
            key.defaultValue = filled;
        }
        for (RegistryValue& value : key.values) {
            if (!Fill(value.name, placeholders, filled)) return false;
            value.name = filled;
            if (!Fill(value.text, placeholders, filled)) return false;
            value.text = filled;
        }
        std::vector<RegistryKey> subkeys;
        if (!FillAll(key.subkeys, placeholders, subkeys)) return false;
        key.subkeys = std::move(subkeys);
    }
    return true;
}

std::string Join(const std::string& parent, const std::string& name) { return parent.empty() ? name : parent + "\\" + name; }

std::int32_t Write(const std::vector<RegistryKey>& keys, const std::string& parent, RegistryWriter& registry) {
    for (const RegistryKey& key : keys) {
        const std::string path = Join(parent, key.name);
        std::int32_t r = 0;
        if (key.removal == RegistryKey::Removal::Replace && (r = registry.DeleteTree(path)) != 0) return r;
        if ((r = registry.CreateKey(path)) != 0) return r;
        if (key.defaultValue && (r = registry.SetString(path, "", *key.defaultValue)) != 0) return r;
        for (const RegistryValue& value : key.values)
            if ((r = registry.SetString(path, value.name, value.text)) != 0) return r;
        if ((r = Write(key.subkeys, path, registry)) != 0) return r;
    }
    return 0;
}

std::int32_t Remove(const std::vector<RegistryKey>& keys, const std::string& parent, RegistryWriter& registry) {
    std::int32_t first = 0;
    for (const RegistryKey& key : keys) {
        const std::string path = Join(parent, key.name);
        const std::int32_t r =
            key.removal == RegistryKey::Removal::Keep ? Remove(key.subkeys, path, registry) : registry.DeleteTree(path);
        if (first == 0) first = r;
    }
    return first;
}

}  // namespace

std::optional<std::vector<RegistryKey>> ParseRegistryScript(std::string_view script, std::string* error) {
    Parser parser(script);
    auto keys = parser.Script();
    if (!parser.Error().empty()) {
        if (error) *error = parser.Error();
        return std::nullopt;
    }
    return keys;
}

std::int32_t RegisterScript(const std::vector<RegistryKey>& keys, const Placeholders& placeholders,
                            RegistryWriter& registry) {
    std::vector<RegistryKey> filled;
    if (!FillAll(keys, placeholders, filled)) return kErrorInvalidData;
    return Write(filled, "", registry);
}

std::int32_t UnregisterScript(const std::vector<RegistryKey>& keys, const Placeholders& placeholders,
                              RegistryWriter& registry) {
    std::vector<RegistryKey> filled;
    if (!FillAll(keys, placeholders, filled)) return kErrorInvalidData;
    return Remove(filled, "", registry);
}

}  // namespace kova::control
