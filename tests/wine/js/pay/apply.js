// An application (ApplyType 1, "apply for web banking") on the plain reader
// under Windows' script host, through the 90-second re-insert confirmation
// (204) the module shows for ApplyType 1 and 2. The bench is the user
// (tools/wine/bench.sh pay): the card goes out and back, it waits until OK
// is enabled, takes a picture and presses OK; the card signs the 52
// characters with sequence number 42 (the bench's ordinary card, last 41).
// The token is of "KOVASession-Key1" under the key the nono text picks
// (tests/unit/PaymentPageValuesTest.cpp checks these literals). ASCII only,
// every error caught here.
// dialog-user: pull insert ready picture ok
var passed = 0, failed = 0;
function check(name, got, want) {
    if (got === want) { passed++; return; }
    failed++;
    WScript.Echo("FAIL " + name + ": got [" + got + "] (" + typeof got + "), want [" + want + "]");
}
function outputs(o) { return [o.IccSeqNo, o.TAC, o.EncID, o.SessionTAC].join(" "); }

try {
    var o = new ActiveXObject("KOVA_RUV.KOVACVS");
    check("ConnectDriver", o.ConnectDriver(), 0);
    o.ReaderName = "Plain Reader 00 00";
    check("SetReaderType", o.SetReaderType("1"), 0);
    check("ConnectCard", o.ConnectCard(), 0);
    check("ReadBasicData", o.ReadBasicData(), 0);
    o.nono = "009012001014003016005018001000013002015004017006";
    o.SessionKey = "2BC65EEFF2CC44847B8C76F574A808BC";
    o.PCode = "2590";
    o.FdChkCode = "CHK00001";
    o.ServerDateTime = "20240315093005";
    o.ID = "A123456789";
    o.CTelNo = "0912345678";
    o.ApplyType = 1;
    var before = outputs(o);

    check("DoApplyTAC", o.DoApplyTAC("1234"), 0);
    check("its text", o.ErrorInfo, "Command successful. (0)");
    check("IccSeqNo", o.IccSeqNo, "00000042");
    check("TAC", o.TAC, "654117EF40FC05BA");
    check("EncID", o.EncID, "B0FA770260A0FB9F9ACC551567943D7E");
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
