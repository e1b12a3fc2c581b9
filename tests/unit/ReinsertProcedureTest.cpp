// The re-insert procedure's PC/SC calls, one by one, on the in-memory reader:
// eject, the dialog's card watch on the first context, eject again, a new
// context, the connection with its one retry after 1000 ms.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "card/wire/CardCommands.h"
#include "dialogs/TransferDlg.h"
#include "engine/CardEngine.h"
#include "engine/ResultCodes.h"
#include "platform/memory/InMemoryCardLayer.h"
#include "platform/memory/ScriptedDialogLayer.h"
#include "tac/Reinsert.h"
#include "tools/fisc-card/FiscCard.h"

namespace kova {
namespace {

constexpr const char* kReader = "Plain Reader 00 00";

class ReinsertProcedureTest : public ::testing::Test {
protected:
    ReinsertProcedureTest() {
        card = fisc::FiscCard::FromFile(KOVA_FISC_CARDS_DIR "/normal.card");
        layer.AddReader(kReader);
        layer.Insert(kReader, card);
        engine.emplace(layer, dialogs, process);
        engine->ReaderType = 1;
        engine->ConnectDriver();
        engine->PutReaderName(Text::Ascii(kReader));
        engine->ConnectCard();
        engine->ReadBasicData();
        first = process.SCardContext;
        layer.ClearCalls();
    }

    // The calls since the procedure began, the dialog's status queries
    // counted together.
    std::vector<std::string> Calls() const {
        std::vector<std::string> out;
        int queries = 0;
        const auto flush = [&] {
            if (queries) out.push_back(std::to_string(queries) + " status queries on the first context");
            queries = 0;
        };
        for (const auto& c : layer.Calls()) {
            if (c.function == "SCardGetStatusChangeA") {
                if (c.handle == first && c.arg1 == 0xFFFFFFFFu) ++queries;
                else out.push_back("status query on another context or with a time limit");
                continue;
            }
            flush();
            std::string line = c.function;
            if (c.function == "SCardDisconnect" || c.function == "Sleep") line.append(" ").append(std::to_string(c.arg1));
            if (c.function == "SCardConnectA")
                line += std::string(c.handle == first ? " first" : " new") + " context, share " + std::to_string(c.arg1);
            out.push_back(line);
        }
        flush();
        return out;
    }

    InMemoryCardLayer layer;
    std::shared_ptr<fisc::FiscCard> card;
    ScriptedDialogLayer dialogs;
    ProcessState process;
    std::optional<CardEngine> engine;
    CTransferDlg dialog{layer};
    ScardContext first = 0;
    const ApduText tac = card::TacCommand(2, "4142");
};

TEST_F(ReinsertProcedureTest, CancelEjectsShowsReconnectsOnANewContext) {
    dialogs.PlanNext({UserStep::Press(kCommandCancel)});
    EXPECT_EQ(RunReinsertProcedure(*engine, Text::Ascii("1234"), dialog, tac), code::kUserCancel);
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "SCardDisconnect 3",
                           "1 status queries on the first context",
                           "SCardDisconnect 3",
                           "SCardEstablishContext",
                           "SCardConnectA new context, share 2",
                           "SCardDisconnect 2", "Sleep 200", "SCardDisconnect 2", "Sleep 200",
                           "SCardConnectA new context, share 1",
                           "SCardTransmit",  // SELECT of the FISC application
                       }));
    EXPECT_NE(process.SCardContext, first);
    EXPECT_EQ(dialog.Context, first);
}

TEST_F(ReinsertProcedureTest, AFailedConnectionIsTriedOnceMoreAfterASecond) {
    dialogs.PlanNext({UserStep::Act([this] { layer.Pull(kReader); })});
    EXPECT_EQ(RunReinsertProcedure(*engine, Text::Ascii("1234"), dialog, tac), code::kConfirmTimeout);
    const std::vector<std::string> connect = {
        "SCardConnectA new context, share 2", "SCardDisconnect 2", "Sleep 200", "SCardDisconnect 2", "Sleep 200",
        "SCardConnectA new context, share 1"};
    std::vector<std::string> expected = {"SCardDisconnect 3", "46 status queries on the first context",
                                         "SCardDisconnect 3", "SCardEstablishContext"};
    expected.insert(expected.end(), connect.begin(), connect.end());
    expected.push_back("Sleep 1000");
    expected.insert(expected.end(), connect.begin(), connect.end());
    EXPECT_EQ(Calls(), expected);
}

TEST_F(ReinsertProcedureTest, EveryPassTakesANewContextAndTheDialogKeepsTheFirst) {
    // Card out at opening twice (each a message box), then Cancel.
    layer.Pull(kReader);
    dialogs.PlanNext({});
    dialogs.PlanNext({UserStep::Press(kCommandCancel)});
    dialogs.PlanNext({UserStep::Press(kCommandCancel)});
    int boxes = 0;
    // The second opening still finds no card; the card is back for the third.
    struct InsertOnSecondBox final : DialogLayer {
        ScriptedDialogLayer& inner;
        std::function<void()> second;
        int* count;
        InsertOnSecondBox(ScriptedDialogLayer& i, std::function<void()> s, int* c) : inner(i), second(std::move(s)), count(c) {}
        std::int32_t RunModal(DialogLogic& d) override { return inner.RunModal(d); }
        void MessageBox(const std::string& t, const std::string& c) override {
            inner.MessageBox(t, c);
            if (++*count == 2) second();
        }
    } user(dialogs, [this] { layer.Insert(kReader, card); }, &boxes);
    CardEngine withUser(layer, user, process);
    withUser.ReaderType = 1;
    EXPECT_EQ(RunReinsertProcedure(withUser, Text::Ascii("1234"), dialog, tac), code::kUserCancel);
    EXPECT_EQ(boxes, 2);
    EXPECT_EQ(dialogs.OwnerlessMessageBoxes().size(), 2u);
    EXPECT_EQ(layer.CallsOf("SCardEstablishContext").size(), 3u);
    for (const auto& q : layer.CallsOf("SCardGetStatusChangeA")) EXPECT_EQ(q.handle, first);
    EXPECT_EQ(dialog.Context, first);
}

}  // namespace
}  // namespace kova
