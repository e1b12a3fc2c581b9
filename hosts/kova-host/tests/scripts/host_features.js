// What the host adds to a page script: run with the arguments
// first "second arg".
var passed = 0, failed = 0;
function check(name, got, want) {
    if (got === want) { passed++; return; }
    failed++;
    WScript.Echo("FAIL " + name + ": got [" + got + "], want [" + want + "]");
}
function raises(name, f, message) {
    try { f(); } catch (e) { check(name, e.message, message); return e; }
    check(name, "no error", message);
    return null;
}
var NOT_SUPPORTED = "Object doesn't support this property or method";

// WScript.Arguments in all its forms.
var args = WScript.Arguments;
check("Arguments.length", args.length, 2);
check("Arguments.Count()", args.Count(), 2);
check("Arguments(0)", args(0), "first");
check("Arguments.Item(1)", args.Item(1), "second arg");
check("names without regard to case", WScript.arguments.item(0), "first");
raises("Arguments(2)", function () { return args(2); }, "Subscript out of range");
check("ScriptName", WScript.ScriptName, "host_features.js");

// The control: ProgIDs, members by name, errors.
raises("other ProgID", function () { return new ActiveXObject("Other.Control"); },
       "Automation server can't create object");
var o = new ActiveXObject("kova_ruv.kovacvs.1");
check("ProgID without regard to case", o.GetComVersion(), "1,0,0,1");
var p = WScript.CreateObject("KOVA_RUV.KOVACVS");
check("WScript.CreateObject", p.getcomversion(), "1,0,0,1");
check("method result type", typeof o.ConnectDriver(), "number");
check("get of int32", typeof o.ReaderCount, "number");
check("get of string", typeof o.Reader0, "string");
check("null string reads as empty", o.Reader0, "");
check("get that does nothing: string", o.ID, "");
check("get that does nothing: int32", o.ApplyType, 0);
check("method that does nothing", o.GetAtmCode("1", "2", "3"), 0);
check("has member", "ReaderType" in o, true);
check("has no member", "NoSuchThing" in o, false);
var e = raises("unknown member read", function () { return o.NoSuchThing; }, NOT_SUPPORTED);
check("error number", e && e.number, -2146827850);
check("error description", e && e.description, NOT_SUPPORTED);
raises("unknown member write", function () { o.NoSuchThing = 1; }, NOT_SUPPORTED);
raises("write of a get-only member", function () { o.ReaderCount = 1; }, NOT_SUPPORTED);
raises("read of a put-only member", function () { return o.FdId; }, NOT_SUPPORTED);
// A method is one function object whatever the spelling of its name, and
// stays callable on its own.
var method = o.GetComVersion;
check("method kept between accesses", method === o.getCOMversion, true);
check("method of another control object", method === p.GetComVersion, true);
check("method called on its own", method(), "1,0,0,1");
check("method name", method.name, "GetComVersion");
var longName = "GetComVersion";
while (longName.length <= 80) longName += "x";
raises("name longer than any member's", function () { return o[longName]; }, NOT_SUPPORTED);
check("has: name longer than any member's", longName in o, false);
raises("too many arguments", function () { return o.GetComVersion(1); },
       "Wrong number of arguments or invalid property assignment");
raises("too few arguments", function () { return o.ChangePIN("1234"); }, "Argument not optional");

// Conversions the Windows host makes and a portable page cannot rely on.
o.ReaderName = 1e21;
check("large number as text", o.ReaderName, "1E+21");
o.ReaderName = -0;
check("negative zero as text", o.ReaderName, "0");
o.ReaderName = [1, 2];
check("array as text", o.ReaderName, "1,2");
o.ReaderName = { toString: function () { return "from toString"; } };
check("object as text", o.ReaderName, "from toString");
o.ReaderType = "(12)";
check("parenthesised negative", o.ReaderType, -12);
o.ReaderType = "$1,000";
check("currency and thousands", o.ReaderType, 1000);
o.ReaderType = "7-";
check("trailing minus", o.ReaderType, -7);
raises("NaN as text", function () { o.ReaderName = NaN; }, "Type mismatch");
raises("NaN as int32", function () { o.ReaderType = NaN; }, "Overflow");
raises("2^31 as int32", function () { o.ReaderType = 2147483648; }, "Overflow");
raises("text out of range", function () { o.ReaderType = "3000000000"; }, "Overflow");
raises("hexadecimal text", function () { o.ReaderType = "&H10"; }, "Type mismatch");
raises("control as value", function () { o.ReaderName = p; }, "Type mismatch");
o.ReaderType = 2147483647.4;
check("rounds into range", o.ReaderType, 2147483647);

// Non-ASCII text crosses unchanged.
o.ReaderName = "\u8b80\u5361\u6a5f \ud83d\ude00";
check("Chinese and a surrogate pair", o.ReaderName, "\u8b80\u5361\u6a5f \ud83d\ude00");
o.ReaderName = "\ud800";
check("unpaired surrogate stays", o.ReaderName, "\ud800");

WScript.Echo(passed + " passed, " + failed + " failed");
WScript.Quit(failed ? 1 : 0);
