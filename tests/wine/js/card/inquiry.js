// The module under Windows' script host has the emulated card compute the
// TAC of a balance inquiry on the plain reader (PIN 1234 of the bench's
// ordinary card, whose last sequence number is 41), and refuses what it must
// before the card: an unknown reader type, a PCode of five characters, a
// login before the holder was verified, a token that is no token. ASCII
// only, every error caught here.
var passed = 0, failed = 0;
function check(name, got, want) {
    if (got === want) { passed++; return; }
    failed++;
    WScript.Echo("FAIL " + name + ": got [" + got + "] (" + typeof got + "), want [" + want + "]");
}

try {
    var o = new ActiveXObject("KOVA_RUV.KOVACVS");
    check("ConnectDriver", o.ConnectDriver(), 0);
    o.ReaderName = "Plain Reader 00 00";
    check("SetReaderType", o.SetReaderType("1"), 0);
    check("ConnectCard", o.ConnectCard(), 0);

    check("login before the holder was verified", o.DoLoginTAC(), 5033);
    check("its text", o.ErrorInfo, "PIN is not verifyed. (5033)");

    o.PCode = "2500";
    o.ServerDateTime = "20240315093005";
    o.IdNo = "A123456789";
    o.ReaderType = 4;
    check("an unknown reader type", o.DoInquiryTAC("1234"), 5042);
    check("its text", o.ErrorInfo, "ReaderType is not valid. (5042)");
    o.ReaderType = 1;
    o.PCode = "25000";
    check("a PCode of five characters", o.DoInquiryTAC("1234"), 5047);
    check("its text", o.ErrorInfo, " PCode is not valid. (5047)");
    check("no TAC yet", o.TAC, "");

    o.PCode = "2500";
    check("DoInquiryTAC", o.DoInquiryTAC("1234"), 0);
    check("its text", o.ErrorInfo, "Command successful. (0)");
    check("IccSeqNo", o.IccSeqNo, "00000042");
    check("TAC", o.TAC, "80EA1BFF056A2FA1");

    o.SessionKey = "0123456789ABCDEF0123456789abcdef";
    check("login with a token of lower-case digits", o.DoLoginTAC(), 5043);
    check("its text", o.ErrorInfo, " SessionKey is not valid. (5043)");
    check("DisconnectCard", o.DisconnectCard(), 0);
    check("DisconnectDriver", o.DisconnectDriver(), 0);
} catch (e) {
    failed++;
    WScript.Echo("FAIL unexpected error: " + e.message);
}

WScript.Echo(passed + " passed, " + failed + " failed");
WScript.Quit(failed ? 1 : 0);
