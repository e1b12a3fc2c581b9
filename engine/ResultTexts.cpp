// The result texts of the system, byte for byte as the bank's pages see them.
#include "engine/ResultTexts.h"

#include "layers/CardLayer.h"

namespace kova {

// The steps of MapResult, by the value of the raw outcome.
const std::vector<ResultRange>& ResultRanges() {
    constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();
    static const std::vector<ResultRange> ranges = {
        {kLowest, -1, &PcscRows()},
        {0, 0, &SuccessRows()},
        {1, 5003, &LowRawRows()},
        {5004, 5058, &OwnCodeRows()},
        {5059, 6001, nullptr},
        {6002, 6002, &OwnCodeRows()},
        {6003, kHighest, &StatusWordRows()},
    };
    return ranges;
}

const std::vector<ResultRow>& SuccessRows() {
    static const std::vector<ResultRow> rows = {
        {0, 0, "Command successful.", TextForm::Hex},
    };
    return rows;
}

// Raw values below the program's own codes: Win32's invalid handle (6) and
// a cancelled request (23).
const std::vector<ResultRow>& LowRawRows() {
    static const std::vector<ResultRow> rows = {
        {scard::kInvalidHandleWin32, code::kCardNotConnect, "Card is not connect", TextForm::Hex},
        {code::kRawCancelled, code::kUserCancel, "User Cancel to do Txn Tac.", TextForm::Dec},
    };
    return rows;
}

// The program's own codes; the code is returned unchanged.
const std::vector<ResultRow>& OwnCodeRows() {
    static const std::vector<ResultRow> rows = {
        {5021, kSameCode, "Card is not connect", TextForm::Hex},
        {5031, kSameCode, "PIN Error.", TextForm::Dec},
        {5032, kSameCode, "FISC Card Locked (over error try 3 times).", TextForm::Dec},
        {5033, kSameCode, "PIN is not verifyed.", TextForm::Dec},
        {5034, kSameCode, "Web Server is not Bank's (check 'ATM').", TextForm::Dec},
        {5035, kSameCode, "Card is Changed or Remove.", TextForm::Dec},
        {5036, kSameCode, "User Cancel to do Txn Tac.", TextForm::Dec},
        {5037, kSameCode, "User confirm time out (2nd gen reader input pin).", TextForm::Dec},
        {5038, kSameCode, "No this AccountNo.", TextForm::Dec},
        {5041, kSameCode, "ReaderName is not valid.", TextForm::Dec},
        {5042, kSameCode, "ReaderType is not valid.", TextForm::Dec},
        {5043, kSameCode, " SessionKey is not valid.", TextForm::Dec},
        {5044, kSameCode, " FdId is not valid.", TextForm::Dec},
        {5045, kSameCode, " FdChkCode is not valid.", TextForm::Dec},
        {5046, kSameCode, " AccountNo is not valid.", TextForm::Dec},
        {5047, kSameCode, " PCode is not valid.", TextForm::Dec},
        {5048, kSameCode, " AgentBankNo is not valid.", TextForm::Dec},
        {5049, kSameCode, " InBankNo is not valid.", TextForm::Dec},
        {5050, kSameCode, " InAccountNo is not valid.", TextForm::Dec},
        {5051, kSameCode, " Amount is not valid.", TextForm::Dec},
        {5052, kSameCode, " ServerDateTime is not valid.", TextForm::Dec},
        {5053, kSameCode, " FeeType  is not valid.", TextForm::Dec},
        {5054, kSameCode, " FeeName is not valid.", TextForm::Dec},
        {5055, kSameCode, " Kind is not valid.", TextForm::Dec},
        {5056, kSameCode, " AccountName is not valid.", TextForm::Dec},
        {5057, kSameCode, " MerchantId is not valid.", TextForm::Dec},
        {5058, kSameCode, " IdNo is not valid.", TextForm::Dec},
        {6002, kSameCode, " para input error.", TextForm::Dec},
    };
    return rows;
}

// PC/SC codes; `code` is the value returned (kSameCode: the raw value).
const std::vector<ResultRow>& PcscRows() {
    static const std::vector<ResultRow> rows = {
        {static_cast<std::int32_t>(0x80100001u), kSameCode, "An internal consistency check failed.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100002u), kSameCode, "The action was canceled by an SCardCancel request.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100003u), kSameCode, "The supplied handle was invalid.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100004u), kSameCode, "One or more of the supplied parameters could not be properly interpreted.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100005u), kSameCode, "Registry startup information is missing or invalid.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100006u), kSameCode, "Not enough memory available to complete this command.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100007u), kSameCode, "An internal consistency timer has expired.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100008u), kSameCode, "The data buffer for returned data is too small for the returned data.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100009u), 5012, "No this reader.", TextForm::Dec},
        {static_cast<std::int32_t>(0x8010000Au), kSameCode, "The user-specified time-out value has expired.", TextForm::Hex},
        {static_cast<std::int32_t>(0x8010000Bu), 5014, " Card is already connect and locked.", TextForm::Dec},
        {static_cast<std::int32_t>(0x8010000Cu), kSameCode, "The operation requires a smart card, but no smart card is currently in the device.", TextForm::Hex},
        {static_cast<std::int32_t>(0x8010000Du), kSameCode, "The specified smart card name is not recognized.", TextForm::Hex},
        {static_cast<std::int32_t>(0x8010000Eu), kSameCode, "The system could not dispose of the media in the requested manner.", TextForm::Hex},
        {static_cast<std::int32_t>(0x8010000Fu), kSameCode, "The requested protocols are incompatible with the protocol currently in use with the card.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100010u), kSameCode, "The reader or card is not ready to accept commands.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100011u), kSameCode, "One or more of the supplied parameter values could not be properly interpreted.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100012u), kSameCode, "The action was canceled by the system, presumably to log off or shut down.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100013u), kSameCode, "An internal communications error has been detected.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100014u), kSameCode, "An internal error has been detected, but the source is unknown.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100015u), kSameCode, "An ATR string obtained from the registry is not a valid ATR string.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100016u), kSameCode, "An attempt was made to end a nonexistent transaction.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100017u), kSameCode, "The specified reader is not currently available for use.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100018u), kSameCode, "The operation has been aborted to allow the server application to exit.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100019u), kSameCode, "The PCI receive buffer was too small.", TextForm::Hex},
        {static_cast<std::int32_t>(0x8010001Au), kSameCode, "The reader driver does not meet minimal requirements for support.", TextForm::Hex},
        {static_cast<std::int32_t>(0x8010001Bu), kSameCode, "The reader driver did not produce a unique reader name.", TextForm::Hex},
        {static_cast<std::int32_t>(0x8010001Cu), kSameCode, "The smart card does not meet minimal requirements for support.", TextForm::Hex},
        {static_cast<std::int32_t>(0x8010001Du), 5001, "no pc/sc reader driver installed.", TextForm::Dec},
        {static_cast<std::int32_t>(0x8010001Eu), kSameCode, "The smart card resource manager has shut down.", TextForm::Hex},
        {static_cast<std::int32_t>(0x8010001Fu), kSameCode, "An unexpected card error has occurred.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100020u), kSameCode, "No primary provider can be found for the smart card.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100021u), kSameCode, "The requested order of object creation is not supported.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100022u), kSameCode, "This smart card does not support the requested feature.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100023u), kSameCode, "The specified directory does not exist in the smart card.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100024u), kSameCode, "The specified file does not exist in the smart card.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100025u), kSameCode, "The supplied path does not represent a smart card directory.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100026u), kSameCode, "The supplied path does not represent a smart card file.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100027u), kSameCode, "Access is denied to the file.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100028u), kSameCode, "An attempt was made to write more data than would fit in the target object.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100029u), kSameCode, "An error occurred in setting the smart card file object pointer.", TextForm::Hex},
        {static_cast<std::int32_t>(0x8010002Au), kSameCode, "The supplied PIN is incorrect.", TextForm::Hex},
        {static_cast<std::int32_t>(0x8010002Bu), kSameCode, "An unrecognized error code was returned from a layered component.", TextForm::Hex},
        {static_cast<std::int32_t>(0x8010002Cu), kSameCode, "The requested certificate does not exist.", TextForm::Hex},
        {static_cast<std::int32_t>(0x8010002Du), kSameCode, "The requested certificate could not be obtained.", TextForm::Hex},
        {static_cast<std::int32_t>(0x8010002Eu), 5002, "no pc/sc reader plugged in.", TextForm::Hex},
        {static_cast<std::int32_t>(0x8010002Fu), kSameCode, "A communications error with the smart card has been detected.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100066u), kSameCode, "The smart card is not responding to a reset.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100067u), kSameCode, "Power has been removed from the smart card, so that further communication is not possible.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100068u), kSameCode, "The smart card has been reset, so any shared state information is invalid.", TextForm::Hex},
        {static_cast<std::int32_t>(0x80100069u), 5035, "Card is Changed or Remove.", TextForm::Dec},
        {static_cast<std::int32_t>(0x8010006Au), kSameCode, "Access was denied because of a security violation.", TextForm::Hex},
        {static_cast<std::int32_t>(0x8010006Bu), kSameCode, "The card cannot be accessed because the wrong PIN was presented.", TextForm::Hex},
        {static_cast<std::int32_t>(0x8010006Cu), kSameCode, "The card cannot be accessed because the maximum number of PIN entry attempts has been reached.", TextForm::Hex},
        {static_cast<std::int32_t>(0x8010006Du), kSameCode, "The end of the smart card file has been reached.", TextForm::Hex},
        {static_cast<std::int32_t>(0x8010006Eu), kSameCode, "The action was canceled by the user.", TextForm::Hex},
    };
    return rows;
}

// Card status words SW1 SW2.
const std::vector<ResultRow>& StatusWordRows() {
    static const std::vector<ResultRow> rows = {
        {0x6608, 5031, "PIN Error.", TextForm::Dec},
        {0x6610, 5033, "PIN is not verifyed.", TextForm::Dec},
        {0x6620, 5032, "FISC Card Locked (over error try 3 times).", TextForm::Dec},
        {0x69F0, 5036, "User Cancel to do Txn Tac.", TextForm::Dec},
        {0x9000, 0, "Command successful.", TextForm::Hex},
    };
    return rows;
}

// Where one operation's outcome maps by a row of its own.
const std::vector<PlaceRow>& PlaceRows() {
    static const std::vector<PlaceRow> rows = {
        // The request for a context answered Win32's invalid handle.
        {MappingPlace::ConnectDriver,
         {scard::kInvalidHandleWin32, code::kContextInvalidHandle, kOtherErrorText, TextForm::Hex}},
        // The exclusive connection found no card in the reader.
        {MappingPlace::ConnectCard,
         {scard::kRemovedCard, code::kCardNotInserted, "Fisc card is not inserted.", TextForm::Dec}},
    };
    return rows;
}

// Cancel (or closing) of the PIN dialog, of the instruction-only
// transaction dialog and of the application's reader dialogs is the user's
// cancel; CTwoReaderShowN has no rule, so its 2 maps as the raw value 2.
const std::vector<DialogResultRule>& DialogResultRules() {
    static const std::vector<DialogResultRule> rules = {
        {DialogClass::CTwoReaderShow, kCommandCancel, code::kUserCancel},
        {DialogClass::CTWOREADERSHOW1, kCommandCancel, code::kUserCancel},
        {DialogClass::CDoApplyTACDlg151, kCommandCancel, code::kUserCancel},
        {DialogClass::CDoApplyTACDlg152, kCommandCancel, code::kUserCancel},
        {DialogClass::CDoApplyTACDlg251, kCommandCancel, code::kUserCancel},
        {DialogClass::CDoApplyTACDlg252, kCommandCancel, code::kUserCancel},
    };
    return rules;
}

}  // namespace kova
