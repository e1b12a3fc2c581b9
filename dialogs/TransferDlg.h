// CTransferDlg (template 904): the re-insert confirmation of a payment on a
// plain reader. It shows up to four labelled rows, counts down from 45 and
// watches the reader through the card layer's GetStatusChange; OK is enabled
// only after the card was seen out and back. Ends with 1 (OK), 2 (Cancel),
// 3 (time limit) or 4 (no card when it opened).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "layers/CardLayer.h"
#include "layers/DialogLayer.h"

namespace kova {

inline constexpr std::int32_t kReinsertOk = 1;
inline constexpr std::int32_t kReinsertCancel = 2;
inline constexpr std::int32_t kReinsertTimeLimit = 3;
inline constexpr std::int32_t kReinsertNoCard = 4;

// What every re-insert confirmation dialog (CTransferDlg, CTransferDlgNew and
// the application's re-insert pair) takes from the transaction. Texts are
// 8-bit in the ANSI code page.
class ReinsertDialog : public DialogLogic {
public:
    std::array<std::string, 4> RowValue;
    std::string Title;
    std::array<std::string, 4> RowLabel;
    std::string ReaderName;  // set by the re-insert procedure
    std::array<std::string, 2> ExtraText;
    ScardContext Context = 0;  // set by the re-insert procedure, once
};

// The card watch of the re-insert dialogs: a countdown of one tick a second
// and the card's presence as the reader showed it at each tick. The first
// entry is what the opening saw; a change against the last recorded entry is
// recorded in the next; once the third entry holds the card back, further
// changes are not recorded and OK stays enabled.
class CTransferDlg : public ReinsertDialog {
public:
    static constexpr int kTimer = 1;
    static constexpr std::uint32_t kTimerPeriodMs = 1000;
    static constexpr std::int32_t kTimeLimitSeconds = 45;
    static constexpr std::int32_t kNotObserved = 9;
    static constexpr int kOkButton = kCommandOk;
    static constexpr int kFirstLabelControl = 201;  // 201 to 204
    static constexpr int kFirstValueControl = 205;  // 205 to 208
    static constexpr int kFirstExtraControl = 209;  // 209, 210
    static constexpr int kSecondsControl = 213;

    explicit CTransferDlg(CardLayer& card) : CTransferDlg(card, kTimeLimitSeconds) {}

    DialogClass Class() const override { return DialogClass::CTransferDlg; }
    int TemplateId() const override { return 904; }
    void OnOpen(DialogSurface& surface) override;
    void OnTimer(int timerId, DialogSurface& surface) override;
    void OnCommand(int commandId, DialogSurface& surface) override;
    std::optional<StaticColours> ColoursOf(int controlId) const override;

    std::int32_t SecondsLeft = kTimeLimitSeconds;
    // 1 = no card, 0 = card present, kNotObserved = not yet observed.
    std::array<std::int32_t, 3> PresenceHistory{kNotObserved, kNotObserved, kNotObserved};
    std::int32_t HistoryIndex = 0;
    // The reader-state record of the status query; its event state stays
    // as the last query that answered left it.
    ReaderState State;

protected:
    // The dialogs that behave alike with another time limit.
    CTransferDlg(CardLayer& card, std::int32_t timeLimitSeconds) : card_(card), timeLimit_(timeLimitSeconds) {}

    // The rows, title and extra texts into their controls.
    virtual void ShowTexts(DialogSurface& surface);

    CardLayer& card_;

private:
    // GetStatusChange for the one reader, current state unaware, no time
    // limit (it answers at once). Returns the query's result.
    std::int32_t QueryReader();
    bool CardAbsent() const;
    bool OkEnabled() const { return HistoryIndex == 2; }

    std::int32_t timeLimit_;
};

}  // namespace kova
