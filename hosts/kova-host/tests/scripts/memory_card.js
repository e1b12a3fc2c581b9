// The in-memory reader with a FISC model card from --card: the card answers.
var passed = 0, failed = 0;
function check(name, got, want) {
    if (got === want) { passed++; } else { failed++; WScript.Echo("FAIL " + name + ": got " + got + ", want " + want); }
}
var o = new ActiveXObject("KOVA_RUV.KOVACVS");
check("ConnectDriver", o.ConnectDriver(), 0);
check("ListReadersName", o.ListReadersName(), 0);
check("ReaderCount", o.ReaderCount, 2);
check("Reader1", o.Reader1, "Card Reader");
o.ReaderName = "Card Reader";
check("ConnectCard", o.ConnectCard(), 0);
check("ReadBasicData", o.ReadBasicData(), 0);
check("AccountCount", o.AccountCount, 2);
o.ReaderName = "Empty Reader";
check("ConnectCard empty", o.ConnectCard(), 5013);
check("ErrorInfo", o.ErrorInfo, "Fisc card is not inserted. (5013)");
WScript.Echo(passed + " passed, " + failed + " failed");
WScript.Quit(failed ? 1 : 0);
