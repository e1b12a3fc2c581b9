// Script values reach the members with OLE Automation's conversions to the
// declared type. Only conversions both hosts make alike. ASCII only, every
// error caught here.
var passed = 0, failed = 0;
function check(name, got, want) {
    if (got === want) { passed++; return; }
    failed++;
    WScript.Echo("FAIL " + name + ": got [" + got + "] (" + typeof got + "), want [" + want + "]");
}
function raises(name, f) {
    try { f(); } catch (e) { passed++; return; }
    failed++;
    WScript.Echo("FAIL " + name + ": no error");
}

try {
    var o = new ActiveXObject("KOVA_RUV.KOVACVS");
    // Where a string is declared.
    var toText = [[123, "123"], [-45, "-45"], [1.5, "1.5"], [0.1 + 0.2, "0.3"], [2147483648, "2147483648"],
                  [true, "-1"], [false, "0"], ["", ""], ["  padded  ", "  padded  "]];
    var i;
    for (i = 0; i < toText.length; i++) {
        o.ReaderName = toText[i][0];
        check("text of " + toText[i][0], o.ReaderName, toText[i][1]);
    }
    // Where an int32 is declared.
    var toInt = [["12", 12], [" 34 ", 34], ["-5", -5], ["+6", 6], ["1,234", 1234], ["1e3", 1000],
                 ["2.5", 2], ["3.5", 4], [2.5, 2], [3.5, 4], [-2.5, -2], [true, -1], [false, 0],
                 [2147483647, 2147483647], [-2147483648, -2147483648]];
    for (i = 0; i < toInt.length; i++) {
        o.ReaderType = toInt[i][0];
        check("int32 of [" + toInt[i][0] + "]", o.ReaderType, toInt[i][1]);
    }
    raises("int32 of text that is no number", function () { o.ReaderType = "abc"; });
    raises("int32 of empty text", function () { o.ReaderType = ""; });
    raises("int32 of null", function () { o.ReaderType = null; });
    raises("text of null", function () { o.ReaderName = null; });
    raises("int32 out of range", function () { o.ReaderType = 3000000000; });
    raises("int32 of text out of range", function () { o.ReaderType = "-3000000000"; });
    // Arguments of methods take the same conversions.
    check("method with number arguments", o.GetAtmCode(1, 2.5, true), 0);
    o.ReaderType = 0;
    o.ReaderName = "";
} catch (e) {
    failed++;
    WScript.Echo("FAIL unexpected error: " + e.message);
}

WScript.Echo(passed + " passed, " + failed + " failed");
WScript.Quit(failed ? 1 : 0);
