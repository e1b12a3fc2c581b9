// The module under Windows' script host reaches the emulated card behind the
// PC/SC bench's pcscd (through the bench's winscard bridge): the bench's
// readers in their order, the ordinary card in the first, nothing in the
// second. Reads only: the card's state stays as the bench made it. ASCII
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
    check("its text", o.ErrorInfo, "Command successful. (0)");
    check("ListReadersName", o.ListReadersName(), 0);
    check("ReaderCount", o.ReaderCount, 4);
    var readers = ["Plain Reader 00 00", "Plain Reader 00 01", "Todos eCode Connectable II 00 00",
                   "Todos eCode Connectable II 00 01"];
    for (var i = 0; i < readers.length; i++) check("Reader" + i, o["Reader" + i], readers[i]);

    o.ReaderName = "Plain Reader 00 01";
    check("CheckCardInsert on the empty slot", o.CheckCardInsert(), 0);
    check("no card there", o.ReaderInsert, "N");
    check("ConnectCard on the empty slot", o.ConnectCard(), 5013);
    check("its text", o.ErrorInfo, "Fisc card is not inserted. (5013)");

    o.ReaderName = "Plain Reader 00 00";
    check("CheckCardInsert", o.CheckCardInsert(), 0);
    check("a card there", o.ReaderInsert, "Y");
    check("SetReaderType", o.SetReaderType("1"), 0);
    check("ConnectCard", o.ConnectCard(), 0);
    check("the last status word", o.shSW12, "9000");
    check("ReadBasicData", o.ReadBasicData(), 0);
    check("IssuerBankNo", o.IssuerBankNo, "00500000");
    check("AccountCount", o.AccountCount, 2);
    check("AccountNo0", o.AccountNo0, "0050123456789012");
    var second = 0;
    for (var j = 1; j < 8; j++) if (o["AccountNo" + j] === "0050987654321098") second++;
    check("the second account in one slot", second, 1);
    check("CheckCardChange", o.CheckCardChange(), 0);
    check("the same card", o.CardChange, "N");
    check("VerifyPIN", o.VerifyPIN("1234"), 0);
    // Nine characters, 18 bytes in code page 950: refused before the card.
    check("VerifyPIN of 18 code page bytes",
          o.VerifyPIN("\u4E00\u4E8C\u4E09\u56DB\u4E94\u516D\u4E03\u516B\u4E5D"), 6002);
    check("its text", o.ErrorInfo, " para input error. (6002)");
    check("DisconnectCard", o.DisconnectCard(), 0);
    check("DisconnectDriver", o.DisconnectDriver(), 0);
} catch (e) {
    failed++;
    WScript.Echo("FAIL unexpected error: " + e.message);
}

WScript.Echo(passed + " passed, " + failed + " failed");
WScript.Quit(failed ? 1 : 0);
