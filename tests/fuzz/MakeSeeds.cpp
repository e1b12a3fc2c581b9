// Writes the fuzzer's seed corpus and dictionary from the member table:
//   kova_fuzz_seeds CORPUS_DIR DICTIONARY_FILE
// One program per member (the reader connected, the inputs of a payment
// set, the member called with ordinary arguments) and one per card flow on
// each reader type and dialog path; the dictionary holds the step that calls
// each member and the status words worth trying.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/MemberTable.h"
#include "tests/fuzz/ProgramWriter.h"

namespace {

using kova::MemberKind;
using kova::fuzz::ProgramWriter;
using kova::fuzz::UserAct;
using W = ProgramWriter;

constexpr std::uint8_t kPlain = 0, kSecondGen = 1;
// A position in PcscFunctions(), where 5 is SCardTransmit. The bare 2 and 3 used further down are
// SCardListReadersA and SCardConnectA.
constexpr std::uint8_t kTransmit = 5;
// Steering lines (Program.cpp's table).
constexpr std::uint8_t kRandom = 0, kUserPin = 7, kUserNewPin = 8, kUserConfirm = 9, kUserCancel = 10;

// The reader name is put between listing the readers and connecting the card. ReaderType comes
// last, so the steps a seed appends start with the type given here.
W Connected(std::uint8_t reader, std::int32_t type) {
    W w;
    w.Method("ConnectDriver").Method("ListReadersName");
    w.Put("ReaderName", W::K(kova::fuzz::ReaderNames()[reader]));
    w.Method("ConnectCard").Put("ReaderType", W::I(type));
    return w;
}

// One full set of inputs serves all the transactions, and only pcode differs between them. The
// texts are also entries of KnownTexts(). InAccountNo ends in 456, which the keypad seeds rely on.
void Inputs(W& w, const char* pcode) {
    w.Put("nono", W::K("009012001014003016005018001000013002015004017006"));
    w.Put("SessionKey", W::K("2BC65EEFF2CC44847B8C76F574A808BC"));
    w.Put("FdId", W::K("FD000001")).Put("FdChkCode", W::K("CHK00001")).Put("Amount", W::K("1500"));
    w.Put("ServerDateTime", W::K("20240315093005")).Put("FeeType", W::K("TAX01")).Put("FeeName", W::K("牌照稅"));
    w.Put("AccountNo", W::K("0050123456789012")).Put("InAccountNo", W::K("1234567890123456"));
    w.Put("InBankNo", W::K("00812345")).Put("MerchantId", W::K("M00000000000000000000000000042"));
    w.Put("IdNo", W::K("A123456789")).Put("ID", W::K("A123456789")).Put("CTelNo", W::K("0912345678"));
    w.Put("ApplyType", W::I(1)).Put("PCode", W::K(pcode));
}

// The plain reader's re-insert confirmation: a second, the card out, back, OK.
void Reinsert(W& w) {
    // RunModal plays these in order. The seconds between the card acts let the dialog's timers run
    // while the card is in its new state; acts left over when a dialog ends stay queued for the
    // next one.
    w.DialogUser({{UserAct::Seconds, 1}, {UserAct::PullCard, kPlain}, {UserAct::Seconds, 1},
                  {UserAct::PutBack, kPlain}, {UserAct::Seconds, 1}, {UserAct::Click, 1}});
}

// The name becomes the file name in CORPUS_DIR, so a second seed with the same name would
// overwrite the first.
struct Seed {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

std::vector<Seed> Flows() {
    std::vector<Seed> out;
    // The prefix keeps these names apart from the "member-" names of PerMember.
    auto add = [&out](std::string name, const W& w) { out.push_back({"flow-" + std::move(name), w.Bytes()}); };
    {
        W w = Connected(kPlain, 1);
        w.Method("ReadBasicData").Method("ReadAuthInAcctNo").Method("VerifyPIN", {W::K("1234")}).Method("ReadTACLog");
        w.Get("AccountNo0").Get("CardNo").Get("TACLog0").Get("ErrorInfo");
        add("reads", w);
    }
    for (std::int32_t type : {1, 2, 3}) {
        // Type 1 runs on the plain reader, types 2 and 3 on the second-generation one, whose user
        // is scripted through steering lines.
        const std::uint8_t reader = type == 1 ? kPlain : kSecondGen;
        const std::string t = std::to_string(type);
        // For type 2 the PIN 1234 is in the steering line, as typed on the reader; for types 1 and
        // 3 it is the member's argument.
        const char* pin = type == 2 ? "" : "1234";
        auto arg = [pin] { return *pin ? W::K(pin) : W::Empty(); };
        {
            W w = Connected(reader, type);
            if (type == 2) w.Steer(reader, kUserPin);
            if (type == 3) w.Steer(reader, kUserConfirm);
            w.Method("VerifyPIN", {arg()});
            add("VerifyPIN-type" + t, w);
        }
        {
            W w = Connected(reader, type);
            if (type == 2) w.Steer(reader, kUserNewPin);
            if (type == 3) w.Steer(reader, kUserConfirm);
            // The steering line for type 2 carries pin=1234 and new-pin=5678, the same change the
            // other types pass as arguments.
            w.Method("ChangePIN", {type == 2 ? W::Empty() : W::K("1234"), type == 2 ? W::Empty() : W::K("5678")});
            add("ChangePIN-type" + t, w);
        }
        // A transaction member with the two PCode values it is run with. Equal values mean that
        // the member has one variant here.
        struct Tx {
            const char* member;
            const char* brief;
            const char* detailed;
        };
        const Tx txs[] = {{"DoInquiryTAC", "2500", "2500"}, {"DoPayTaxTAC", "2531", "2530"},
                          {"DoPayFeeTAC", "2564", "2560"},  {"DoPayMoneyTAC", "2541", "2540"},
                          {"DoTransferTAC", "2521", "2000"}, {"DoNBTransferTAC", "2524", "2000"},
                          {"DoApplyTAC", "2500", "2500"}};
        for (const Tx& tx : txs) {
            for (bool detailed : {false, true}) {
                // Comparing through std::string compares the characters, not the pointers. Two of
                // the seven members have equal codes, so each type gets 2 + 5 * 2 = 12 programs.
                if (detailed && std::string(tx.brief) == tx.detailed) continue;
                W w = Connected(reader, type);
                Inputs(w, detailed ? tx.detailed : tx.brief);
                // What the users do has to be written before the call: the call runs its dialogs
                // to their end before the interpreter reads another step.
                if (type == 1) Reinsert(w);
                if (type == 2) w.Steer(reader, kUserPin).Steer(reader, kUserPin);
                if (type == 3) w.Steer(reader, kUserConfirm);
                w.Method(tx.member, {arg()});
                w.Get("TAC").Get("IccSeqNo").Get("EncOutAccountNo").Get("SessionTAC").Get("EncID").Get("ErrorInfo");
                add(std::string(tx.member) + "-type" + t + (detailed ? "-detailed" : ""), w);
            }
        }
        {
            W w = Connected(reader, type);
            Inputs(w, "2500");
            // The steering line cancels at the reader and the key act presses the second key of a
            // dialog, so there is a refusal waiting on either path.
            w.Steer(reader, kUserCancel).DialogUser({{UserAct::Key, 1}});
            w.Method("DoInquiryTAC", {arg()});
            add("DoInquiryTAC-type" + t + "-cancelled", w);
        }
    }
    {
        W w = Connected(kPlain, 1);
        Inputs(w, "2500");
        w.Method("VerifyPIN", {W::K("1234")}).Method("DoLoginTAC").Get("SessionTAC");
        add("DoLoginTAC", w);
    }
    {
        W w = Connected(kPlain, 1);
        w.Steer(kPlain, kRandom).Method("DoActiveTAC").Get("RandomNo");
        w.Put("Key", W::K("5DC8D5A6AF38131B")).Put("aPIN", W::K("5678FFFFFFFFFFFF"));
        w.Method("SetCardActive").Method("SetPinActive").Method("SetCardData");
        add("activation", w);
    }
    {
        W w = Connected(kPlain, 1);
        w.Method("DoInput").Get("Value").Get("ValueTAC");
        add("DoInput", w);
    }
    // The card misbehaving: pulled before an exchange, a PC/SC call failing,
    // answers no card gives.
    {
        W w = Connected(kPlain, 1);
        Inputs(w, "2500");
        // The pull is armed first and goes off inside the inquiry. Insert then puts the same card
        // back, and the second inquiry runs after a new ConnectCard without the inputs being put
        // again.
        w.PullBefore(kTransmit, 2, kPlain).Method("DoInquiryTAC", {W::K("1234")}).Insert(kPlain);
        w.Method("ConnectCard").Method("DoInquiryTAC", {W::K("1234")});
        add("pulled-in-inquiry", w);
    }
    {
        W w = Connected(kPlain, 1);
        w.FailNext(kTransmit, 0).Method("ReadBasicData").FailNext(3, 5).Method("ConnectCard");
        add("pcsc-failing", w);
    }
    {
        W w = Connected(kPlain, 1);
        w.AnswerRaw(kPlain, 0xB2, {0x61, 0x10}).Method("ReadBasicData");
        // In ISO 7816 a 61 xx answer announces more data and 6C xx a wrong expected length. The
        // single byte further down is too short to hold a status word at all.
        w.AnswerRaw(kPlain, 0xB2, {0x6C, 0x04}).Method("ReadAuthInAcctNo");
        w.AnswerRaw(kPlain, -1, {0x01}).Method("ReadTACLog");
        w.AnswerStatus(kPlain, 0x6602).Method("VerifyPIN", {W::K("1234")});
        add("odd-answers", w);
    }
    {
        W w = Connected(kPlain, 1);
        // Card 2 is other.card in CardFiles(), so the checks meet a different card from the one
        // connected.
        w.Swap(kPlain, 2).Method("CheckCardChange").Method("CheckCardInsert").Method("ConnectCard");
        w.Method("DisconnectCard").Method("DisconnectDriver");
        add("swapped", w);
    }
    // Answers that go through unchanged: a PC/SC code no table has, a status
    // word no card gives, Enter on the reader's PIN dialog (code 1).
    {
        W w = Connected(kPlain, 1);
        w.FailNextWith(kTransmit, 1024).Method("ReadBasicData").FailNextWith(2, -1).Method("ListReadersName");
        // The bytes 04 00 make the status word 0x0400, which is 1024 again. It lies outside the
        // 6xxx and 9xxx ranges, so the interpreter accepts it as a result only because it notes
        // the codes it injects.
        w.AnswerRaw(kPlain, -1, {0x04, 0x00}).Method("ConnectCard");
        add("codes-passed-through", w);
    }
    {
        W w = Connected(kSecondGen, 2);
        w.DialogUser({{UserAct::Key, 0}}).Method("VerifyPIN", {W::Empty()});
        add("enter-on-pin-dialog", w);
    }
    // The plain reader's transfer confirmation: the card out and back, the
    // in-account's last three digits on the keypad (keys 2 + digit), Enter.
    for (const char* member : {"DoTransferTAC", "DoNBTransferTAC"}) {
        W w = Connected(kPlain, 1);
        Inputs(w, "2000");
        // The in-account 1234567890123456 ends in 4, 5, 6, which gives keys 6, 7 and 8; key 0 is
        // Enter. Changing InAccountNo in Inputs means changing these keys too.
        w.DialogUser({{UserAct::Seconds, 1}, {UserAct::PullCard, kPlain}, {UserAct::Seconds, 1},
                      {UserAct::PutBack, kPlain}, {UserAct::Seconds, 1}, {UserAct::Key, 6}, {UserAct::Key, 7},
                      {UserAct::Key, 8}, {UserAct::Key, 0}});
        w.Method(member, {W::K("1234")}).Get("TAC").Get("EncOutAccountNo");
        add(std::string(member) + "-type1-keypad", w);
    }
    // A session block published by another program, adopted by the engine
    // made at the first call; an old OS (the session reopened before each
    // verification).
    for (std::uint8_t fill : {0x00, 0x01, 0xFF}) {
        W w;
        // Connected is not used here, because its first member call would create the engine before
        // the block and the OS version were set.
        w.SharedBlockFilled(fill).Os(4);
        w.Method("ConnectCard").Method("ReadBasicData").Method("VerifyPIN", {W::K("1234")});
        add("shared-block-" + std::to_string(fill), w);
    }
    // Many readers, odd names, a reader unplugged.
    {
        W w;
        // The interpreter numbers the added names from 0 to 19, which makes 24 readers with its
        // own four. A later AddReaders with count 0 unplugs a reader instead.
        w.AddReaders(20, "Reader \x01\xFF").Method("ConnectDriver").Method("ListReadersName").Get("ReaderCount");
        w.Get("Reader9").AddReaders(0, "").Method("ListReadersName").Method("ConnectCard");
        add("many-readers", w);
    }
    return out;
}

std::vector<Seed> PerMember() {
    std::vector<Seed> out;
    for (const kova::Member& m : kova::Members()) {
        W w = Connected(kPlain, 1);
        Inputs(w, "2500");
        std::vector<W::Arg> args;
        // An integer parameter gets 1 and any other gets "1234", which is long enough for the
        // interpreter to track when the parameter is a PIN.
        for (std::size_t i = 0; i < m.paramCount; ++i)
            args.push_back(m.params[i].type == kova::ValueType::Int32 ? W::I(1) : W::K("1234"));
        w.Call(m.name, m.kind, args);
        // The kind is part of the name so that the get and the put of one property do not share a
        // file.
        out.push_back({std::string("member-") + kova::KindName(m.kind) + "-" + m.name, w.Bytes()});
    }
    return out;
}

std::string Escaped(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    for (std::uint8_t b : bytes) {
        char buf[8];
        // Printable bytes are escaped as well, so quotes and backslashes need no case of their
        // own: 0x22 becomes \x22.
        std::snprintf(buf, sizeof buf, "\\x%02X", b);
        out += buf;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR DICTIONARY_FILE\n", argv[0]);
        return 2;
    }
    std::vector<Seed> seeds = PerMember();
    for (Seed& s : Flows()) seeds.push_back(std::move(s));
    for (const Seed& s : seeds) {
        // Binary mode keeps a 0x0A byte in a program from being translated on platforms that do
        // so. The stream does not create CORPUS_DIR, so the directory must exist.
        std::ofstream file(std::string(argv[1]) + "/" + s.name, std::ios::binary);
        file.write(reinterpret_cast<const char*>(s.bytes.data()), static_cast<std::streamsize>(s.bytes.size()));
        if (!file) {
            std::fprintf(stderr, "cannot write %s/%s\n", argv[1], s.name.c_str());
            return 1;
        }
    }
    std::ofstream dict(argv[2]);
    dict << "# The fuzzer's dictionary, written by kova_fuzz_seeds from the member table.\n";
    dict << "# A call of each member (step 0, DISPID, kind):\n";
    for (const kova::Member& m : kova::Members()) {
        // The three bytes are what the interpreter reads for a call: the step, then the DISPID and
        // the kind that Pick looks up. A changed operand order there must be repeated here.
        dict << "call_" << kova::KindName(m.kind) << "_" << m.name << "=\""
             << Escaped({0, static_cast<std::uint8_t>(m.dispid), static_cast<std::uint8_t>(m.kind)}) << "\"\n";
    }
    dict << "# Status words and answers worth trying:\n";
    for (unsigned sw : {0x9000u, 0x6110u, 0x6C04u, 0x6602u, 0x6608u, 0x6610u, 0x6620u, 0x69F0u, 0x6A82u, 0x6A83u,
                        0x6700u, 0x6982u, 0x6985u, 0x6300u, 0x6E00u, 0x6D00u, 0x6F00u}) {
        char buf[64];
        // The high byte comes first, as a card sends it: 0x6110 gives sw_6110="\x61\x10".
        std::snprintf(buf, sizeof buf, "sw_%04X=\"\\x%02X\\x%02X\"\n", sw, sw >> 8, sw & 0xFF);
        dict << buf;
    }
    // UTF-16 units with the low byte first: 0xD800, 0xDC00 and 0x4E00.
    dict << "surrogate_high=\"\\x00\\xD8\"\nsurrogate_low=\"\\x00\\xDC\"\ncjk=\"\\x00\\x4E\"\n";
    std::printf("%zu seeds in %s, dictionary %s\n", seeds.size(), argv[1], argv[2]);
    // A stream stays failed once a write or the opening fails, so this one test covers the
    // dictionary lines written above.
    return dict ? 0 : 1;
}
