// The test client's checks: each prints a line when it fails; the client
// ends with "N passed, N failed" and exit code 1 on any failure, like the
// bench's JScript tests.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

namespace kova::wine {

class Checks {
public:
    void Expect(bool ok, const std::string& what, const std::string& detail = "") {
        if (ok) {
            ++passed_;
            return;
        }
        ++failed_;
        std::printf("FAIL %s%s%s\n", what.c_str(), detail.empty() ? "" : ": ", detail.c_str());
    }
    void ExpectHr(HRESULT got, HRESULT want, const std::string& what) {
        Expect(got == want, what, "got " + Hex(got) + ", want " + Hex(want));
    }
    int Summary() const {
        std::printf("%d passed, %d failed\n", passed_, failed_);
        std::fflush(stdout);
        return failed_ ? 1 : 0;
    }

    static std::string Hex(HRESULT hr) {
        char text[16];
        std::snprintf(text, sizeof text, "%08lx", static_cast<unsigned long>(hr));
        return text;
    }

private:
    int passed_ = 0;
    int failed_ = 0;
};

// One group of the client's checks.
using Group = void (*)(Checks&);

void TypeLibraryChecks(Checks& c);
void LifetimeChecks(Checks& c);
void SafetyChecks(Checks& c);
void ControlChecks(Checks& c);
void DispatchChecks(Checks& c);
void PlatformChecks(Checks& c);

}  // namespace kova::wine
