// A thrown value that is not an Error keeps the line of its throw.
function fail() {
    var why = "boom";
    throw why;
}
fail();
