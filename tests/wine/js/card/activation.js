// Card activation through the module under Windows' script host, on the
// emulated ordinary card behind the PC/SC bench's pcscd: the card's random
// number, the PIN and the card data written after EXTERNAL AUTHENTICATE, and
// what the card holds afterwards. The bench gives the card back as it was
// before every script, so its random numbers start again from the card's
// seed: the Keys below answer the first two (AES under the card's test key,
// tools/fisc-card/README.md). ASCII only, every error caught here.
var passed = 0, failed = 0;
function check(name, got, want) {
    if (got === want) { passed++; return; }
    failed++;
    WScript.Echo("FAIL " + name + ": got [" + got + "] (" + typeof got + "), want [" + want + "]");
}

try {
    var o = new ActiveXObject("KOVA_RUV.KOVACVS");
    check("ConnectDriver", o.ConnectDriver(), 0);
    o.ReaderName = "Plain Reader 00 00";
    check("SetReaderType", o.SetReaderType("1"), 0);
    check("ConnectCard", o.ConnectCard(), 0);

    check("DoActiveTAC", o.DoActiveTAC(), 0);
    check("RandomNo", o.RandomNo, "2245BD5FBB686F68");

    // A short Key is refused before the card sees anything.
    o.Key = "1713D54260C2803";
    o.aPIN = "5678FFFFFFFFFFFF";
    check("SetPinActive with 15 key digits", o.SetPinActive(), 6002);
    check("its text", o.ErrorInfo, " para input error. (6002)");

    o.Key = "1713D54260C28036";
    o.aSetData = "Y";
    o.aAccountNo0 = "0050000011112222";
    o.aAuthInAccountNo1 = "009000000000555566667777";
    check("SetCardActive", o.SetCardActive(), 0);
    check("its text", o.ErrorInfo, "Command successful. (0)");

    // A new connection resets the card: the PIN and the records stay.
    check("ConnectCard again", o.ConnectCard(), 0);
    check("VerifyPIN with the old PIN", o.VerifyPIN("1234"), 5031);
    check("its text", o.ErrorInfo, "PIN Error. (5031)");
    check("VerifyPIN with the new PIN", o.VerifyPIN("5678"), 0);
    check("ReadBasicData", o.ReadBasicData(), 0);
    check("AccountCount", o.AccountCount, 1);
    check("AccountNo0", o.AccountNo0, "0050000011112222");
    check("AccountNo2, written with zeros", o.AccountNo2, "0000000000000000");
    check("ReadAuthInAcctNo", o.ReadAuthInAcctNo(), 0);
    check("AuthInCount", o.AuthInCount, 1);
    check("AuthInBankNo1", o.AuthInBankNo1, "00900000");
    check("AuthInAccountNo1", o.AuthInAccountNo1, "0000555566667777");

    // The reset also forgot the random number: the card refuses the Key.
    check("SetCardData without a random number", o.SetCardData(), 27013);
    check("its text", o.ErrorInfo, "Other Error! (6985)");

    check("DoActiveTAC again", o.DoActiveTAC(), 0);
    check("the second RandomNo", o.RandomNo, "22EB92502318FA4E");
    o.Key = "4FB11CB9186689BB";
    // Eight Chinese characters: 16 bytes in code page 950, written as they are.
    o.aAccountNo3 = "\u4E00\u4E8C\u4E09\u56DB\u4E94\u516D\u4E03\u516B";
    o.aAccountNo5 = "0050999988887777";
    check("SetCardData", o.SetCardData(), 0);
    check("AccountCount after SetCardData", o.AccountCount, 3);
    check("AccountNo3 read back", o.AccountNo3, "\u4E00\u4E8C\u4E09\u56DB\u4E94\u516D\u4E03\u516B");
    check("AccountNo5 read back", o.AccountNo5, "0050999988887777");
    check("AuthInAccountNo1 read back", o.AuthInAccountNo1, "0000555566667777");

    check("DisconnectCard", o.DisconnectCard(), 0);
    check("DisconnectDriver", o.DisconnectDriver(), 0);
} catch (e) {
    failed++;
    WScript.Echo("FAIL unexpected error: " + e.message);
}

WScript.Echo(passed + " passed, " + failed + " failed");
WScript.Quit(failed ? 1 : 0);
