// What the control took over at its load from the session block "FileMap"
// that another program published: run as
//   adopted_session.js READER CARDNO [HOLDFILE]
// with the reader name and card number the block holds ("-" for none: no
// block, or one that must be refused). With HOLDFILE (cscript only) the
// script then prints "holding" and keeps the control loaded until that file
// exists (at most 30 s). ASCII only; every error caught here; the summary
// line is the result.
var passed = 0, failed = 0;
function check(name, got, want) {
    if (got === want) { passed++; return; }
    failed++;
    WScript.Echo("FAIL " + name + ": got [" + got + "] (" + typeof got + "), want [" + want + "]");
}
function expected(i) {
    var value = WScript.Arguments(i);
    return value === "-" ? "" : value;
}

try {
    var reader = expected(0), cardNo = expected(1);
    var o = new ActiveXObject("KOVA_RUV.KOVACVS");
    check("ReaderName right after the control is created", o.ReaderName, reader);
    check("CardNo right after the control is created", o.CardNo, cardNo);
    var p = new ActiveXObject("KOVA_RUV.KOVACVS.1");
    check("a second control: the same ReaderName", p.ReaderName, reader);
    check("a second control: the same CardNo", p.CardNo, cardNo);
    // Taken over once: a put replaces it as usual.
    o.ReaderName = "Other Reader";
    check("a put replaces it", p.ReaderName, "Other Reader");

    if (WScript.Arguments.length > 2) {
        var files = new ActiveXObject("Scripting.FileSystemObject");
        WScript.Echo("holding");
        // Wine's cscript has no WScript.Sleep: the script polls.
        var until = new Date().getTime() + 30000;
        while (!files.FileExists(WScript.Arguments(2)) && new Date().getTime() < until) {}
        check("the hold file came", files.FileExists(WScript.Arguments(2)), true);
    }
} catch (e) {
    failed++;
    WScript.Echo("FAIL " + e.message + " (" + (e.number >>> 0).toString(16) + ")");
}
WScript.Echo(passed + " passed, " + failed + " failed");
WScript.Quit(failed ? 1 : 0);
