// Does not compile: nothing runs.
WScript.Echo("never");
var x = ;
