// The control as script sees it: `new ActiveXObject("KOVA_RUV.KOVACVS")`.
// Every instance is a view of the process's one engine. Member names resolve
// through the member table, without regard to case; a method is called as
// o.ConnectDriver(), a get is a property read, a put a property write.
#pragma once

#include <string_view>

#include <duktape.h>

namespace kova::host {

bool IsControlProgId(std::string_view progId);

// Defines the global constructor ActiveXObject.
void DefineActiveXObject(duk_context* ctx);

// Pushes a new control for the ProgID at `index`; any other ProgID raises
// "Automation server can't create object".
void PushObjectForProgId(duk_context* ctx, duk_idx_t index);

}  // namespace kova::host
