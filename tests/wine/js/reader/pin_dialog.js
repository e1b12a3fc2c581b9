// The PIN dialog of the second-generation reader (template 103) inside the
// module, against the emulated reader behind the PC/SC bench's pcscd. The
// bench queues the simulated reader user's actions below, one per prompt on
// the reader's keypad, in this order, and checks afterwards that every one
// was taken and that the card saw the commands listed. The card's PIN is
// 1234. ASCII only, every error caught here.
//
// reader-user: user timeout
// reader-user: user confirm pin=9999
// reader-user: user confirm pin=1234
// reader-user: user cancel
// reader-user: user confirm pin=5678 new-pin=2468
// reader-log: > 80 20 00 10
// reader-log: > 00 20 00 10 08 F0 F0 F0 F0 F0 F0 F0 F0
// reader-log: > 00 D2 01 04 08 56 78 FF FF FF FF FF FF
// reader-log: reader> 00 D2 01 04 08 24 68 FF FF FF FF FF FF
var passed = 0, failed = 0;
function check(name, got, want) {
    if (got === want) { passed++; return; }
    failed++;
    WScript.Echo("FAIL " + name + ": got [" + got + "] (" + typeof got + "), want [" + want + "]");
}

var cancelText = "User Cancel to do Txn Tac. (5036)";
try {
    var o = new ActiveXObject("KOVA_RUV.KOVACVS");
    check("ConnectDriver", o.ConnectDriver(), 0);
    check("ListReadersName", o.ListReadersName(), 0);
    o.ReaderName = "Todos eCode Connectable II 00 00";
    check("CheckCardInsert", o.CheckCardInsert(), 0);
    check("a card there", o.ReaderInsert, "Y");
    check("SetReaderType 2", o.SetReaderType("2"), 0);
    check("ConnectCard", o.ConnectCard(), 0);
    // The TAC log needs a verified PIN: this process has none yet.
    check("ReadTACLog before any PIN", o.ReadTACLog(), 5033);

    // The user lets 60 s pass: the reader answers 69 F0.
    check("VerifyPIN, time-out", o.VerifyPIN(""), 5036);
    check("its text", o.ErrorInfo, cancelText);
    check("still no verified PIN", o.ReadTACLog(), 5033);

    // A wrong PIN typed on the reader.
    check("VerifyPIN, wrong PIN", o.VerifyPIN(""), 5031);
    check("still no verified PIN after a wrong one", o.ReadTACLog(), 5033);

    // The right PIN typed on the reader.
    check("VerifyPIN, right PIN", o.VerifyPIN(""), 0);
    check("its text", o.ErrorInfo, "Command successful. (0)");
    check("ReadTACLog with the PIN verified", o.ReadTACLog(), 0);

    // Cancel on the reader leaves the verified PIN as it was.
    check("VerifyPIN, cancel", o.VerifyPIN(""), 5036);
    check("its text", o.ErrorInfo, cancelText);
    check("the PIN still counts as verified", o.ReadTACLog(), 0);

    // Type 3: the script's PINs, confirmed through the reader.
    check("SetReaderType 3", o.SetReaderType("3"), 0);
    check("ChangePIN 1234 -> 5678", o.ChangePIN("1234", "5678"), 0);
    check("VerifyPIN the old PIN", o.VerifyPIN("1234"), 5031);
    check("VerifyPIN the new PIN", o.VerifyPIN("5678"), 0);

    // Type 2: both PINs typed on the reader.
    check("SetReaderType 2 again", o.SetReaderType("2"), 0);
    check("ChangePIN on the keypad 5678 -> 2468", o.ChangePIN("", ""), 0);
    check("SetReaderType 3 again", o.SetReaderType("3"), 0);
    check("VerifyPIN the PIN typed last", o.VerifyPIN("2468"), 0);

    check("DisconnectCard", o.DisconnectCard(), 0);
    check("DisconnectDriver", o.DisconnectDriver(), 0);
} catch (e) {
    failed++;
    WScript.Echo("FAIL unexpected error: " + e.message);
}

WScript.Echo(passed + " passed, " + failed + " failed");
WScript.Quit(failed ? 1 : 0);
