// The card engine: all reader, card, PIN and transaction state of the process
// and every operation behind the scriptable members. Field names follow the
// properties that expose them.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "crypto/CRijndael.h"
#include "engine/PinText.h"
#include "engine/ProcessState.h"
#include "engine/ResultCodes.h"
#include "layers/CardLayer.h"
#include "layers/DialogLayer.h"
#include "layers/Text.h"

namespace kova {

inline constexpr std::uint32_t kRecvLengthDefault = 272;
inline constexpr std::size_t kApduBufferSize = 1024;
// The longest run of commands sent back to back (ReadBasicData's twelve).
inline constexpr std::size_t kMaxRunCommands = 12;

class CardEngine {
public:
    CardEngine(CardLayer& card, DialogLayer& dialogs, ProcessState& process);
    CardEngine(const CardEngine&) = delete;
    CardEngine& operator=(const CardEngine&) = delete;

    CardLayer& Card() { return card_; }
    DialogLayer& Dialogs() { return dialogs_; }
    ProcessState& Process() { return process_; }
    // Where a run of commands keeps its answers until it is over.
    std::span<std::uint8_t> AnswerRoom() { return answerRoom_; }

    // ---- Result codes and texts (the rows are in ResultTexts.cpp) ----
    // The code for `raw`; its text replaces ErrorText.
    std::int32_t MapResult(std::int32_t raw);
    // The same, where `place`'s own rows come before the general ones.
    std::int32_t MapResultAt(MappingPlace place, std::int32_t raw);
    // A dialog's end value: its class's rule if one holds for `result` (the
    // PIN dialog's and CTWOREADERSHOW1's Cancel is 5036), then the mapping.
    std::int32_t MapDialogResult(DialogClass dialogClass, std::int32_t result);
    Text GetErrorInfo();

    // ---- Members of the control (the member table binds them) ----
    Text GetComVersion();
    void DoNothing();

    // PC/SC session, readers, connection.
    std::int32_t ConnectDriver();
    std::int32_t DisconnectDriver();
    std::int32_t ListReadersName();
    std::int32_t CheckCardInsert();
    std::int32_t ConnectCard();
    std::int32_t DisconnectCard();
    std::int32_t CheckCardChange();
    std::int32_t SetReaderType(const Text& readerType);
    void PutReaderName(const Text& name);
    void PutReaderType(std::int32_t type) { ReaderType = type; }
    void PutReaderInsert(const Text&) {}
    void AdoptSharedSession();
    // The one APDU exchange. Absent lc/data/le are null pointers.
    std::int32_t Transmit(const char* cla, const char* ins, const char* p1, const char* p2, const char* lc,
                          const char* data, const char* le);

    // Card data and PIN.
    std::int32_t ReadBasicData();
    std::int32_t ReadAuthInAcctNo();
    std::int32_t ReadTACLog();
    std::int32_t VerifyPIN(const PinText& pin);
    std::int32_t ChangePIN(const PinText& oldPin, const PinText& newPin);

    // Transactions.
    std::int32_t DoLoginTAC();
    std::int32_t DoInquiryTAC(const PinText& pin);
    std::int32_t DoTransferTAC(const PinText& pin);
    std::int32_t DoNBTransferTAC(const PinText& pin);
    std::int32_t DoPayTaxTAC(const PinText& pin);
    std::int32_t DoPayFeeTAC(const PinText& pin);
    std::int32_t DoPayMoneyTAC(const PinText& pin);
    std::int32_t DoApplyTAC(const PinText& pin);
    std::int32_t DoInput();

    // Activation.
    std::int32_t DoActiveTAC();
    std::int32_t SetCardActive();
    std::int32_t SetPinActive();
    std::int32_t SetCardData();

    // Transaction inputs.
    void PutSessionKey(const Text& v);
    void PutPCode(const Text& v);
    void PutFdId(const Text& v);
    void PutFdChkCode(const Text& v);
    void PutAccountNo(const Text& v);
    void PutAmount(const Text& v);
    void PutInBankNo(const Text& v);
    void PutServerDateTime(const Text& v);
    void PutInAccountNo(const Text& v);
    void PutAgentBankNo(const Text& v);
    void PutFeeName(const Text& v);
    void PutFeeType(const Text& v);
    void PutKind(const Text& v);
    void PutAccountName(const Text& v);
    void PutMerchantId(const Text& v);
    void PutNono(const Text& v);  // put nono and put lulu
    void PutAPIN(const Text& v);
    void PutKey(const Text& v);
    void PutID(const Text& v);
    void PutCTelNo(const Text& v);
    void PutApplyType(std::int32_t v) { ApplyType = v; }
    void PutASetData(const Text& v);
    void PutAAccountNo(std::size_t slot, const Text& v);
    void PutAAuthInAccountNo(std::size_t slot, const Text& v);
    void PutIdNo(const Text& v);

    // Cipher.
    Text EncryptTextToHex(const Text& text);

    // ---- Fields, in declaration order ----
    std::int32_t ReaderCount = 0;
    std::array<Text, 10> Reader;
    std::int32_t ReaderType = 0;
    bool ReaderInsert = false;
    std::uint32_t ActiveProtocol = 0;
    bool CardChange = false;
    Text CardRemark;
    Text IssuerBankNo;
    std::int32_t AccountCount = 0;
    std::array<Text, 8> AccountNoSlot;  // AccountNo0 ... AccountNo7
    Text MasterAccountNo;
    std::int32_t AuthInCount = 0;
    std::array<Text, 8> AuthInBankNo;
    std::array<Text, 8> AuthInAccountNo;
    Text SessionTAC;
    Text FdId;
    Text FdChkCode;
    Text AgentBankNo;
    Text AccountNo;  // the transaction's paying account
    Text InBankNo;
    Text InAccountNo;
    Text FeeType;
    Text Amount;
    Text PCode;
    Text ServerDateTime;
    Text IccSeqNo;
    std::array<Text, 10> TACLog;
    Text shSW12;
    Text TAC;
    Text FeeName;
    std::int32_t AmountValue = 0;
    Text Kind;
    Text AccountName;
    Text MerchantId;
    Text EncOutAccountNo;
    Text IdNo;
    std::uint32_t RecvLength = 0;
    std::array<std::uint8_t, kApduBufferSize> SendBuffer{};
    std::array<std::uint8_t, kApduBufferSize> RecvBuffer{};
    Text CipherKeyText;
    Text KeyTable;
    Text ChainText;
    CRijndael Cipher;
    Text RandomNo;
    Text Key;
    Text aPIN;
    Text ID;
    Text CTelNo;
    Text EncID;
    Text Value;
    Text ValueTAC;
    std::int32_t ApplyType = 0;
    Text aSetData;
    std::array<Text, 8> aAccountNo;
    std::array<Text, 8> aAuthInAccountNo;

private:
    void KeyCipherAtConstruction();

    CardLayer& card_;
    DialogLayer& dialogs_;
    ProcessState& process_;
    std::array<std::uint8_t, kMaxRunCommands * kRecvLengthDefault> answerRoom_{};
};

}  // namespace kova
