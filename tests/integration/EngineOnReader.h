// The engine over a bench from the parameter, with the scripted dialog
// layer: the fixture of the engine's reader and card members
// (EngineOnReaderTest.cpp) and of the card scenarios
// (tests/unit/CardScenarios.h), each instantiated once per card layer.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "engine/CardEngine.h"
#include "engine/MemberTable.h"
#include "platform/memory/ScriptedDialogLayer.h"
#include "tests/integration/Bench.h"

namespace kova::bench {

class EngineOnReader : public ::testing::TestWithParam<BenchKind> {
protected:
    void SetUp() override;
    void TearDown() override;
    // Closes the engine's card handle and context.
    void CloseHandles();

    // A context, the card reader's name, ConnectCard; asserts success.
    void ConnectTheCard();
    std::string Text(const char* property);
    std::string ErrorInfo() { return engine->GetErrorInfo().Utf8(); }
    void SetReaderName(const std::string& name) { engine->PutReaderName(kova::Text::FromUtf8(name)); }

    Bench* bench = nullptr;
    ScriptedDialogLayer dialogs;
    ProcessState process;
    std::optional<CardEngine> engine;
};

}  // namespace kova::bench
