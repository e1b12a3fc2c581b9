// An error of the script engine itself.
var nothing = null;
nothing.member = 1;
