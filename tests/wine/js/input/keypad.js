// The keypad input (DoInput) under Windows' script host: the module shows
// its keypad (201) and the bench is the user (tools/wine/bench.sh input),
// clicking the keys at their places on the window; each "// keypad-user:"
// line below is one keypad, in the order they open. The token is of
// "KOVASession-Key1" under the key the nono text picks (as in the payment
// scripts); ValueTAC is the digits filled with "0" to whole blocks, AES-128
// ECB under that session key. No card is needed. ASCII only, every error
// caught here.
// keypad-user: 1 2 3 clear 4 ok
// keypad-user: 9 9 cancel
// keypad-user: 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 9 ok
// keypad-user: ok
var passed = 0, failed = 0;
function check(name, got, want) {
    if (got === want) { passed++; return; }
    failed++;
    WScript.Echo("FAIL " + name + ": got [" + got + "] (" + typeof got + "), want [" + want + "]");
}

try {
    var o = new ActiveXObject("KOVA_RUV.KOVACVS");
    check("Value before any input", o.Value, "");
    check("ValueTAC before any input", o.ValueTAC, "");

    // No token yet: refused before any keypad shows.
    check("DoInput without a token", o.DoInput(), 5043);
    check("its text", o.ErrorInfo, " SessionKey is not valid. (5043)");

    o.nono = "009012001014003016005018001000013002015004017006";
    o.SessionKey = "2BC65EEFF2CC44847B8C76F574A808BC";

    // 1, 2, 3, clear, 4, OK.
    check("DoInput 4", o.DoInput(), 0);
    check("its text", o.ErrorInfo, "Command successful. (0)");
    check("Value", o.Value, "4");
    check("ValueTAC", o.ValueTAC, "CA2351C1FD0AA41D8ADDD018147539ED");

    // 9, 9, Cancel: the earlier values stay.
    check("DoInput cancelled", o.DoInput(), 5036);
    check("its text", o.ErrorInfo, "User Cancel to do Txn Tac. (5036)");
    check("Value kept", o.Value, "4");
    check("ValueTAC kept", o.ValueTAC, "CA2351C1FD0AA41D8ADDD018147539ED");

    // Twenty-one clicks: the first twenty digits, two blocks.
    check("DoInput twenty digits", o.DoInput(), 0);
    check("Value of twenty", o.Value, "01234567890123456789");
    check("ValueTAC of twenty", o.ValueTAC,
          "0D2716B58827F47C07CCF92776B42A5D994A2A616BE388D36E3438E02C859830");

    // OK without a digit.
    check("DoInput without digits", o.DoInput(), 0);
    check("Value empty", o.Value, "");
    check("ValueTAC empty", o.ValueTAC, "");
} catch (e) {
    failed++;
    WScript.Echo("FAIL unexpected error: " + e.message);
}

WScript.Echo(passed + " passed, " + failed + " failed");
WScript.Quit(failed ? 1 : 0);
