// A second page for the visit, written from README.md ("A web-ATM visit")
// alone, step after step without the sample page's table: the runner's
// bank must accept it as it accepts scripts/visit/page.js.
var arg = {};
for (var i = 0; i < WScript.Arguments.length; i++) {
    var a = WScript.Arguments.Item(i), eq = a.indexOf("=");
    arg[a.substring(0, eq)] = a.substring(eq + 1);
}
var o = new ActiveXObject("KOVA_RUV.KOVACVS");
function line(kind, a, b, c) { WScript.Echo(kind + "\t" + a + (b === undefined ? "" : "\t" + b) + (c === undefined ? "" : "\t" + c)); }
function call(member, value) { line("call", member, value, o.ErrorInfo); return value === 0; }
function put(step, names) {
    for (var n = 0; n < names.length; n++) {
        var value = arg[step + "." + names[n]];
        o[names[n]] = value;
        line("put", names[n], value);
    }
}
function get(names) { for (var n = 0; n < names.length; n++) line("get", names[n], o[names[n]]); }
var transferInputs = ["SessionKey", "PCode", "Amount", "FdId", "FdChkCode", "ServerDateTime", "AccountNo",
                      "InBankNo", "InAccountNo"];
var fourOutputs = ["IccSeqNo", "TAC", "EncOutAccountNo", "SessionTAC"];

line("step", "readers", "Readers");
call("ConnectDriver", o.ConnectDriver());
call("ListReadersName", o.ListReadersName());

line("step", "connect", "Plain reader");
o.ReaderName = arg.plainReader;
call("SetReaderType", o.SetReaderType("1"));
call("ConnectCard", o.ConnectCard());

line("step", "basic", "Card data");
if (call("ReadBasicData", o.ReadBasicData())) get(["CardNo", "AccountNo0"]);

line("step", "inquiry", "Inquiry");
put("inquiry", ["PCode", "ServerDateTime", "IdNo"]);
if (call("DoInquiryTAC", o.DoInquiryTAC(arg.pin))) get(["IccSeqNo", "TAC"]);

line("step", "login", "Login");
put("login", ["nono", "SessionKey"]);
if (call("DoLoginTAC", o.DoLoginTAC())) get(["SessionTAC"]);

line("step", "transfer", "Transfer");
put("transfer", transferInputs);
if (call("DoTransferTAC", o.DoTransferTAC(arg.pin))) get(fourOutputs);

line("step", "tax", "Tax");
put("tax", ["SessionKey", "PCode", "Amount", "FdId", "FdChkCode", "ServerDateTime", "FeeType", "FeeName",
            "AccountNo", "InAccountNo"]);
if (call("DoPayTaxTAC", o.DoPayTaxTAC(arg.pin))) get(fourOutputs);

line("step", "keypad", "Keypad");
put("keypad", ["SessionKey"]);
if (call("DoInput", o.DoInput())) get(["Value", "ValueTAC"]);

line("step", "connect2", "Second-generation reader");
call("DisconnectCard", o.DisconnectCard());
o.ReaderName = arg.secondGenReader;
call("SetReaderType", o.SetReaderType("2"));
call("ConnectCard", o.ConnectCard());
call("ReadBasicData", o.ReadBasicData());

line("step", "inquiry2", "Inquiry on the reader");
put("inquiry2", ["PCode", "ServerDateTime", "IdNo"]);
if (call("DoInquiryTAC", o.DoInquiryTAC(""))) get(["IccSeqNo", "TAC"]);

line("step", "transfer2", "Transfer on the reader");
put("transfer2", transferInputs);
if (call("DoTransferTAC", o.DoTransferTAC(""))) get(fourOutputs);

line("step", "end", "End");
call("DisconnectCard", o.DisconnectCard());
call("DisconnectDriver", o.DisconnectDriver());
line("visit", "done");
