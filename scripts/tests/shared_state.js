// Two controls in one process share one engine: a value put through one is
// read through the other. ASCII only, every error caught here.
var passed = 0, failed = 0;
function check(name, got, want) {
    if (got === want) { passed++; return; }
    failed++;
    WScript.Echo("FAIL " + name + ": got [" + got + "] (" + typeof got + "), want [" + want + "]");
}

try {
    var a = new ActiveXObject("KOVA_RUV.KOVACVS");
    var b = new ActiveXObject("KOVA_RUV.KOVACVS.1");

    a.ReaderType = 7;
    check("put ReaderType stores without a check", b.ReaderType, 7);
    b.ReaderType = 0;
    check("and back", a.ReaderType, 0);

    a.ReaderName = "Reader \u8b80\u5361\u6a5f 01";
    check("ReaderName with Chinese", b.ReaderName, "Reader \u8b80\u5361\u6a5f 01");

    a.aSetData = "Y";
    check("aSetData", b.aSetData, "Y");
    a.aAccountNo3 = "1234567890123456";
    check("aAccountNo3", b.aAccountNo3, "1234567890123456");
    check("aAccountNo2 unchanged", b.aAccountNo2, "0000000000000000");
    b.aAuthInAccountNo7 = "123456789012345678901234";
    check("aAuthInAccountNo7", a.aAuthInAccountNo7, "123456789012345678901234");

    a.ApplyType = 2;
    check("get ApplyType does nothing", b.ApplyType, 0);
    a.ID = "A123456789";
    check("get ID does nothing", b.ID, "");

    // Member names do not depend on case.
    a.readertype = 5;
    check("names without regard to case", b.READERTYPE, 5);
    b.ReaderType = 0;
    b.aSetData = "N";
} catch (e) {
    failed++;
    WScript.Echo("FAIL unexpected error: " + e.message);
}

WScript.Echo(passed + " passed, " + failed + " failed");
WScript.Quit(failed ? 1 : 0);
