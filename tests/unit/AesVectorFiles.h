// Readers for the published AES / Rijndael vector files kept in the project
// under tests/data/aes (KOVA_TESTDATA_DIR/aes): the NIST CAVP response files
// (*.rsp) and the extended Rijndael ECB tables (ecbnk*.txt, ecbnt*.txt).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/unit/Hex.h"

namespace kova::test {

using Bytes = std::vector<std::uint8_t>;


inline std::filesystem::path AesVectorDir() { return std::filesystem::path(KOVA_TESTDATA_DIR) / "aes"; }

inline std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// "NAME = value" or "NAME=value" split at the first '='; false for other lines.
inline bool SplitField(const std::string& line, std::string& name, std::string& value) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) return false;
    name = Trim(line.substr(0, eq));
    value = Trim(line.substr(eq + 1));
    return !name.empty();
}

inline std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(Trim(line));
    return lines;
}

// One record of a NIST response file.
struct RspRecord {
    bool encrypt = true;  // [ENCRYPT] or [DECRYPT] section
    int count = -1;
    Bytes key, iv, plain, cipher;
    const Bytes& Input() const { return encrypt ? plain : cipher; }
    const Bytes& Output() const { return encrypt ? cipher : plain; }
};

inline std::vector<RspRecord> ParseRsp(const std::filesystem::path& path) {
    std::vector<RspRecord> records;
    bool encrypt = true;
    RspRecord current;
    auto flush = [&] {
        if (current.count >= 0) records.push_back(current);
        current = RspRecord{};
        current.encrypt = encrypt;
    };
    for (const auto& line : ReadLines(path)) {
        if (line.empty() || line[0] == '#') continue;
        if (line == "[ENCRYPT]" || line == "[DECRYPT]") {
            flush();
            encrypt = line == "[ENCRYPT]";
            current.encrypt = encrypt;
            continue;
        }
        std::string name, value;
        if (!SplitField(line, name, value)) throw std::runtime_error("unexpected line in " + path.string() + ": " + line);
        if (name == "COUNT") {
            flush();
            current.count = std::stoi(value);
        } else if (name == "KEY") {
            current.key = Hex(value);
        } else if (name == "IV") {
            current.iv = Hex(value);
        } else if (name == "PLAINTEXT") {
            current.plain = Hex(value);
        } else if (name == "CIPHERTEXT") {
            current.cipher = Hex(value);
        } else {
            throw std::runtime_error("unknown field in " + path.string() + ": " + name);
        }
    }
    flush();
    return records;
}

// One extended Rijndael ECB table: encryption known answers for one block
// and key size.
struct GladmanRecord {
    int test = -1;
    Bytes key, plain, cipher;
};

struct GladmanFile {
    int blockBits = 0;
    int keyBits = 0;
    std::vector<GladmanRecord> records;
};

inline GladmanFile ParseGladman(const std::filesystem::path& path) {
    GladmanFile file;
    Bytes key, plain;
    int test = -1;
    for (const auto& line : ReadLines(path)) {
        std::string name, value;
        if (line.empty() || line[0] == '=' || !SplitField(line, name, value)) continue;
        if (name == "BLOCKSIZE") {
            file.blockBits = std::stoi(value);
        } else if (name == "KEYSIZE") {
            file.keyBits = std::stoi(value);
        } else if (name == "TEST") {
            test = std::stoi(value);
        } else if (name == "KEY") {
            key = Hex(value);
        } else if (name == "PT") {
            plain = Hex(value);
        } else if (name == "CT") {
            file.records.push_back({test, key, plain, Hex(value)});
        }
        // Author:, Test:, Algorithm:, Filename: lines carry no '=' and are skipped.
    }
    return file;
}

}  // namespace kova::test
