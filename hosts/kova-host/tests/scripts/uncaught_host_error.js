// An error the host raises, not caught: message and line to stderr, exit 1.
WScript.Echo("before");
var a = 1;

var o = new ActiveXObject("No.Such.Control");
WScript.Echo("after");
