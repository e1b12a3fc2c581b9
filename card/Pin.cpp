// VerifyPIN and ChangePIN. On a plain reader the engine sends the PIN block
// itself; on a second-generation reader the PIN dialog sends the reader's
// keypad command (type 2) or the script's PIN block (type 3) through the
// reader. Every copy of a PIN is wiped once sent (the exchange wipes the
// command bytes).
#include "card/RequireOk.h"
#include "card/wire/CardCommands.h"
#include "pcsc/Transmit.h"
#include "card/wire/PinBlock.h"
#include "card/wire/Exchange.h"
#include "dialogs/ReaderInstructionTexts.h"
#include "dialogs/TwoReaderShow.h"
#include "engine/CardEngine.h"
#include "engine/ResultCodes.h"

namespace kova {
namespace {

// Before Windows 2000 the session was rebuilt before every verification.
constexpr std::uint32_t kFirstOsWithoutReopen = 5;

std::string AnsiOf(const char* utf8) { return Text::FromUtf8(utf8).Ansi(); }

bool TooLong(const PinText& pin) { return PinAnsiLength(pin.Wide()) > kMaxPinCharacters; }

// VERIFY on a plain reader: only the card's 90 00 verifies the PIN; a 66 02
// status is a refusal, reported with its own code as the second-generation
// reader's dialog reports it.
std::int32_t SendVerify(CardEngine& engine, const PinBlock& block) {
    return card::SendRequiringOk(engine, card::Verify(block));
}

// Disconnect with eject, release the context, establish a new one and
// connect again; the outcome of the verification that follows decides.
void ReopenSession(CardEngine& engine) {
    ProcessState& process = engine.Process();
    engine.Card().Disconnect(process.CardHandle, scard::kEjectCard);
    engine.Card().ReleaseContext(process.SCardContext);
    engine.Card().EstablishContext(scard::kScopeUser, process.SCardContext);
    engine.ConnectCard();
}

CTwoReaderShow PinDialog(CardEngine& engine, const char* title, const char* text) {
    CTwoReaderShow dialog(engine.Card());
    dialog.Title = AnsiOf(title);
    dialog.Text = AnsiOf(text);
    dialog.ReaderType = engine.ReaderType;
    dialog.CardHandle = engine.Process().CardHandle;
    return dialog;
}

// Cancel is 5036; the reader's status word or a PC/SC code goes through the
// mapping.
std::int32_t RunPinDialog(CardEngine& engine, CTwoReaderShow& dialog) {
    return engine.MapDialogResult(DialogClass::CTwoReaderShow, engine.Dialogs().RunModal(dialog));
}

}  // namespace

std::int32_t CardEngine::VerifyPIN(const PinText& pin) {
    if (TooLong(pin)) return MapResult(code::kParaInputError);
    if (card_.OsMajorVersion() < kFirstOsWithoutReopen) ReopenSession(*this);

    std::int32_t result;
    if (ReaderType == 2) {
        CTwoReaderShow dialog = PinDialog(*this, reader_text::kVerifyTitle, reader_text::kKeypadPin);
        dialog.Command = card::KeypadVerify(process_.ReaderName.Ansi());
        result = RunPinDialog(*this, dialog);
    } else if (ReaderType == 3) {
        CTwoReaderShow dialog = PinDialog(*this, reader_text::kVerifyTitle, reader_text::kConfirmOnReader);
        dialog.PIN = PinCharacters(pin.Wide());
        result = RunPinDialog(*this, dialog);
    } else {
        const PinBlock block{PinCharacters(pin.Wide())};
        result = SendVerify(*this, block);
    }
    if (result == 0) process_.PinVerified = true;
    return result;
}

std::int32_t CardEngine::ChangePIN(const PinText& oldPin, const PinText& newPin) {
    if (TooLong(oldPin) || TooLong(newPin)) return MapResult(code::kParaInputError);
    if (std::int32_t r = card::Send(*this, card::SelectFile(card::kPinFile))) return MapResult(r);

    if (ReaderType != 2 && ReaderType != 3) {
        // The new PIN is written only after the old one was accepted.
        if (std::int32_t r = VerifyPIN(oldPin)) return r;
        const PinBlock block{PinCharacters(newPin.Wide())};
        return MapResult(card::Send(*this, card::WritePin(block)));
    }

    CTwoReaderShow dialog = PinDialog(*this, reader_text::kChangeTitle, reader_text::kKeypadPin);
    if (ReaderType == 2) {
        dialog.Command = card::KeypadChange();  // the reader collects both PINs
    } else {
        dialog.PIN = PinCharacters(oldPin.Wide());
        dialog.NewPIN = PinCharacters(newPin.Wide());
        dialog.ChangeFlag = 1;
    }
    const std::int32_t result = RunPinDialog(*this, dialog);
    if (result == 0) process_.PinVerified = true;
    return result;
}

}  // namespace kova
