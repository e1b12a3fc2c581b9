// A fuzz program: bytes read as a sequence of steps against one fresh engine
// on the in-memory reader with the FISC card model. A step calls a member
// of the member table (picked by DISPID and kind, so members added to the
// table are reached without a change here) with made-up arguments, or makes
// the card, the reader, the reader's own user or the dialogs' user
// misbehave. After the steps that matter the program checks what must hold
// whatever the page, the card or the reader did; a broken rule is reported
// as text. Plain C++: the libFuzzer entry point and the unit test that
// replays the regression files both run it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kova::fuzz {

// The kinds of step; the byte that opens a step is taken modulo kStepKinds.
enum class Step : std::uint8_t {
    Call,          // dispid, kind, then one argument per parameter
    AnswerRaw,     // command match, answer
    AnswerStatus,  // command match, status word
    Pull,          // reader
    Insert,        // reader, card
    Swap,          // reader, card
    FailNext,      // PC/SC function, code
    BeforeCall,    // PC/SC function, n, what happens then
    ReaderUser,    // reader, action, PIN, new PIN, time taken
    DialogUser,    // count, then the user's steps at the next dialogs
    SharedBlock,   // the published session block: pattern, bytes
    OsVersion,     // major version
    SteerLine,     // one of the card model's steering lines
    AddReaders,    // count, name: more readers in the listing (any bytes, many); 0: one unplugged
    kCount,
};
inline constexpr std::uint8_t kStepKinds = static_cast<std::uint8_t>(Step::kCount);

// What the dialogs' user does; the byte is taken modulo kUserActs.
enum class UserAct : std::uint8_t {
    Seconds,  // n seconds pass (the running timers fire)
    Timer,    // a timer message for id n
    Click,    // a click on command n
    Key,      // the n-th of the keys the dialog offers
    PullCard, // the card leaves reader n
    PutBack,  // the card goes back into reader n
    kCount,
};
inline constexpr std::uint8_t kUserActs = static_cast<std::uint8_t>(UserAct::kCount);

// How a text argument is made; the byte is taken modulo kTextForms.
enum class TextForm : std::uint8_t {
    Null,
    Empty,
    Ascii,      // length, bytes
    Wide,       // length, UTF-16 units (unpaired surrogates, NUL, anything)
    Huge,       // unit, count: up to 4 095 copies of one unit (past every buffer)
    Known,      // one of the known values (KnownTexts)
    KnownNul,   // a known value with a NUL inside at a position
    Cjk,        // length, CJK ideographs
    Number,     // a signed 32-bit number in decimal
    KnownLone,  // a known value with an unpaired surrogate at its end
    kCount,
};
inline constexpr std::uint8_t kTextForms = static_cast<std::uint8_t>(TextForm::kCount);

// How an answer to a command is made; the byte is taken modulo kAnswerForms.
enum class AnswerForm : std::uint8_t {
    Bytes,      // length (0-300), bytes
    Status,     // a status word alone
    MoreData,   // 61 xx
    WrongLe,    // 6C xx
    Activated,  // 66 02
    DataOk,     // length, bytes, then 90 00
    kCount,
};
inline constexpr std::uint8_t kAnswerForms = static_cast<std::uint8_t>(AnswerForm::kCount);

// Texts a page typically sets, for the Known forms: valid inputs, reader
// names, the bank's nono text and a token made with it, PINs.
const std::vector<std::string>& KnownTexts();
// The readers of the program's in-memory layer, in listing order; the
// card files of the sample cards.
const std::vector<std::string>& ReaderNames();
const std::vector<std::string>& CardFiles();
// The PC/SC functions of the card layer as its record names them.
const std::vector<std::string>& PcscFunctions();

// The limits that keep one run short.
inline constexpr std::size_t kMaxSteps = 200;
inline constexpr std::size_t kMaxCalls = 60;
inline constexpr std::size_t kMaxDialogRuns = 16;
inline constexpr int kMaxDialogSeconds = 200;

struct Outcome {
    std::vector<std::string> broken;  // every rule that did not hold, with what was seen
    std::size_t calls = 0;            // member calls made
};

// Runs the program on a fresh engine, card layer, cards and dialogs.
Outcome Run(std::span<const std::uint8_t> program);

}  // namespace kova::fuzz
