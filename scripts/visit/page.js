// A web-ATM visit, as the bank's page drives the component: the readers,
// the card, its data, a balance inquiry, the login, a transfer and a tax
// payment on the plain reader, a number typed on the keypad, then a balance
// inquiry and a transfer on the second-generation reader.
//
// The page gets what the bank's server sent it as arguments NAME=VALUE:
//   plainReader=NAME secondGenReader=NAME   the readers the holder chose
//   pin=PIN                                 the PIN typed into the page
//   STEP.MEMBER=VALUE                       an input of that step, set on
//                                           the member before the step's call
// It prints one line per thing it does, fields separated by a tab:
//   step ID TITLE        a step begins
//   put MEMBER VALUE     the page set an input
//   call MEMBER CODE TEXT  the page called a member: its code and ErrorInfo
//   get MEMBER VALUE     the page read an output (only after a 0)
//   missing NAME         no argument gave that input (STEP.MEMBER) or reader
//   visit done           the last line
// Runs under kova-host and under a Windows script host.

var TAB = "\t";
function say() {
    var fields = [];
    for (var i = 0; i < arguments.length; i++) fields.push(String(arguments[i]));
    WScript.Echo(fields.join(TAB));
}

// The arguments, NAME=VALUE.
var given = {};
for (var i = 0; i < WScript.Arguments.length; i++) {
    var arg = WScript.Arguments.Item(i);
    var eq = arg.indexOf("=");
    if (eq > 0) given[arg.substring(0, eq)] = arg.substring(eq + 1);
}
var pin = given["pin"] || "";

// The steps of the visit: the reader each works on, the inputs it sets, the
// member it calls (with the PIN on a plain reader; on a second-generation
// reader of type 2 the holder types the PIN on the reader) and the outputs
// the page then reads and sends to the bank.
var steps = [
    {id: "readers", title: "Find the readers", calls: ["ConnectDriver", "ListReadersName"], readers: true},
    {id: "connect", title: "Connect to the card in the plain reader", reader: "plainReader", type: "1",
     calls: ["CheckCardInsert", "ConnectCard"], outputs: ["ReaderInsert"]},
    {id: "basic", title: "Read the card's basic data", calls: ["ReadBasicData"],
     outputs: ["IssuerBankNo", "CardNo", "AccountCount", "AccountNo0", "AccountNo1", "AccountNo2", "AccountNo3",
               "AccountNo4", "AccountNo5", "AccountNo6", "AccountNo7"]},
    {id: "inquiry", title: "Balance inquiry (the PIN from the page)", inputs: ["PCode", "ServerDateTime", "IdNo"],
     tac: "DoInquiryTAC", outputs: ["IccSeqNo", "TAC"]},
    {id: "login", title: "Login", inputs: ["nono", "SessionKey"], calls: ["DoLoginTAC"], outputs: ["SessionTAC"]},
    {id: "transfer", title: "Transfer on the plain reader",
     inputs: ["SessionKey", "PCode", "Amount", "FdId", "FdChkCode", "ServerDateTime", "AccountNo", "InBankNo",
              "InAccountNo"],
     tac: "DoTransferTAC", outputs: ["IccSeqNo", "TAC", "EncOutAccountNo", "SessionTAC"]},
    {id: "tax", title: "Tax payment on the plain reader",
     inputs: ["SessionKey", "PCode", "Amount", "FdId", "FdChkCode", "ServerDateTime", "FeeType", "FeeName",
              "AccountNo", "InAccountNo"],
     tac: "DoPayTaxTAC", outputs: ["IccSeqNo", "TAC", "EncOutAccountNo", "SessionTAC"]},
    {id: "keypad", title: "A number typed on the on-screen keypad", inputs: ["SessionKey"], calls: ["DoInput"],
     outputs: ["Value", "ValueTAC"]},
    {id: "connect2", title: "Connect to the card in the second-generation reader", disconnect: true,
     reader: "secondGenReader", type: "2", calls: ["ConnectCard", "ReadBasicData"], outputs: ["CardNo"]},
    {id: "inquiry2", title: "Balance inquiry (the PIN typed on the reader)",
     inputs: ["PCode", "ServerDateTime", "IdNo"], tac: "DoInquiryTAC", outputs: ["IccSeqNo", "TAC"]},
    {id: "transfer2", title: "Transfer on the second-generation reader",
     inputs: ["SessionKey", "PCode", "Amount", "FdId", "FdChkCode", "ServerDateTime", "AccountNo", "InBankNo",
              "InAccountNo"],
     tac: "DoTransferTAC", outputs: ["IccSeqNo", "TAC", "EncOutAccountNo", "SessionTAC"]},
    {id: "end", title: "Leave the card and the smart-card service", calls: ["DisconnectCard", "DisconnectDriver"]}
];

// Calls a member and reports its code and text; true on 0.
function call(kova, member, args, shown) {
    var rc = args.length ? kova[member](args[0]) : kova[member]();
    say("call", shown || member, rc, kova.ErrorInfo);
    return rc === 0;
}

function run(kova, step) {
    say("step", step.id, step.title);
    var ok = true, i;
    if (step.disconnect) ok = call(kova, "DisconnectCard", []);
    if (step.reader) {
        if (step.reader in given) {
            kova.ReaderName = given[step.reader];
            say("put", "ReaderName", kova.ReaderName);
        } else {
            say("missing", step.reader);
            ok = false;
        }
        ok = call(kova, "SetReaderType", [step.type], "SetReaderType(\"" + step.type + "\")") && ok;
    }
    var inputs = step.inputs || [];
    for (i = 0; i < inputs.length; i++) {
        var name = step.id + "." + inputs[i];
        if (!(name in given)) {
            say("missing", name);
            ok = false;
            continue;
        }
        kova[inputs[i]] = given[name];
        say("put", inputs[i], given[name]);
    }
    var calls = step.calls || [];
    for (i = 0; i < calls.length; i++) ok = call(kova, calls[i], []) && ok;
    if (step.tac) {
        var plain = kova.ReaderType == 1;
        ok = call(kova, step.tac, [plain ? pin : ""], step.tac + (plain ? "(PIN)" : "(\"\")")) && ok;
    }
    if (step.readers) {
        say("get", "ReaderCount", kova.ReaderCount);
        for (i = 0; i < kova.ReaderCount && i < 10; i++) say("get", "Reader" + i, kova["Reader" + i]);
    }
    // The outputs mean something only after a 0.
    var outputs = ok ? step.outputs || [] : [];
    for (i = 0; i < outputs.length; i++) say("get", outputs[i], kova[outputs[i]]);
}

try {
    var kova = new ActiveXObject("KOVA_RUV.KOVACVS");
    for (var s = 0; s < steps.length; s++) run(kova, steps[s]);
    say("visit", "done");
} catch (e) {
    say("error", e.message);
    WScript.Quit(1);
}
