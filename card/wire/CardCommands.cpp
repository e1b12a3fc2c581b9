#include "card/wire/CardCommands.h"

#include "layers/HexText.h"

namespace kova::card {
namespace {

constexpr std::string_view kCla = "00";
constexpr std::string_view kProprietaryCla = "80";

struct Ins {
    static constexpr std::string_view Select = "A4";
    static constexpr std::string_view ReadRecord = "B2";
    static constexpr std::string_view ReadBinary = "B0";
    static constexpr std::string_view WriteRecord = "D2";
    static constexpr std::string_view Verify = "20";
    static constexpr std::string_view Tac = "E2";
    static constexpr std::string_view ExternalAuthenticate = "82";
    static constexpr std::string_view Random = "86";
    static constexpr std::string_view ResetRetryCounter = "2C";
};

// P1 P2 of each form.
constexpr std::string_view kSelectByNameP1 = "04";
constexpr std::string_view kSelectByFidP1 = "02";
constexpr std::string_view kRecordP2 = "04";  // record number in P1
constexpr std::string_view kVerifyP2 = "10";
constexpr std::string_view kTacP1 = "10";
constexpr std::string_view kTacP2 = "80";
constexpr std::string_view kExternalAuthenticateP2 = "18";

constexpr std::string_view kAllFFBlock = "FFFFFFFFFFFFFFFF";
constexpr std::string_view kAllF0Block = "F0F0F0F0F0F0F0F0";

ApduText VerifyWith(std::string_view blockHex) {
    return ApduText(kCla, Ins::Verify, "00", kVerifyP2).WithData("08", blockHex);
}

}  // namespace

std::string ByteText(std::uint8_t value) { return ToHexText(std::span(&value, 1)); }

ApduText SelectFiscApplication() {
    return ApduText(kCla, Ins::Select, kSelectByNameP1, "00").WithData("08", kFiscApplicationId).WithLe("00");
}

ApduText SelectFile(const CardFile& file) {
    return ApduText(kCla, Ins::Select, kSelectByFidP1, "00").WithData("02", file.fid);
}

ApduText ReadRecord(int record) {
    return ApduText(kCla, Ins::ReadRecord, ByteText(static_cast<std::uint8_t>(record)), kRecordP2).WithLe("00");
}

ApduText ReadBinary() {
    return ApduText(kCla, Ins::ReadBinary, "00", "00").WithLe(ByteText(kCardNumberBytes));
}

ApduText WriteRecord(int record, std::uint8_t lc, std::string_view dataHex) {
    return ApduText(kCla, Ins::WriteRecord, ByteText(static_cast<std::uint8_t>(record)), kRecordP2)
        .WithData(ByteText(lc), dataHex);
}

ApduText Verify(const PinBlock& block) { return VerifyWith(block.Hex()); }

ApduText WritePin(const PinBlock& block) { return WritePin(std::string_view(block.Hex())); }

ApduText WritePin(std::string_view blockHex) { return WriteRecord(kPinRecord, kPinBlockBytes, blockHex); }

ApduText WriteAccount(int slot, std::string_view accountHex) {
    return WriteRecord(kFirstAccountRecord + slot, kAccountRecordBytes, accountHex);
}

ApduText WriteAuthInAccount(int slot, std::string_view bankAndAccountHex) {
    return WriteRecord(slot + 1, kAuthInRecordBytes, bankAndAccountHex);
}

ApduText TacCommand(std::uint8_t lc, std::string_view dataHex) {
    return ApduText(kCla, Ins::Tac, kTacP1, kTacP2).WithData(ByteText(lc), dataHex).WithLe("00");
}

ApduText ExternalAuthenticate(std::string_view keyHex) {
    return ApduText(kCla, Ins::ExternalAuthenticate, "00", kExternalAuthenticateP2).WithData("08", keyHex);
}

ApduText CardRandomNumber() { return ApduText(kCla, Ins::Random, "00", "00").WithLe("08"); }

ApduText ResetRetryCounter() {
    return ApduText(kCla, Ins::ResetRetryCounter, "00", "00").WithData("02", kPinFile.fid);
}

ApduText KeypadVerify(const std::string& readerName) {
    if (readerName == kKeypadVerifyFullCommandReader) return KeypadVerifyAllFF();
    return ApduText(kProprietaryCla, Ins::Verify, "00", kVerifyP2);
}

ApduText KeypadVerifyAllFF() { return VerifyWith(kAllFFBlock); }

ApduText KeypadChange() { return VerifyWith(kAllF0Block); }

}  // namespace kova::card
