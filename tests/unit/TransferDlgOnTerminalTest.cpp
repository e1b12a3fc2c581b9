// CTransferDlg in kova-host's terminal view: what a person at the terminal
// reads while the card goes out and comes back (the reader here pulls it at
// the first tick's status query and puts it back at the second's).
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "dialogs/TransferDlg.h"
#include "layers/Text.h"
#include "platform/linux/IconvCodec.h"
#include "platform/linux/TerminalDialogLayer.h"
#include "platform/memory/InMemoryCardLayer.h"
#include "tools/fisc-card/FiscCard.h"

namespace kova {
namespace {

constexpr const char* kReader = "Plain Reader 00 00";

// The in-memory reader, with the card pulled before the second status query
// and put back before the third.
class HandAtTheReader final : public CardLayer {
public:
    HandAtTheReader() {
        card_ = fisc::FiscCard::FromFile(KOVA_FISC_CARDS_DIR "/normal.card");
        inner.AddReader(kReader);
        inner.Insert(kReader, card_);
    }
    std::int32_t EstablishContext(std::uint32_t s, ScardContext& c) override { return inner.EstablishContext(s, c); }
    std::int32_t ReleaseContext(ScardContext c) override { return inner.ReleaseContext(c); }
    std::int32_t ListReaders(ScardContext c, char* b, std::uint32_t& l) override { return inner.ListReaders(c, b, l); }
    std::int32_t Connect(ScardContext c, const std::string& r, std::uint32_t s, std::uint32_t p, ScardHandle& h,
                         std::uint32_t& a) override {
        return inner.Connect(c, r, s, p, h, a);
    }
    std::int32_t Disconnect(ScardHandle h, std::uint32_t d) override { return inner.Disconnect(h, d); }
    std::int32_t Transmit(ScardHandle h, const SendHeader& hd, const std::uint8_t* s, std::uint32_t sl,
                          std::uint8_t* r, std::uint32_t& rl) override {
        return inner.Transmit(h, hd, s, sl, r, rl);
    }
    std::int32_t GetStatusChange(ScardContext c, std::uint32_t t, std::vector<ReaderState>& st) override {
        ++queries_;
        if (queries_ == 2) inner.Pull(kReader);
        if (queries_ == 3) inner.Insert(kReader, card_);
        return inner.GetStatusChange(c, t, st);
    }
    std::optional<SharedSessionBlock> ReadSharedSessionBlock() override { return std::nullopt; }
    void Sleep(std::uint32_t ms) override { inner.Sleep(ms); }
    std::uint32_t OsMajorVersion() override { return 10; }

    InMemoryCardLayer inner;

private:
    std::shared_ptr<fisc::FiscCard> card_;
    int queries_ = 0;
};

TEST(TransferDlgOnTerminal, ShowsTheRowsOkDisabledTheCountdownAndOkEnabled) {
    InstallPlatformCodec();
    HandAtTheReader reader;
    CTransferDlg dialog(reader);
    reader.EstablishContext(scard::kScopeUser, dialog.Context);
    dialog.ReaderName = kReader;
    dialog.Title = Text::FromUtf8("繳稅確認").Ansi();
    dialog.RowLabel = {Text::FromUtf8("轉出帳號").Ansi(), "", "", ""};
    dialog.RowValue = {"005/0050123456789012", "", "", ""};

    std::ostringstream out;
    TerminalDialogLayer layer(out, -1, 0.0);  // no terminal: nobody presses OK
    EXPECT_EQ(layer.RunModal(dialog), kReinsertTimeLimit);

    std::string expected =
        "dialog CTransferDlg (904) opens\n"
        "  title: 繳稅確認\n"
        "  [1] disabled\n"
        "  [201] 轉出帳號\n  [202] \n  [203] \n  [204] \n"
        "  [205] 005/0050123456789012\n  [206] \n  [207] \n  [208] \n  [209] \n  [210] \n"
        "  keys: Enter=OK Esc=Cancel\n"
        "  [1] enabled\n";  // ticks 1 and 2 saw the card out and back
    for (int s = 42; s >= 0; --s) expected += "  [213] " + std::to_string(s) + "\n";
    expected += "dialog CTransferDlg closes: result 3\n";
    EXPECT_EQ(out.str(), expected);
    SetAnsiCodec(nullptr);
}

}  // namespace
}  // namespace kova
