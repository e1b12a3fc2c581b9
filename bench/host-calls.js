// kova-host on the in-memory reader (run by ./run bench): the cost of a
// member call from script, and the host's heap over many ReadBasicData.
//   kova-host --card-layer memory --reader "Card Reader" --card normal bench/host-calls.js [CALLS]
var calls = WScript.Arguments.length > 0 ? +WScript.Arguments(0) : 100000;
var o = new ActiveXObject("KOVA_RUV.KOVACVS");
if (o.ConnectDriver() !== 0) { WScript.Echo("ConnectDriver failed"); WScript.Quit(1); }
o.ReaderName = "Card Reader";
if (o.ConnectCard() !== 0) { WScript.Echo("ConnectCard failed: " + o.ErrorInfo); WScript.Quit(1); }

function perCall(f, n) {
    var start = new Date().getTime();
    for (var i = 0; i < n; i++) f();
    return (new Date().getTime() - start) * 1000 / n;
}
var empty = perCall(function () {}, calls);
WScript.Echo("kova-host member calls, " + calls + " each (microseconds a call, the loop's own cost taken off)");
WScript.Echo("  method GetComVersion()   " + (perCall(function () { o.GetComVersion(); }, calls) - empty).toFixed(2));
WScript.Echo("  get ReaderCount          " + (perCall(function () { return o.ReaderCount; }, calls) - empty).toFixed(2));
WScript.Echo("  put ReaderName           " + (perCall(function () { o.ReaderName = "Card Reader"; }, calls) - empty).toFixed(2));
WScript.Echo("  method ReadBasicData()   " + (perCall(function () { o.ReadBasicData(); }, calls) - empty).toFixed(2));
if (o.ReadBasicData() !== 0) { WScript.Echo("ReadBasicData failed: " + o.ErrorInfo); WScript.Quit(1); }
