// The re-insert procedure over a bench: one set of test bodies
// (ReinsertOnReaderTest.cpp), instantiated once per card layer.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "card/wire/CardCommands.h"
#include "dialogs/TransferDlg.h"
#include "engine/CardEngine.h"
#include "platform/memory/ScriptedDialogLayer.h"
#include "tac/Reinsert.h"
#include "tests/integration/Bench.h"
#include "tools/fisc-card/Apdu.h"

namespace kova::bench {

// The scripted user, who also does something while a message box waits for
// its OK (puts the card in, say).
class UserAtTheDesk final : public DialogLayer {
public:
    std::int32_t RunModal(DialogLogic& dialog) override {
        if (notShown) return *notShown;
        return scripted.RunModal(dialog);
    }
    void MessageBox(const std::string& text, const std::string& caption) override {
        scripted.MessageBox(text, caption);
        if (atMessageBox) atMessageBox();
    }

    ScriptedDialogLayer scripted;
    std::function<void()> atMessageBox;
    std::optional<std::int32_t> notShown;  // what a view that cannot show dialogs answers
};

class ReinsertOnReader : public ::testing::TestWithParam<BenchKind> {
protected:
    void SetUp() override {
        bench = &GetParam().make();
        bench->Reset();
        engine.emplace(bench->Layer(), user, process);
        engine->ReaderType = 1;
        ASSERT_EQ(engine->ConnectDriver(), 0);
        engine->PutReaderName(kova::Text::FromUtf8(bench->CardReader()));
        ASSERT_EQ(engine->ConnectCard(), 0);
        ASSERT_EQ(engine->ReadBasicData(), 0);
        firstContext = process.SCardContext;
        before = bench->Commands().size();
    }
    void TearDown() override {
        if (!bench) return;
        bench->Layer().Disconnect(process.CardHandle, scard::kLeaveCard);
        bench->Layer().ReleaseContext(process.SCardContext);
        bench->Layer().ReleaseContext(firstContext);
    }

    std::int32_t RunProcedure(const char* pin) {
        return RunReinsertProcedure(*engine, kova::Text::Ascii(pin), dialog, kTac);
    }
    void Plan(std::vector<UserStep> steps) { user.scripted.PlanNext(std::move(steps)); }
    UserStep Pull() {
        return UserStep::Act([this] { bench->Pull(); });
    }
    UserStep Insert() {
        return UserStep::Act([this] { bench->Insert(); });
    }
    static UserStep Tick() { return UserStep::Seconds(); }
    static UserStep Ok() { return UserStep::Press(kCommandOk); }
    // Out, back, OK: what the user is asked to do.
    std::vector<UserStep> OutAndBack() { return {Tick(), Pull(), Tick(), Insert(), Tick(), Ok()}; }

    // What reached the card during the procedure.
    std::vector<Bytes> CardGot() {
        const std::vector<Bytes> all = bench->Commands();
        return std::vector<Bytes>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    }
    std::vector<std::int32_t> DialogResults() const {
        std::vector<std::int32_t> out;
        for (const auto& run : user.scripted.Runs()) out.push_back(run.result);
        return out;
    }
    std::string ErrorInfo() { return engine->GetErrorInfo().Utf8(); }
    static bool IsTac(const Bytes& c) { return c.size() > 1 && c[1] == 0xE2; }

    // 28 bytes of a transaction text.
    static constexpr const char* kText = "2511005012345678901220261218";
    const ApduText kTac = card::TacCommand(0x1C, fisc::ToHex(Bytes(kText, kText + 28)));

    Bench* bench = nullptr;
    UserAtTheDesk user;
    ProcessState process;
    std::optional<CardEngine> engine;
    CTransferDlg dialog{GetParam().make().Layer()};
    ScardContext firstContext = 0;
    std::size_t before = 0;
};

}  // namespace kova::bench
