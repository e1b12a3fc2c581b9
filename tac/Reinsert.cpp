// The re-insert procedure: every pass ejects the card, shows the dialog,
// ejects again, takes a new PC/SC context and reconnects; only OK with a
// working connection goes on to the PIN, the card check and the TAC command.
#include "tac/Reinsert.h"

#include "engine/CardEngine.h"
#include "engine/ResultCodes.h"
#include "pcsc/Transmit.h"

namespace kova {
namespace {

constexpr std::uint32_t kReconnectPauseMs = 1000;
// A dialog that finds no card closes at once, before the user could cancel
// or its countdown run out: after this many such passes in a row (each one
// message box the user acknowledged without putting the card in) the card
// counts as removed, so that a lost card or an unplugged reader cannot keep
// the page in the procedure for ever.
constexpr int kPassesWithoutCard = 3;
constexpr const char* kCardPulledText = "卡已被拔出..請確認再試!";
constexpr const char* kMessageCaption = "訊息";

std::string AnsiOf(const char* utf8) { return Text::FromUtf8(utf8).Ansi(); }

// ConnectCard, and once more after a pause when it failed.
std::int32_t Reconnect(CardEngine& engine) {
    const std::int32_t first = engine.ConnectCard();
    if (first == 0) return 0;
    engine.Card().Sleep(kReconnectPauseMs);
    return engine.ConnectCard();
}

// The same card back, its PIN verified: the TAC command.
std::int32_t SendOnTheSameCard(CardEngine& engine, const PinText& pin, const ApduText& tacCommand) {
    if (std::int32_t r = engine.VerifyPIN(pin)) return r;
    const Text cardNo = engine.Process().CardNo;
    if (std::int32_t r = engine.ReadBasicData()) return r;
    if (!(engine.Process().CardNo == cardNo)) return engine.MapResult(code::kCardChanged);
    return engine.MapResult(card::Send(engine, tacCommand));
}

}  // namespace

std::int32_t RunReinsertProcedure(CardEngine& engine, const PinText& pin, ReinsertDialog& dialog,
                                  const ApduText& tacCommand) {
    // The dialog keeps this context for every pass; the passes replace
    // SCardContext but never release the one the dialog watches with.
    dialog.Context = engine.Process().SCardContext;
    dialog.ReaderName = engine.Process().ReaderName.Ansi();
    int passesWithoutCard = 0;
    for (;;) {
        engine.DisconnectCard();  // eject; the result does not matter
        const std::int32_t shown = engine.Dialogs().RunModal(dialog);
        engine.DisconnectCard();
        engine.ConnectDriver();  // a new context into SCardContext; the result does not matter
        const std::int32_t connected = Reconnect(engine);

        if (shown == kReinsertOk && connected == 0) return SendOnTheSameCard(engine, pin, tacCommand);
        switch (shown) {
            case kReinsertCancel: return engine.MapResult(code::kUserCancel);
            case kReinsertTimeLimit: return engine.MapResult(code::kConfirmTimeout);
            case kReinsertNoCard:
                engine.Dialogs().MessageBox(AnsiOf(kCardPulledText), AnsiOf(kMessageCaption));
                if (++passesWithoutCard == kPassesWithoutCard) return engine.MapResult(code::kCardChanged);
                continue;
            default: break;
        }
        passesWithoutCard = 0;
        // A view that could not show the dialog at all answers a negative
        // value: showing it again would never end.
        if (shown < 0) return engine.MapResult(shown);
    }
}

}  // namespace kova
