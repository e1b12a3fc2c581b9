// The TAC transactions over a bench (TacOnReaderTest.cpp), instantiated once
// per card layer: the card connected on a plain reader, every input of the
// transactions set valid, the server token of the test session key, and
// outputs that no transaction wrote.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/CardEngine.h"
#include "platform/memory/ScriptedDialogLayer.h"
#include "tests/integration/Bench.h"

namespace kova::bench {

class TacOnReader : public ::testing::TestWithParam<BenchKind> {
protected:
    void SetUp() override;
    void TearDown() override;
    // Every input valid again.
    void SetInputs();
    // The card's reader turns into a second-generation one.
    void OnSecondGenReader(std::int32_t readerType);
    // One steering line for the card model; the test fails unless it says OK.
    void Steer(const std::string& line);

    // IccSeqNo, TAC, EncOutAccountNo, SessionTAC.
    std::vector<std::string> Outputs();
    // The commands the card got after the first `before` since the reset.
    std::vector<Bytes> CommandsAfter(std::size_t before);
    std::string ErrorInfo();

    Bench* bench = nullptr;
    ScriptedDialogLayer dialogs;
    ProcessState process;
    std::optional<CardEngine> engine;
};

}  // namespace kova::bench
