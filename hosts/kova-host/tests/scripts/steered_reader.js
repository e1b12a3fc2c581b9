// The second-generation reader of the in-memory layer, its user steered
// from the command line (--steer "user confirm pin=1234"): the first PIN
// entry on the reader is the right PIN; the next finds no action queued,
// and the reader's user lets it time out (69 F0).
var passed = 0, failed = 0;
function check(name, got, want) {
    if (got === want) { passed++; } else { failed++; WScript.Echo("FAIL " + name + ": got " + got + ", want " + want); }
}
var o = new ActiveXObject("KOVA_RUV.KOVACVS");
check("ConnectDriver", o.ConnectDriver(), 0);
o.ReaderName = "Todos eCode Connectable II 00 00";
check("SetReaderType", o.SetReaderType("2"), 0);
check("ConnectCard", o.ConnectCard(), 0);
check("VerifyPIN, confirmed on the reader", o.VerifyPIN(""), 0);
check("VerifyPIN, nobody at the reader", o.VerifyPIN(""), 5036);
WScript.Echo(passed + " passed, " + failed + " failed");
WScript.Quit(failed ? 1 : 0);
