// Run with --reader "Reader A" --reader "Reader B": the in-memory reader has
// exactly those readers. Until reader listing is built, this only checks that
// the host took the options.
var passed = 0, failed = 0;
function check(name, ok) { if (ok) passed++; else { failed++; WScript.Echo("FAIL " + name); } }
var o = new ActiveXObject("KOVA_RUV.KOVACVS");
check("control created", typeof o === "object");
WScript.Echo(passed + " passed, " + failed + " failed");
WScript.Quit(failed ? 1 : 0);
