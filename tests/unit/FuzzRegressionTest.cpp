// The fuzzer's regression files (every input that once broke a rule) and
// its seed corpus, replayed through the same program interpreter without
// libFuzzer: each must run to its end with every rule holding.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/fuzz/Program.h"

namespace kova::fuzz {
namespace {

// The programs of a folder: every file but a README.md.
std::vector<std::filesystem::path> FilesIn(const std::string& folder) {
    std::vector<std::filesystem::path> out;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(KOVA_FUZZ_DIR) + "/" + folder))
        if (entry.is_regular_file() && entry.path().filename() != "README.md") out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

// A program that does not end within the limit (a hang the fuzzer found
// coming back) fails the whole test binary: its thread cannot be stopped.
class Watchdog {
public:
    Watchdog(std::string name, std::chrono::seconds limit)
        : thread_([this, name = std::move(name), limit] {
              std::unique_lock<std::mutex> hold(lock_);
              if (!done_.wait_for(hold, limit, [this] { return finished_; })) {
                  std::fprintf(stderr, "%s still running after %lld s\n", name.c_str(),
                               static_cast<long long>(limit.count()));
                  std::abort();
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            finished_ = true;
        }
        done_.notify_one();
        thread_.join();
    }

private:
    std::mutex lock_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

void Replay(const std::string& folder, bool mayBeEmpty) {
    const auto files = FilesIn(folder);
    ASSERT_TRUE(mayBeEmpty || !files.empty()) << folder;
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const Watchdog watchdog(path.filename().string(), std::chrono::seconds(60));
        const Outcome outcome = Run(bytes);
        std::string broken;
        for (const auto& b : outcome.broken) broken += "\n  " + b;
        EXPECT_TRUE(outcome.broken.empty()) << path.filename().string() << ":" << broken;
    }
}

TEST(FuzzRegression, EveryFileThatOnceBrokeARuleRunsClean) { Replay("regression", true); }

TEST(FuzzRegression, EverySeedRunsClean) { Replay("corpus", false); }

}  // namespace
}  // namespace kova::fuzz
