// Runs one page script in a fresh script engine with the host's globals
// (ActiveXObject, WScript).
#pragma once

#include <string>
#include <vector>

namespace kova::host {

// The script's exit code: 0 when it ran to its end, the code it gave
// WScript.Quit, 1 after an uncaught error (its message and line go to
// stderr), 2 when the file cannot be read.
int RunScript(const std::string& path, const std::vector<std::string>& arguments);

}  // namespace kova::host
