// pcsc-lite with no daemon to talk to: the engine reports the missing
// service as the bank's pages know it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/CardEngine.h"
#include "engine/ResultCodes.h"
#include "platform/linux/LinuxKernelServices.h"
#include "platform/memory/ScriptedDialogLayer.h"
#include "platform/pcsc/PcscCardLayer.h"

namespace kova {
namespace {

TEST(NoPcscd, ConnectDriverAndTheListingReport5001) {
    // pcsc-lite reads where its daemon listens at its first call; this test
    // runs in a process of its own under ctest.
    setenv("PCSCLITE_CSOCK_NAME", "/nonexistent/kova-no-pcscd.comm", 1);
    LinuxKernelServices kernel("/kova-test-no-FileMap");
    PcscCardLayer card(kernel);
    ScriptedDialogLayer dialogs;
    ProcessState process;
    CardEngine engine(card, dialogs, process);
    EXPECT_EQ(engine.ConnectDriver(), code::kNoDriver);
    EXPECT_EQ(engine.GetErrorInfo().Utf8(), "no pc/sc reader driver installed. (5001)");
    EXPECT_EQ(engine.ListReadersName(), code::kNoDriver);
    EXPECT_EQ(engine.ReaderCount, 0);
}

}  // namespace
}  // namespace kova
