#include "hosts/kova-host/HostOptions.h"

#include <gtest/gtest.h>

namespace kova::host {
namespace {

TEST(HostOptions, OptionsComeBeforeTheScriptAndTheRestIsTheScripts) {
    std::string error;
    const auto o = ParseHostOptions({"--card-layer", "memory", "--reader", "A", "--reader", "B",
                                     "--dialog-seconds-per-tick", "0.5", "--dialog-user", "steps.txt",
                                     "--dialog-log", "dialogs.log", "page.js", "--reader", "x"},
                                    error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->cardLayer, "memory");
    EXPECT_EQ(o->cardLayerSettings, (CardLayerSettings{{"--reader", "A"}, {"--reader", "B"}}));
    EXPECT_EQ(o->dialogSecondsPerTick, 0.5);
    EXPECT_EQ(o->dialogUser, "steps.txt");
    EXPECT_EQ(o->dialogLog, "dialogs.log");
    EXPECT_EQ(o->script, "page.js");
    EXPECT_EQ(o->scriptArguments, (std::vector<std::string>{"--reader", "x"}));
}

TEST(HostOptions, Defaults) {
    std::string error;
    const auto o = ParseHostOptions({"page.js"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->cardLayer, DefaultCardLayer());
    EXPECT_EQ(o->dialogSecondsPerTick, 1.0);
    EXPECT_EQ(o->dialogUser, "");
    EXPECT_EQ(o->dialogLog, "");
    EXPECT_TRUE(o->scriptArguments.empty());
}

TEST(HostOptions, Mistakes) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "no script given"},
        {{"--card-layer", "nothing", "p.js"}, "unknown card layer nothing"},
        {{"--reader"}, "--reader needs a value"},
        {{"--dialog-seconds-per-tick", "-1", "p.js"}, "--dialog-seconds-per-tick needs a number of seconds, 0 or more"},
        {{"--dialog-seconds-per-tick", "fast", "p.js"}, "--dialog-seconds-per-tick needs a number of seconds, 0 or more"},
        {{"--dialog-user"}, "--dialog-user needs a value"},
        {{"--dialog-log"}, "--dialog-log needs a value"},
        {{"--frobnicate", "p.js"}, "unknown option --frobnicate"},
    };
    for (const auto& [args, want] : cases) {
        std::string error;
        EXPECT_FALSE(ParseHostOptions(args, error));
        EXPECT_EQ(error, want);
    }
}

TEST(CardLayers, MemoryLayerTakesReadersAndRefusesAnEmptyName) {
    std::string error;
    const CardLayerKind* memory = FindCardLayer("memory");
    ASSERT_NE(memory, nullptr);
    EXPECT_NE(memory->make({{"--reader", "A"}}, error), nullptr);
    EXPECT_EQ(memory->make({{"--reader", ""}}, error), nullptr);
    EXPECT_EQ(error, "--reader needs a name");
}

}  // namespace
}  // namespace kova::host
