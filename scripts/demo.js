// The sample page script: what a web-ATM page does first with the control.
// Runs under kova-host (./run demo) and under a Windows script host.
function show(label, value) { WScript.Echo(label + ": " + value); }
function step(o, member) {
    var rc = o[member]();
    show(member, rc + "  " + o.ErrorInfo);
    return rc;
}

try {
    var kova = new ActiveXObject("KOVA_RUV.KOVACVS");
    show("GetComVersion", kova.GetComVersion());
    show("ErrorInfo before any call", "[" + kova.ErrorInfo + "]");

    step(kova, "ConnectDriver");
    step(kova, "ListReadersName");
    show("ReaderCount", kova.ReaderCount);
    for (var i = 0; i < kova.ReaderCount && i < 10; i++) show("  Reader" + i, kova["Reader" + i]);

    if (kova.ReaderCount > 0) {
        kova.ReaderName = kova.Reader0;
        show("ReaderName", kova.ReaderName);
        show("SetReaderType(\"1\")", kova.SetReaderType("1") + "  " + kova.ErrorInfo);
        step(kova, "CheckCardInsert");
        show("ReaderInsert", kova.ReaderInsert);
        if (step(kova, "ConnectCard") == 0) {
            step(kova, "ReadBasicData");
            show("IssuerBankNo", kova.IssuerBankNo);
            show("CardNo", kova.CardNo);
            show("AccountCount", kova.AccountCount);
            for (var j = 0; j < kova.AccountCount && j < 8; j++) show("  AccountNo" + j, kova["AccountNo" + j]);
            step(kova, "DisconnectCard");
        }
    }
    step(kova, "DisconnectDriver");
} catch (e) {
    WScript.Echo("error: " + e.message);
    WScript.Quit(1);
}
