#include "hosts/kova-host/ScriptRunner.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

#include <duktape.h>

#include "hosts/kova-host/ControlObject.h"
#include "hosts/kova-host/DukText.h"
#include "hosts/kova-host/ScriptErrors.h"
#include "hosts/kova-host/WScriptObject.h"
#include "layers/Text.h"

namespace kova::host {
namespace {

// The script line of the most recent throw: a thrown value that is not an
// Error carries no line of its own.
int g_lastThrowLine = 0;

void Fatal(void*, const char* message) {
    std::cerr << "script engine failure: " << (message ? message : "unknown") << std::endl;
    std::abort();
}

duk_ret_t NoteThrow(duk_context* ctx) {
    g_lastThrowLine = CurrentScriptLine(ctx);
    return 1;  // the thrown value unchanged
}

std::string EngineString(duk_context* ctx, duk_idx_t index) {
    duk_size_t size = 0;
    const char* bytes = duk_safe_to_lstring(ctx, index, &size);
    return Utf16ToUtf8(FromEngineText(std::string_view(bytes, size)));
}

// "Name: message" for errors of the engine, the message alone for plain
// errors (the host's own among them), the value's text for anything else.
std::string DescribeError(duk_context* ctx) {
    if (!duk_is_error(ctx, -1)) return "uncaught exception: " + EngineString(ctx, -1);
    duk_get_prop_string(ctx, -1, "name");
    std::string name = EngineString(ctx, -1);
    duk_pop(ctx);
    duk_get_prop_string(ctx, -1, "message");
    std::string message = EngineString(ctx, -1);
    duk_pop(ctx);
    return name == "Error" ? message : name + ": " + message;
}

int ErrorLine(duk_context* ctx) {
    if (g_lastThrowLine > 0) return g_lastThrowLine;
    if (!duk_is_object(ctx, -1)) return 0;
    duk_get_prop_string(ctx, -1, "lineNumber");
    const int line = duk_get_int(ctx, -1);
    duk_pop(ctx);
    return line;
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Heap {
    duk_context* ctx = duk_create_heap(nullptr, nullptr, nullptr, nullptr, Fatal);
    ~Heap() {
        if (ctx) duk_destroy_heap(ctx);
    }
};

}  // namespace

int RunScript(const std::string& path, const std::vector<std::string>& arguments) {
    const auto bytes = ReadFile(path);
    if (!bytes) {
        std::cerr << path << ": cannot read the script" << std::endl;
        return 2;
    }
    ScriptInvocation invocation;
    const std::filesystem::path file(path);
    invocation.scriptName = Utf8ToUtf16(file.filename().string());
    invocation.scriptFullName = Utf8ToUtf16(std::filesystem::absolute(file).lexically_normal().string());
    for (const std::string& a : arguments) invocation.arguments.push_back(Utf8ToUtf16(a));
    const std::string source = ToEngineText(ScriptFileText(*bytes));
    const std::string& shownName = path;

    Heap heap;
    duk_context* ctx = heap.ctx;
    if (!ctx) {
        std::cerr << "cannot create the script engine" << std::endl;
        return 2;
    }
    DefineActiveXObject(ctx);
    DefineWScript(ctx, invocation);
    duk_get_global_string(ctx, "Duktape");
    duk_push_c_function(ctx, NoteThrow, 1);
    duk_put_prop_string(ctx, -2, "errThrow");
    duk_pop(ctx);

    g_lastThrowLine = 0;
    duk_push_lstring(ctx, source.data(), source.size());
    duk_push_string(ctx, shownName.c_str());
    if (duk_pcompile(ctx, 0) == 0 && duk_pcall(ctx, 0) == 0) {
        std::cout.flush();
        return 0;
    }
    const std::string description = DescribeError(ctx);
    const int line = ErrorLine(ctx);
    std::cout.flush();
    std::cerr << shownName << "(" << line << "): script error: " << description << std::endl;
    return 1;
}

}  // namespace kova::host
