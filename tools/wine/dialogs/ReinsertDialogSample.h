// CTransferDlg (904) with sample texts over a plain reader of the in-memory
// layer holding the FISC card model, for the Wine programs; and a wrapper
// that lets a program act before and after each timer message (pull the
// card, put it back, look at the window, take a picture).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "dialogs/TransferDlg.h"
#include "platform/memory/InMemoryCardLayer.h"
#include "tools/fisc-card/FiscCard.h"

namespace kova::wine {

inline constexpr const char* kPlainReaderName = "Plain Reader 00 00";

// The reader with the card in it and a context for the dialog's card watch.
class PlainReader {
public:
    PlainReader();
    PlainReader(const PlainReader&) = delete;
    PlainReader& operator=(const PlainReader&) = delete;
    void Pull() { layer.Pull(kPlainReaderName); }
    void Insert() { layer.Insert(kPlainReaderName, card); }

    InMemoryCardLayer layer;
    std::shared_ptr<fisc::FiscCard> card;
    ScardContext context = 0;
};

// A tax payment's rows (8-bit texts), the reader and its context.
void FillReinsertSample(CTransferDlg& dialog, const PlainReader& reader);
// The texts the sample puts in, by control id (8-bit).
std::map<int, std::string> ReinsertSampleFields();
std::string ReinsertSampleTitle();

// The dialog, with actions around its timer messages: before[n] runs before
// the n-th message (1 = the first) reaches the dialog, after[n] after it.
class TickScript final : public DialogLogic {
public:
    explicit TickScript(CTransferDlg& dialog) : dialog_(dialog) {}
    DialogClass Class() const override { return dialog_.Class(); }
    int TemplateId() const override { return dialog_.TemplateId(); }
    void OnOpen(DialogSurface& s) override {
        ticks = 0;
        dialog_.OnOpen(s);
    }
    void OnTimer(int id, DialogSurface& s) override {
        ++ticks;
        if (auto it = before.find(ticks); it != before.end()) it->second();
        dialog_.OnTimer(id, s);
        if (auto it = after.find(ticks); it != after.end()) it->second();
    }
    void OnCommand(int id, DialogSurface& s) override { dialog_.OnCommand(id, s); }
    std::optional<StaticColours> ColoursOf(int id) const override { return dialog_.ColoursOf(id); }

    std::map<int, std::function<void()>> before;
    std::map<int, std::function<void()>> after;
    int ticks = 0;

private:
    CTransferDlg& dialog_;
};

}  // namespace kova::wine
