// The host's global WScript object: Echo, Quit, Arguments, Sleep,
// CreateObject, ScriptName, ScriptFullName.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <duktape.h>

namespace kova::host {

struct ScriptInvocation {
    std::u16string scriptName;      // the file's name
    std::u16string scriptFullName;  // its absolute path
    std::vector<std::u16string> arguments;
};

// Defines WScript over `invocation`, which must outlive the heap.
void DefineWScript(duk_context* ctx, const ScriptInvocation& invocation);

// What WScript.Echo writes for its arguments: each as OLE Automation makes a
// string of it (null as "null"), joined by one blank. Nothing when one of
// them has no text.
std::optional<std::u16string> EchoLine(duk_context* ctx);

}  // namespace kova::host
