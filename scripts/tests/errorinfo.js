// ErrorInfo is empty until a member maps a result; then it holds the text of
// that result. Must run in a process of its own, before anything else maps.
// ASCII only, every error caught here.
var passed = 0, failed = 0;
function check(name, ok, detail) {
    if (ok) { passed++; return; }
    failed++;
    WScript.Echo("FAIL " + name + (detail ? ": " + detail : ""));
}

try {
    var o = new ActiveXObject("KOVA_RUV.KOVACVS");
    var first = o.ErrorInfo;
    check("ErrorInfo is a string", typeof first === "string", typeof first);
    check("ErrorInfo empty before any mapping", first === "", "[" + first + "]");
    o.ReaderType = 3;
    o.GetComVersion();
    check("gets, puts and GetComVersion map nothing", o.ErrorInfo === "", "[" + o.ErrorInfo + "]");
    var rc = o.ConnectDriver();
    var text = o.ErrorInfo;
    check("a mapped result leaves its text", text.length > 0, "[" + text + "]");
    check("the text ends with the code in parentheses", /\([0-9a-f]+\)$/.test(text), "[" + text + "]");
    var other = new ActiveXObject("KOVA_RUV.KOVACVS");
    check("one ErrorInfo for every instance", other.ErrorInfo === text, "[" + other.ErrorInfo + "]");
    check("ConnectDriver gives a number", typeof rc === "number", typeof rc);
} catch (e) {
    failed++;
    WScript.Echo("FAIL unexpected error: " + e.message);
}

WScript.Echo(passed + " passed, " + failed + " failed");
WScript.Quit(failed ? 1 : 0);
