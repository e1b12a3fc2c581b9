// The control under Windows' script host: created by both ProgIDs, one
// engine behind both, result codes and their texts byte for byte. Wine's
// cscript hides script errors: everything is caught here, the summary line
// is the result. ASCII only (scripts are read in the ANSI code page).
var passed = 0, failed = 0;
function check(name, got, want) {
    if (got === want) { passed++; return; }
    failed++;
    WScript.Echo("FAIL " + name + ": got [" + got + "] (" + typeof got + "), want [" + want + "]");
}
function attempt(name, f) {
    try { f(); } catch (e) { failed++; WScript.Echo("FAIL " + name + ": " + e.message + " (" + (e.number >>> 0).toString(16) + ")"); }
}

var a = null, b = null;
attempt("new ActiveXObject(\"KOVA_RUV.KOVACVS\")", function () { a = new ActiveXObject("KOVA_RUV.KOVACVS"); });
attempt("new ActiveXObject(\"KOVA_RUV.KOVACVS.1\")", function () { b = new ActiveXObject("KOVA_RUV.KOVACVS.1"); });
check("created by the version-independent ProgID", a !== null, true);
check("created by the versioned ProgID", b !== null, true);
if (a !== null && b !== null) {
    attempt("GetComVersion", function () {
        check("GetComVersion by KOVA_RUV.KOVACVS", a.GetComVersion(), "1,0,0,1");
        check("GetComVersion by KOVA_RUV.KOVACVS.1", b.GetComVersion(), "1,0,0,1");
    });
    attempt("ErrorInfo texts", function () {
        check("ErrorInfo before any mapping", a.ErrorInfo, "");
        check("SetReaderType(\"9\")", a.SetReaderType("9"), 5042);
        check("its text", b.ErrorInfo, "ReaderType is not valid. (5042)");
        check("SetReaderType(\"12345\")", b.SetReaderType("12345"), 5042);
        check("mapped again", a.ErrorInfo, "ReaderType is not valid. (5042)");
        check("SetReaderType(\"2\")", a.SetReaderType("2"), 0);
        check("ReaderType", b.ReaderType, 2);
        a.ReaderName = "x";
        check("CheckCardInsert with a one-letter reader name", a.CheckCardInsert(), 5041);
        check("its text", a.ErrorInfo, "ReaderName is not valid. (5041)");
        a.ReaderType = 0;
        a.ReaderName = "";
    });
    attempt("members that do nothing", function () {
        a.ID = "A123456789012345";
        check("get ID", a.ID, "");
        a.ApplyType = 5;
        check("get ApplyType", a.ApplyType, 0);
        check("GetAtmCode", a.GetAtmCode("1", "2", "3"), 0);
        a.TACLog5 = "x";
        check("put TACLog5", a.TACLog5, "");
    });
    attempt("values of every type", function () {
        check("a number get", typeof a.ReaderCount, "number");
        check("a text get", typeof a.AccountNo0, "string");
        check("a flag get", a.ReaderInsert, "N");
        check("a method", typeof a.ListReadersName(), "number");
    });
}

WScript.Echo(passed + " passed, " + failed + " failed");
WScript.Quit(failed ? 1 : 0);
