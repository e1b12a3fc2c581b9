// The card data and PIN scenarios (tests/unit/CardScenarios.cpp) on the real
// pcscd with the vpcd emulator: the card is the emulator's, steered through
// its control channel. The bench's reader names carry pcscd's slot suffix, so
// the scenario that needs a reader named exactly "Todos eCode Connectable 0"
// runs on the in-memory reader only.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "tests/integration/PcscBench.h"
#include "tests/unit/CardScenarios.h"

namespace kova::test {
namespace {

class PcscdCardBench final : public CardBench {
public:
    PcscdCardBench() : bench_(bench::PcscBenchItself()) { bench_.Reset(); }
    ~PcscdCardBench() override {
        std::error_code ignored;
        for (const auto& file : files_) std::filesystem::remove(file, ignored);
    }

    CardLayer& Layer() override { return bench_.Layer(); }
    std::string ReaderName() const override { return bench_.CardReader(); }
    // The emulator loads cards from files: the description goes into one.
    void InsertCard(const std::string& description) override {
        static std::atomic<int> serial{0};
        const auto file = std::filesystem::temp_directory_path() /
                          ("kova-scenario-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".card");
        std::ofstream(file) << description;
        files_.push_back(file);
        bench_.Swap(file.string());
    }
    std::string Steer(const std::string& line) override {
        try {
            return bench_.Control(line);
        } catch (const std::exception& e) {
            return std::string("ERR ") + e.what();
        }
    }

private:
    bench::PcscBenchAccess& bench_;
    std::vector<std::filesystem::path> files_;
};

std::unique_ptr<CardBench> MakePcscdCardBench(const std::string&) { return std::make_unique<PcscdCardBench>(); }

}  // namespace

INSTANTIATE_TEST_SUITE_P(Pcscd, CardScenario, ::testing::Values(CardBenchFactory(MakePcscdCardBench)));

}  // namespace kova::test
