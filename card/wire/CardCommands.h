// The card's command set: every command the engine, the reader dialogs and
// activation send, built as the seven texts of the exchange. No other file
// spells out command bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "card/wire/ApduText.h"
#include "card/wire/CardFiles.h"
#include "card/wire/PinBlock.h"

namespace kova::card {

// A record number (or any one-byte value) as two hex digits: 1 -> "01",
// 10 -> "0A".
std::string ByteText(std::uint8_t value);

// SELECT by name of the FISC application: 00 A4 04 00 08 A000000172950001 00.
ApduText SelectFiscApplication();
// SELECT by file identifier: 00 A4 02 00 02 FID.
ApduText SelectFile(const CardFile& file);
// READ RECORD, record number in P1: 00 B2 nn 04, Le 00.
ApduText ReadRecord(int record);
// READ BINARY of the card number: 00 B0 00 00, Le 10.
ApduText ReadBinary();
// WRITE RECORD: 00 D2 nn 04 Lc data.
ApduText WriteRecord(int record, std::uint8_t lc, std::string_view dataHex);
// VERIFY: 00 20 00 10 08 PIN block.
ApduText Verify(const PinBlock& block);
// The PIN write, after SELECT of EF 00C2: WRITE RECORD 1 with the PIN block.
ApduText WritePin(const PinBlock& block);
// The same with a block already formed as 16 hex digits (activation).
ApduText WritePin(std::string_view blockHex);
// Account `slot` (0 ... 7) of EF 1001: WRITE RECORD slot + 3, Lc 10.
ApduText WriteAccount(int slot, std::string_view accountHex);
// In-account `slot` (0 ... 7) of EF 1002: WRITE RECORD slot + 1, Lc 18.
ApduText WriteAuthInAccount(int slot, std::string_view bankAndAccountHex);
// The TAC command: 00 E2 10 80 Lc text, Le 00.
ApduText TacCommand(std::uint8_t lc, std::string_view dataHex);
// EXTERNAL AUTHENTICATE: 00 82 00 18 08 key.
ApduText ExternalAuthenticate(std::string_view keyHex);
// The card's random number: 00 86 00 00, Le 08.
ApduText CardRandomNumber();
// RESET RETRY COUNTER of the PIN file: 00 2C 00 00 02 00C2.
ApduText ResetRetryCounter();

// Second-generation reader commands, which the reader answers itself.
// The reader named exactly "Todos eCode Connectable 0" collects the PIN on
// its keypad for VERIFY with an all-FF block; every other reader of type 2
// for the four bytes 80 20 00 10.
inline constexpr std::string_view kKeypadVerifyFullCommandReader = "Todos eCode Connectable 0";
ApduText KeypadVerify(const std::string& readerName);
// PIN entry on the reader before a TAC command: VERIFY with an all-FF block.
ApduText KeypadVerifyAllFF();
// PIN change on the reader's keypad: VERIFY with an all-F0 block.
ApduText KeypadChange();

}  // namespace kova::card
