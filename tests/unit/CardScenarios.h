// The fixture of the card scenarios (CardScenarios.cpp): a bench from the
// parameter, an engine over its card layer with the scripted dialog layer,
// the card connected with ConnectCard.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/CardEngine.h"
#include "platform/memory/ScriptedDialogLayer.h"
#include "tests/unit/CardBench.h"

namespace kova::test {

class CardScenario : public ::testing::TestWithParam<CardBenchFactory> {
protected:
    void SetUp() override;
    void TearDown() override { Stop(); }
    // A fresh bench with `cardText` in a reader named `reader`, a fresh
    // engine connected to it with `readerType`, the card's log cleared.
    void Start(const std::string& cardText, int readerType = 1, const std::string& reader = "Reader 0");
    // Another card in the same reader, connected again.
    void Swap(const std::string& cardText);
    void Steer(const std::string& line);
    void ClearLog();
    // The commands the card (and the reader) received since the log was
    // cleared.
    std::vector<std::string> Seen();
    std::vector<std::string> Slots();

    CardBench& bench() { return *bench_; }
    CardEngine& engine() { return *engine_; }
    ProcessState& process() { return *process_; }
    ScriptedDialogLayer& dialogs() { return *dialogs_; }

private:
    // Closes the engine's card handle and context: on pcscd they would
    // outlive the test and an exclusive connection would block the next one.
    void Stop();

    std::unique_ptr<CardBench> bench_;
    std::unique_ptr<ProcessState> process_;
    std::unique_ptr<ScriptedDialogLayer> dialogs_;
    std::unique_ptr<CardEngine> engine_;
};

}  // namespace kova::test
