// The application's re-insert confirmations on a plain reader: CTransferDlg's
// behaviour (countdown, card watch, OK only after the card was out and back,
// its commands and colours) on their own templates, which hold fewer rows.
// CDoApplyTACDlg (template 203) shows three rows and counts down from 45;
// CDoApplyTACDlg1 (template 204) shows two rows and counts down from 90, its
// countdown static showing the template's "45" until the first tick. Rows
// the template does not have are never set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dialogs/ReaderDialogTemplates.h"
#include "dialogs/TransferDlg.h"

namespace kova {

class ApplyReinsertDlg : public CTransferDlg {
public:
    // The labelled rows the template has (201... and 205...).
    std::size_t Rows() const { return rows_; }

protected:
    ApplyReinsertDlg(CardLayer& card, std::int32_t timeLimitSeconds, std::size_t rows)
        : CTransferDlg(card, timeLimitSeconds), rows_(rows) {}

private:
    void ShowTexts(DialogSurface& surface) override;

    std::size_t rows_;
};

class CDoApplyTACDlg final : public ApplyReinsertDlg {
public:
    static constexpr int kTemplate = kTemplateDoApplyTACDlg;  // 203
    static constexpr std::int32_t kSeconds = 45;
    static constexpr std::size_t kRows = 3;

    explicit CDoApplyTACDlg(CardLayer& card) : ApplyReinsertDlg(card, kSeconds, kRows) {}
    DialogClass Class() const override { return DialogClass::CDoApplyTACDlg; }
    int TemplateId() const override { return kTemplate; }
};

class CDoApplyTACDlg1 final : public ApplyReinsertDlg {
public:
    static constexpr int kTemplate = kTemplateDoApplyTACDlg1;  // 204
    static constexpr std::int32_t kSeconds = 90;
    static constexpr std::size_t kRows = 2;

    explicit CDoApplyTACDlg1(CardLayer& card) : ApplyReinsertDlg(card, kSeconds, kRows) {}
    DialogClass Class() const override { return DialogClass::CDoApplyTACDlg1; }
    int TemplateId() const override { return kTemplate; }
};

}  // namespace kova
