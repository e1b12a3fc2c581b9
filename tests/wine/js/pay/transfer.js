// A transfer on the plain reader under Windows' script host, through the
// transfer confirmation with its keypad (104) the module shows. The bench is
// the user (tools/wine/bench.sh pay): it clicks 5 7 8 on the dialog's own
// keys, a wrong last digit of the in-account: the dialog says so in a
// message box, which the bench closes, and empties the entry. Then it clicks
// the in-account's last three digits, 5 7 9, pulls the card out and puts it
// back, waits until OK is enabled, takes a picture and presses OK; the card
// signs with sequence number 42 (the bench's ordinary card, last 41). The
// token is of "KOVASession-Key1" under the key the nono text picks
// (tests/unit/PaymentPageValuesTest.cpp checks these literals). ASCII only,
// every error caught here.
// dialog-user: digits 578 dismiss cleared digits 579 pull insert ready picture ok
var passed = 0, failed = 0;
function check(name, got, want) {
    if (got === want) { passed++; return; }
    failed++;
    WScript.Echo("FAIL " + name + ": got [" + got + "] (" + typeof got + "), want [" + want + "]");
}
function outputs(o) { return [o.IccSeqNo, o.TAC, o.EncOutAccountNo, o.SessionTAC].join(" "); }

try {
    var o = new ActiveXObject("KOVA_RUV.KOVACVS");
    check("ConnectDriver", o.ConnectDriver(), 0);
    o.ReaderName = "Plain Reader 00 00";
    check("SetReaderType", o.SetReaderType("1"), 0);
    check("ConnectCard", o.ConnectCard(), 0);
    check("ReadBasicData", o.ReadBasicData(), 0);
    o.nono = "009012001014003016005018001000013002015004017006";
    o.SessionKey = "2BC65EEFF2CC44847B8C76F574A808BC";
    o.PCode = "2511";
    o.Amount = "1234567";
    o.FdId = "FD000001";
    o.FdChkCode = "CHK00001";
    o.ServerDateTime = "20240315093005";
    o.InBankNo = "00812345";
    o.InAccountNo = "1234567890123579";
    o.AccountNo = "0050123456789012";
    var before = outputs(o);

    check("DoTransferTAC", o.DoTransferTAC("1234"), 0);
    check("its text", o.ErrorInfo, "Command successful. (0)");
    check("IccSeqNo", o.IccSeqNo, "00000042");
    check("TAC", o.TAC, "AFA097E135C38FBC");
    check("EncOutAccountNo", o.EncOutAccountNo, "4F1E1B82052F097CA74081DA4539D6C9");
    check("SessionTAC", o.SessionTAC, "3ADB9D6E7CBD90E95563005F118316CA");
    check("the outputs changed", outputs(o) !== before, true);

    check("DisconnectCard", o.DisconnectCard(), 0);
    check("DisconnectDriver", o.DisconnectDriver(), 0);
} catch (e) {
    failed++;
    WScript.Echo("FAIL unexpected error: " + e.message);
}

WScript.Echo(passed + " passed, " + failed + " failed");
WScript.Quit(failed ? 1 : 0);
