// A fresh engine over the in-memory card layer and the scripted dialog
// layer, with its own process-wide state.
#pragma once

#include "engine/CardEngine.h"
#include "engine/MemberTable.h"
#include "platform/memory/InMemoryCardLayer.h"
#include "platform/memory/ScriptedDialogLayer.h"

namespace kova::test {

struct TestEngine {
    InMemoryCardLayer card;
    ScriptedDialogLayer dialogs;
    ProcessState process;
    CardEngine engine{card, dialogs, process};

    Value Call(const char* name, MemberKind kind, std::vector<Value> args = {}) {
        const Member* m = FindMember(name, kind);
        if (!m) throw std::logic_error(std::string("no member ") + name);
        return Invoke(engine, *m, args);
    }
    Value Get(const char* name) { return Call(name, MemberKind::Get); }
    std::string GetText(const char* name) {
        const Value v = Get(name);
        const Text* t = std::get_if<Text>(&v);
        return t ? t->Utf8() : std::string("<not text>");
    }
    void Put(const char* name, Value v) { Call(name, MemberKind::Put, {std::move(v)}); }
    std::string ErrorInfo() { return GetText("ErrorInfo"); }
};

inline Value T(const char* utf8) { return Text::FromUtf8(utf8); }

}  // namespace kova::test
