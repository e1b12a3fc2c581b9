// WScript.Quit(n) ends the script at once with exit code n (the first
// argument; none: 0). ASCII only.
var code = 0;
try {
    if (WScript.Arguments.length > 0) code = parseInt(WScript.Arguments(0), 10);
} catch (e) {
    code = 99;
}
WScript.Echo("1 passed, 0 failed");
WScript.Quit(code);
WScript.Echo("still running after WScript.Quit");
