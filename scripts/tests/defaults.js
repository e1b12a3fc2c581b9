// A fresh control shows the engine's defaults. Runs under kova-host and
// under a Windows script host against the DLL alike: ASCII only, every error
// caught here, a summary line, exit code 1 on failure.
var passed = 0, failed = 0;
function check(name, got, want) {
    if (got === want) { passed++; return; }
    failed++;
    WScript.Echo("FAIL " + name + ": got [" + got + "] (" + typeof got + "), want [" + want + "]");
}
function repeat(c, n) { var s = ""; while (s.length < n) s += c; return s; }

try {
    var o = new ActiveXObject("KOVA_RUV.KOVACVS");
    var ZEROS16 = repeat("0", 16), ZEROS8 = repeat("0", 8), ZEROS24 = repeat("0", 24);
    var cases = [
        ["ReaderCount", 0], ["ReaderType", 0], ["AccountCount", 0], ["AuthInCount", 0],
        ["ReaderInsert", "N"], ["CardChange", "N"],
        ["ReaderName", ""], ["CardNo", ""], ["aSetData", "N"], ["Value", ""], ["ValueTAC", ""],
        ["shSW12", ""], ["IssuerBankNo", ""], ["CardRemark", ""], ["MasterAccountNo", ""],
        ["SessionTAC", ""], ["IccSeqNo", ""], ["TAC", ""], ["EncOutAccountNo", ""], ["RandomNo", ""],
        ["EncID", ""], ["ID", ""], ["CTelNo", ""], ["ApplyType", 0]
    ];
    var i;
    for (i = 0; i < 10; i++) {
        cases.push(["Reader" + i, ""]);
        cases.push(["TACLog" + i, ""]);
    }
    for (i = 0; i < 8; i++) {
        cases.push(["AccountNo" + i, ZEROS16]);
        cases.push(["AuthInBankNo" + i, ZEROS8]);
        cases.push(["AuthInAccountNo" + i, ZEROS16]);
        cases.push(["aAccountNo" + i, ZEROS16]);
        cases.push(["aAuthInAccountNo" + i, ZEROS24]);
    }
    for (i = 0; i < cases.length; i++) {
        try {
            check(cases[i][0], o[cases[i][0]], cases[i][1]);
        } catch (e) {
            check(cases[i][0], "error " + e.message, cases[i][1]);
        }
    }
    check("GetComVersion", o.GetComVersion(), "1,0,0,1");
    check("GetAtmCode", o.GetAtmCode("0123456789012345", "100", "key"), 0);
} catch (e) {
    failed++;
    WScript.Echo("FAIL unexpected error: " + e.message);
}

WScript.Echo(passed + " passed, " + failed + " failed");
WScript.Quit(failed ? 1 : 0);
