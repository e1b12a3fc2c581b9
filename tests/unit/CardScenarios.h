// The fixture of the card scenarios (CardScenarios.cpp): the engine over a
// bench from the parameter (EngineOnReader), the card that a scenario
// describes in the card reader, connected with ConnectCard.
#pragma once

#include <string>
#include <vector>

#include "tests/integration/EngineOnReader.h"

namespace kova::test {

class CardScenario : public bench::EngineOnReader {
protected:
    void SetUp() override;
    // The bench reset with `cardText` in its card reader (named `reader`
    // where the bench can name it), a fresh engine and process state
    // connected to it with `readerType`, the card's log cleared.
    void Start(const std::string& cardText, int readerType = 1, const std::string& reader = "");
    // Another card in the same reader, connected again.
    void Swap(const std::string& cardText);
    void Steer(const std::string& line);
    void ClearLog();
    // The commands the card (and the reader) received since the log was
    // cleared.
    std::vector<std::string> Seen();
    std::vector<std::string> Slots();
};

}  // namespace kova::test
