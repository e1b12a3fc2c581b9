#include "engine/ModuleEngine.h"

#include <gtest/gtest.h>

#include "platform/memory/InMemoryCardLayer.h"
#include "platform/memory/ScriptedDialogLayer.h"

namespace kova {
namespace {

// The only test that touches the process's engine: it sees the state before
// and after installation.
TEST(ModuleEngine, IsCreatedOnceOverTheProcessState) {
    EXPECT_THROW(TheEngine(), std::logic_error);

    static InMemoryCardLayer card;
    static ScriptedDialogLayer dialogs;
    InstallModuleEngine(card, dialogs);
    CardEngine& engine = TheEngine();
    EXPECT_EQ(&engine.Process(), &TheProcessState());
    EXPECT_EQ(&engine.Card(), &card);

    engine.ReaderType = 7;
    static InMemoryCardLayer otherCard;
    static ScriptedDialogLayer otherDialogs;
    InstallModuleEngine(otherCard, otherDialogs);
    EXPECT_EQ(&TheEngine(), &engine);
    EXPECT_EQ(&TheEngine().Card(), &card);
    EXPECT_EQ(TheEngine().ReaderType, 7);
}

}  // namespace
}  // namespace kova
