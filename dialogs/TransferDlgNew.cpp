#include "dialogs/TransferDlgNew.h"

#include "dialogs/KeypadDialogTemplates.h"
#include "layers/Text.h"

namespace kova {
namespace {

// The message boxes of the keypad (UTF-8 here, shown in the ANSI code page).
constexpr const char* kWrongThird = "您輸入的 轉入帳號 末三碼不正確!!";
constexpr const char* kNoDigits = "您的轉入帳號末三碼未輸入!!";
constexpr const char* kNotThree = "您輸入的轉入帳號末三碼不正確!!";
constexpr const char* kWrongAtOk = "您輸入的轉入帳號末三碼不正確!";
constexpr const char* kSumWarning = "(1024)-轉入帳號疑遭竄改，為確保交易安全，暫停您於本電腦進行轉帳交易!!";

void Say(DialogSurface& surface, const char* utf8) { surface.MessageBox(Text::FromUtf8(utf8).Ansi(), ""); }

}  // namespace

std::string CTransferDlgNew::Expected() const {
    const std::string& inAccount = RowValue[1];
    return inAccount.size() < kCheckedDigits ? inAccount : inAccount.substr(inAccount.size() - kCheckedDigits);
}

void CTransferDlgNew::OnOpen(DialogSurface& surface) {
    CTransferDlg::OnOpen(surface);
    if (PresenceHistory[0] == 1) return;  // ended with 4: no card
    for (const KeypadKey& key : TransferDlgNewTemplate().keys) surface.SetButtonBitmap(key.controlId, key.normal);
    surface.EnableItem(kEntryControl, false);
    EntryLocked = false;
    ClearEntry(surface);
}

void CTransferDlgNew::ClearEntry(DialogSurface& surface) {
    Entry.Clear();
    surface.SetItemText(kEntryControl, "");
}

void CTransferDlgNew::Digit(int digit, DialogSurface& surface) {
    if (EntryLocked) return;
    // The entry holds 11 digits; more can only come after the sum warning
    // left three digits unlocked, and they are ignored.
    if (!Entry.Add(digit)) return;
    surface.SetItemText(kEntryControl, std::string(Entry.Digits()));
    CheckThreeDigits(surface);
}

void CTransferDlgNew::CheckThreeDigits(DialogSurface& surface) {
    if (Entry.Count() != kCheckedDigits) return;
    const std::string expected = Expected();
    const std::string_view typed = Entry.Digits();
    std::uint32_t typedSum = 0;
    std::uint32_t expectedSum = 0;
    for (std::size_t i = 0; i < kCheckedDigits; ++i) {
        if (i >= expected.size() || typed[i] != expected[i]) {
            Say(surface, kWrongThird);
            ClearEntry(surface);
            return;
        }
        typedSum += static_cast<unsigned char>(typed[i]);
        expectedSum += static_cast<unsigned char>(expected[i]);
    }
    if (Entry.Sum() != typedSum || Entry.Sum() != expectedSum) {
        Say(surface, kSumWarning);  // the entry stays as it is, unlocked
        return;
    }
    EntryLocked = true;
    surface.EnableItem(kEntryControl, false);
}

void CTransferDlgNew::Ok(DialogSurface& surface) {
    if (Entry.Count() == 0) {
        Say(surface, kNoDigits);
        return;
    }
    if (Entry.Count() != kCheckedDigits) {
        Say(surface, kNotThree);
        return;
    }
    std::int32_t result = kReinsertOk;
    const std::string expected = Expected();
    const std::string_view typed = Entry.Digits();
    std::uint32_t typedSum = 0;
    std::uint32_t expectedSum = 0;
    for (std::size_t i = 0; i < kCheckedDigits; ++i) {
        if (i >= expected.size() || typed[i] != expected[i]) {
            Say(surface, kWrongAtOk);
            result = kTransferEntryRefused;
            break;
        }
        typedSum += static_cast<unsigned char>(typed[i]);
        expectedSum += static_cast<unsigned char>(expected[i]);
    }
    if (Entry.Sum() != typedSum || Entry.Sum() != expectedSum) {
        Say(surface, kSumWarning);
        result = kTransferEntryRefused;
    }
    surface.End(result);
}

void CTransferDlgNew::OnCommand(int commandId, DialogSurface& surface) {
    if (commandId >= kFirstDigitControl && commandId < kFirstDigitControl + 10) {
        Digit(commandId - kFirstDigitControl, surface);
        return;
    }
    if (commandId == kClearControl) {
        if (!EntryLocked) ClearEntry(surface);
        return;
    }
    // OK counts only once the card was seen out and back (OK enabled): a
    // view that forwards Enter whatever the button shows must not pass.
    if (commandId == kCommandOk) {
        if (HistoryIndex == 2) Ok(surface);
        return;
    }
    CTransferDlg::OnCommand(commandId, surface);
}

std::optional<StaticColours> CTransferDlgNew::ColoursOf(int controlId) const {
    return TransferDlgNewColours(controlId);
}

std::vector<DialogKey> CTransferDlgNew::Keys() const {
    std::vector<DialogKey> keys = DefaultDialogKeys();
    for (const DialogKey& k : DigitKeys(kFirstDigitControl)) keys.push_back(k);
    keys.push_back({'c', kClearControl, "clear"});
    return keys;
}

}  // namespace kova
