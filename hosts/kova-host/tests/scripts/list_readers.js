// Run with --card-layer memory --reader "Reader A" --reader "Reader B": the
// in-memory reader lists exactly those readers, in that order (checked once
// ListReadersName answers 0).
var passed = 0, failed = 0;
function check(name, got, want) {
    if (got === want) { passed++; return; }
    failed++;
    WScript.Echo("FAIL " + name + ": got [" + got + "], want [" + want + "]");
}
var o = new ActiveXObject("KOVA_RUV.KOVACVS");
check("control created", typeof o, "object");
o.ConnectDriver();
if (o.ListReadersName() === 0) {
    check("ReaderCount", o.ReaderCount, 2);
    check("Reader0", o.Reader0, "Reader A");
    check("Reader1", o.Reader1, "Reader B");
    check("Reader2", o.Reader2, "");
}
WScript.Echo(passed + " passed, " + failed + " failed");
WScript.Quit(failed ? 1 : 0);
