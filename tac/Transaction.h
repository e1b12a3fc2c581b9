// A TAC transaction as a description, and the one skeleton that runs any of
// them: the PIN argument (plain reader), ReadBasicData, the transaction's
// input checks in its order (the account check among them), the server
// token, the text and the TAC command, the confirmation by reader type and
// PCode, the common tail.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "card/wire/ApduText.h"
#include "dialogs/TransferDlg.h"
#include "engine/PinText.h"
#include "layers/Text.h"
#include "tac/InputChecks.h"
#include "tac/TacCore.h"
#include "tac/TransactionText.h"

namespace kova {

class CardEngine;

// One step of a transaction's input checks: the input's length, or (onCard)
// that the input is one of the card's accounts (5038).
struct Check {
    Input input;
    bool onCard = false;
    // Runs just before this check (a default for an input never set).
    void (*before)(CardEngine& engine) = nullptr;
};
constexpr Check Length(Input input) { return {input, false}; }
constexpr Check OnCard(Input input) { return {input, true}; }

// What a dialog row shows.
enum class RowValue {
    Empty,
    OutAccount,     // bank / AccountNo
    InAccount,      // InBankNo / InAccountNo
    FeeName,
    FeeType,
    InAccountNo,
    MerchantId,
    Amount,         // AmountValue grouped by three
    GregorianDate,  // from ServerDateTime
    RepublicDate,
    ID,
    CTelNo,
};
struct Row {
    const char* label;  // UTF-8
    RowValue value;
};
using Rows = std::array<Row, 4>;

// Where a second-generation reader shows the transaction: CTWOREADERSHOW1
// (instruction only) for the listed PCode values, or always; CTwoReaderShowN
// (the rows) for the rest.
struct ReaderDialogChoice {
    bool alwaysInstructionOnly = false;
    std::span<const char* const> instructionOnlyCodes;
};

// How the plain reader confirms: the engine verifies the PIN and sends the
// command itself (the inquiry), or the re-insert procedure runs the
// transaction's own confirmation dialog.
enum class PlainConfirmation { VerifyAndSend, Reinsert };

// A reader type outside 1 to 3: refused with 5042 before any card command,
// or confirmed as on a plain reader.
enum class OtherReaderTypes { Refuse, AsPlainReader };

// Makes the confirmation dialog of the re-insert procedure, empty; the
// skeleton fills its title, rows and extra texts. Every plan has one: it
// names its maker function or takes MakeTransferDlg, and nullptr in its
// place does not compile. Should a maker answer no dialog (or be null), the
// transaction ends with 80100001 (an internal consistency check) before the
// procedure ejects the card.
class ReinsertDialogMaker {
public:
    using Make = std::unique_ptr<ReinsertDialog> (*)(CardEngine& engine);
    // Implicit: a plan names its maker function.
    constexpr ReinsertDialogMaker(Make make) : make_(make) {}
    ReinsertDialogMaker(std::nullptr_t) = delete;
    std::unique_ptr<ReinsertDialog> operator()(CardEngine& engine) const { return make_ ? make_(engine) : nullptr; }

private:
    Make make_;
};
std::unique_ptr<ReinsertDialog> MakeTransferDlg(CardEngine& engine);

// The dialogs' titles (UTF-8).
struct Titles {
    const char* plain;             // the re-insert dialog
    const char* detailed;          // CTwoReaderShowN
    const char* instructionOnly2;  // CTWOREADERSHOW1, reader type 2
    const char* instructionOnly3;  // CTWOREADERSHOW1, reader type 3
};

struct TransactionPlan;
// A transaction that picks its own dialog on a second-generation reader:
// runs it and answers the mapped code; on 0 the card's TAC answer is the
// engine's last response.
using ReaderConfirmation = std::int32_t (*)(CardEngine& engine, const TransactionPlan& plan, const PinText& pin,
                                            const ApduText& tacCommand);

struct TransactionPlan {
    std::span<const Check> checks;
    bool checksToken = true;
    std::span<const TextField> layout;
    Titles titles;
    Rows plainRows{};
    Rows detailedRows{};
    ReaderDialogChoice readerDialog;
    PlainConfirmation plainConfirmation = PlainConfirmation::Reinsert;
    ReinsertDialogMaker makeReinsertDialog = &MakeTransferDlg;
    OtherReaderTypes otherReaderTypes = OtherReaderTypes::Refuse;
    // Reader type 2 confirmed on the reader (the inquiry): InquiryDone.
    bool marksInquiryDone = false;
    TailOutputs outputs;
    // Instead of CTWOREADERSHOW1 / CTwoReaderShowN by readerDialog.
    ReaderConfirmation confirmOnReader = nullptr;
};

// The skeleton's own confirmation on a second-generation reader:
// CTWOREADERSHOW1 or CTwoReaderShowN as the plan's readerDialog says.
std::int32_t ConfirmOnSecondGenReader(CardEngine& engine, const TransactionPlan& plan, const PinText& pin,
                                      const ApduText& tacCommand);

// The re-insert procedure of tac/Reinsert.h, or a stand-in of a test.
using ReinsertProcedure = std::int32_t (*)(CardEngine& engine, const PinText& pin, ReinsertDialog& dialog,
                                           const ApduText& tacCommand);

// Runs the plan; the mapped result (ErrorInfo holds its text). The outputs
// change only on success.
std::int32_t RunTransaction(CardEngine& engine, const TransactionPlan& plan, const PinText& pin);
std::int32_t RunTransaction(CardEngine& engine, const TransactionPlan& plan, const PinText& pin,
                            ReinsertProcedure reinsert);

// The 8-bit text a row shows, from the engine's fields.
std::string RowText(const CardEngine& engine, RowValue value);

}  // namespace kova
