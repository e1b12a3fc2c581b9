// kova_idl: prints the type library's IDL written from the member table, or
// with --write FILE replaces FILE with it, or with --check FILE fails (and
// names the first differing line) when FILE differs.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "control/IdlText.h"

namespace {

std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int Check(const char* path) {
    const std::string want = kova::control::TypeLibraryIdl();
    const std::string have = ReadFile(path);
    if (want == have) return 0;
    std::istringstream w(want), h(have);
    std::string wl, hl;
    for (int line = 1;; ++line) {
        const bool wOk = static_cast<bool>(std::getline(w, wl));
        const bool hOk = static_cast<bool>(std::getline(h, hl));
        if (!wOk && !hOk) break;
        if (!wOk || !hOk || wl != hl) {
            std::cerr << path << ":" << line << ": differs from the member table\n  file:  "
                      << (hOk ? hl : "<end>") << "\n  table: " << (wOk ? wl : "<end>")
                      << "\nrun: kova_idl --write " << path << "\n";
            break;
        }
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode.empty()) {
        std::cout << kova::control::TypeLibraryIdl();
        return 0;
    }
    if (argc == 3 && mode == "--check") return Check(argv[2]);
    if (argc == 3 && mode == "--write") {
        std::ofstream out(argv[2], std::ios::binary);
        out << kova::control::TypeLibraryIdl();
        return out ? 0 : 1;
    }
    std::cerr << "usage: kova_idl [--check FILE | --write FILE]\n";
    return 2;
}
