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
#include "tests/integration/Bench.h"

namespace kova::test {

class CardScenario : public ::testing::TestWithParam<bench::BenchKind> {
protected:
    void SetUp() override;
    void TearDown() override { Stop(); }
    // The bench reset with `cardText` in its card reader (named `reader`
    // where the bench can name it), a fresh engine connected to it with
    // `readerType`, the card's log cleared.
    void Start(const std::string& cardText, int readerType = 1, const std::string& reader = "");
    // Another card in the same reader, connected again.
    void Swap(const std::string& cardText);
    void Steer(const std::string& line);
    void ClearLog();
    // The commands the card (and the reader) received since the log was
    // cleared.
    std::vector<std::string> Seen();
    std::vector<std::string> Slots();

    bench::Bench& bench() { return *bench_; }
    CardEngine& engine() { return *engine_; }
    ProcessState& process() { return *process_; }
    ScriptedDialogLayer& dialogs() { return *dialogs_; }

private:
    // Closes the engine's card handle and context: on pcscd they would
    // outlive the test and an exclusive connection would block the next one.
    void Stop();

    bench::Bench* bench_ = nullptr;
    std::unique_ptr<ProcessState> process_;
    std::unique_ptr<ScriptedDialogLayer> dialogs_;
    std::unique_ptr<CardEngine> engine_;
};

}  // namespace kova::test
