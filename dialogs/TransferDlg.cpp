#include "dialogs/TransferDlg.h"

#include <string>
#include <vector>

#include "dialogs/TransferDlgTemplate.h"

namespace kova {
namespace {

constexpr std::uint32_t kNoTimeLimit = 0xFFFFFFFFu;  // INFINITE

}  // namespace

void CTransferDlg::ShowTexts(DialogSurface& surface) {
    surface.SetTitle(Title);
    for (int i = 0; i < 4; ++i) surface.SetItemText(kFirstLabelControl + i, RowLabel[static_cast<std::size_t>(i)]);
    for (int i = 0; i < 2; ++i) surface.SetItemText(kFirstExtraControl + i, ExtraText[static_cast<std::size_t>(i)]);
    for (int i = 0; i < 4; ++i) surface.SetItemText(kFirstValueControl + i, RowValue[static_cast<std::size_t>(i)]);
}

std::int32_t CTransferDlg::QueryReader() {
    State.reader = ReaderName;
    State.currentState = scard::kStateUnaware;
    std::vector<ReaderState> states{State};
    const std::int32_t result = card_.GetStatusChange(Context, kNoTimeLimit, states);
    // A query that failed leaves the record as it was (the layer writes
    // nothing then).
    State = states.front();
    return result;
}

bool CTransferDlg::CardAbsent() const { return (State.eventState & scard::kStatePresent) == 0; }

void CTransferDlg::OnOpen(DialogSurface& surface) {
    SecondsLeft = timeLimit_;
    HistoryIndex = 0;
    PresenceHistory.fill(kNotObserved);
    ShowTexts(surface);
    surface.EnableItem(kOkButton, false);

    // A reader that did not answer (a context released meanwhile, a reader
    // gone) is not taken for an empty one: the dialog counts down and the
    // user may cancel, instead of the procedure opening it again and again.
    if (QueryReader() != scard::kSuccess) State.eventState = scard::kStatePresent;
    State.currentState = State.eventState;
    PresenceHistory[0] = CardAbsent() ? 1 : 0;
    if (PresenceHistory[0] == 1) {
        surface.End(kReinsertNoCard);
        return;
    }
    surface.StartTimer(kTimer, kTimerPeriodMs);
}

void CTransferDlg::OnTimer(int, DialogSurface& surface) {
    if (--SecondsLeft == 0) surface.End(kReinsertTimeLimit);  // the tick goes on
    const std::string secondsText = std::to_string(SecondsLeft);

    QueryReader();  // a failed query leaves the last event state in force
    const std::int32_t absent = CardAbsent() ? 1 : 0;
    const auto index = static_cast<std::size_t>(HistoryIndex);
    // Only two changes are recorded (out, then back); after them the history
    // is full and a change is an ordinary tick.
    if (absent != PresenceHistory[index] && index + 1 < PresenceHistory.size()) {
        ++HistoryIndex;
        PresenceHistory[index + 1] = absent;
        if (OkEnabled()) {
            surface.EnableItem(kOkButton, true);
            surface.SetFocus(kOkButton);
        }
        return;
    }
    surface.SetItemText(kSecondsControl, secondsText);
}

// OK counts only while the button is enabled: a view that forwards Enter
// whatever the button's state must not pass the card check.
void CTransferDlg::OnCommand(int commandId, DialogSurface& surface) {
    if (commandId == kCommandOk && OkEnabled()) surface.End(kReinsertOk);
    if (commandId == kCommandCancel) surface.End(kReinsertCancel);
}

std::optional<StaticColours> CTransferDlg::ColoursOf(int controlId) const { return TransferDlgColours(controlId); }

}  // namespace kova
