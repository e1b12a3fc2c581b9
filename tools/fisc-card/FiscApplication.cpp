#include "tools/fisc-card/FiscApplication.h"

#include <algorithm>

namespace kova::fisc {

namespace {

// Records of EF 1001 and EF 1002 open with two bytes the system does not
// use; this card puts the record number and the length of what follows.
Bytes MakeRecord(int number, const std::uint8_t* body, std::size_t length) {
    Bytes r(2 + length);
    r[0] = static_cast<std::uint8_t>(number);
    r[1] = static_cast<std::uint8_t>(length);
    std::copy(body, body + length, r.begin() + 2);
    return r;
}
Bytes MakeRecord(int number, const std::string& text) {
    return MakeRecord(number, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}
Bytes ZeroRecord(int number, std::size_t length) {
    const Bytes zeros(length, 0);
    return MakeRecord(number, zeros.data(), length);
}

// The records WRITE RECORD may replace, with the length their data must have.
struct Writable {
    std::uint16_t file;
    int first, last;
    std::size_t length;
};
const Writable kWritable[] = {
    {fid::kBasicData, 1, 1, 8},    // issuing bank
    {fid::kBasicData, 2, 2, 30},   // card remark
    {fid::kBasicData, 3, 10, 16},  // accounts 0..7
    {fid::kInAccounts, 1, 8, 24},  // bank number + account
};

std::uint16_t FileId(const Bytes& data) { return static_cast<std::uint16_t>(data[0] << 8 | data[1]); }

}  // namespace

const FiscApplication::Handler FiscApplication::kHandlers[] = {
    {0xA4, &FiscApplication::Select},
    {0xB2, &FiscApplication::ReadRecord},
    {0xB0, &FiscApplication::ReadBinary},
    {0xD2, &FiscApplication::WriteRecord},
    {0x20, &FiscApplication::Verify},
    {0xE2, &FiscApplication::Tac},
    {0x86, &FiscApplication::GetChallenge},
    {0x82, &FiscApplication::ExternalAuthenticate},
    {0x2C, &FiscApplication::ResetRetryCounter},
};

FiscApplication::FiscApplication(const CardDescription& card)
    : cardNumber_(card.cardNumber),
      pinBlock_(PinBlock(card.pin)),
      triesLeft_(card.triesLeft),
      sequence_(card.sequence),
      cardKey_(card.cardKey),
      activated_(card.activated),
      random_(card.randomSeed) {
    Records& basic = files_[fid::kBasicData];
    basic.resize(10);
    basic[0] = MakeRecord(1, card.issuerBank);
    basic[1] = MakeRecord(2, card.remark.data(), card.remark.size());
    for (int n = 3; n <= 10; ++n) {
        const auto it = card.accounts.find(n);
        basic[n - 1] = it != card.accounts.end() ? MakeRecord(n, it->second) : ZeroRecord(n, 16);
    }
    Records& in = files_[fid::kInAccounts];
    in.resize(8);
    for (int n = 1; n <= 8; ++n) {
        const auto it = card.inAccounts.find(n);
        in[n - 1] = it != card.inAccounts.end() ? MakeRecord(n, it->second.bank + it->second.account)
                                                : ZeroRecord(n, 24);
    }
    Records& log = files_[fid::kTacLog];
    log.resize(kTacLogRecords);
    for (const auto& [n, bytes] : card.log) log[n - 1] = bytes;
    for (const auto& [where, bytes] : card.rawRecords) files_[where.first][where.second - 1] = bytes;
}

void FiscApplication::PowerUp() {
    applicationSelected_ = false;
    currentFile_.reset();
    pinVerified_ = false;
    authenticated_ = false;
    challenge_.reset();
}

Bytes FiscApplication::Answer(const Command& c) {
    if (c.cla != 0x00) return Respond(sw::kClaNotSupported);
    const auto h = std::find_if(std::begin(kHandlers), std::end(kHandlers), [&](const Handler& x) { return x.ins == c.ins; });
    if (h == std::end(kHandlers)) return Respond(sw::kInsNotSupported);
    if (!applicationSelected_ && c.ins != 0xA4) return Respond(sw::kConditionsNotSatisfied);
    return (this->*h->answer)(c);
}

std::optional<Bytes> FiscApplication::Record(std::uint16_t file, int number) const {
    const auto it = files_.find(file);
    if (it == files_.end() || number < 1 || number > static_cast<int>(it->second.size())) return std::nullopt;
    return it->second[number - 1];
}

Bytes FiscApplication::Select(const Command& c) {
    if (c.p1 == 0x04) {  // by application identifier
        if (c.p2 != 0x00) return Respond(sw::kWrongP1P2);
        if (!std::equal(c.data.begin(), c.data.end(), std::begin(kFiscAid), std::end(kFiscAid)))
            return Respond(sw::kFileNotFound);
        applicationSelected_ = true;
        currentFile_.reset();
        return Respond(sw::kOk);
    }
    if ((c.p1 != 0x00 && c.p1 != 0x02) || c.p2 != 0x00) return Respond(sw::kWrongP1P2);
    if (c.data.size() != 2) return Respond(sw::kWrongLength);
    if (!applicationSelected_) return Respond(sw::kFileNotFound);
    const std::uint16_t file = FileId(c.data);
    if (file == fid::kPin) {
        // The PIN file refuses selection while the PIN is locked; RESET
        // RETRY COUNTER opens it again.
        if (triesLeft_ == 0) return Respond(sw::kPinLocked);
    } else if (!files_.count(file)) {
        return Respond(sw::kFileNotFound);
    }
    currentFile_ = file;
    return Respond(sw::kOk);
}

Bytes FiscApplication::ReadRecord(const Command& c) {
    if (c.hasLc) return Respond(sw::kWrongLength);
    if (c.p2 != 0x04 || c.p1 == 0) return Respond(sw::kWrongP1P2);
    if (!currentFile_) return Respond(sw::kNotAllowed);
    if (*currentFile_ == fid::kPin) return Respond(sw::kSecurityNotSatisfied);
    const Records& records = files_.at(*currentFile_);
    if (c.p1 > records.size()) return Respond(sw::kRecordNotFound);
    Bytes data = records[c.p1 - 1].value_or(Bytes{});
    if (c.le && *c.le != 0 && *c.le < data.size()) data.resize(*c.le);
    return Respond(sw::kOk, std::move(data));
}

// The card number answers READ BINARY whatever file is selected: the
// system reads it right after connecting to see which card is in.
Bytes FiscApplication::ReadBinary(const Command& c) {
    if (c.hasLc) return Respond(sw::kWrongLength);
    if (c.p1 & 0x80) return Respond(sw::kWrongP1P2);
    const std::size_t offset = static_cast<std::size_t>(c.p1 << 8 | c.p2);
    if (offset >= cardNumber_.size()) return Respond(sw::kWrongOffset);
    std::size_t count = cardNumber_.size() - offset;
    if (c.le && *c.le != 0) count = std::min<std::size_t>(count, *c.le);
    return Respond(sw::kOk, Bytes(cardNumber_.begin() + offset, cardNumber_.begin() + offset + count));
}

Bytes FiscApplication::WriteRecord(const Command& c) {
    if (c.p2 != 0x04 || c.p1 == 0) return Respond(sw::kWrongP1P2);
    if (!c.hasLc) return Respond(sw::kWrongLength);
    if (!currentFile_) return Respond(sw::kNotAllowed);
    if (*currentFile_ == fid::kPin) return WritePin(c);
    const auto w = std::find_if(std::begin(kWritable), std::end(kWritable), [&](const Writable& x) {
        return x.file == *currentFile_ && c.p1 >= x.first && c.p1 <= x.last;
    });
    if (w == std::end(kWritable))
        return Respond(*currentFile_ == fid::kTacLog ? sw::kNotAllowed : sw::kRecordNotFound);
    if (!authenticated_) return Respond(sw::kSecurityNotSatisfied);
    if (c.data.size() != w->length) return Respond(sw::kWrongLength);
    files_[*currentFile_][c.p1 - 1] = MakeRecord(c.p1, c.data.data(), c.data.size());
    return Respond(sw::kOk);
}

// Record 1 of EF 00C2 takes a new PIN block from a verified holder or an
// authenticated issuer. The try counter is left as it is.
Bytes FiscApplication::WritePin(const Command& c) {
    if (c.p1 != 1) return Respond(sw::kRecordNotFound);
    if (c.data.size() != pinBlock_.size()) return Respond(sw::kWrongLength);
    if (!pinVerified_ && !authenticated_) return Respond(sw::kPinNotVerified);
    std::copy(c.data.begin(), c.data.end(), pinBlock_.begin());
    return Respond(sw::kOk);
}

// A wrong PIN costs a try: 66 08 while tries are left, 66 20 for the one
// that uses the last try and for every VERIFY after it. A right PIN gives
// all tries back.
Bytes FiscApplication::Verify(const Command& c) {
    if (c.p1 != 0x00 || c.p2 != 0x10) return Respond(sw::kWrongP1P2);
    if (c.data.size() != pinBlock_.size()) return Respond(sw::kWrongLength);
    if (triesLeft_ == 0) return Respond(sw::kPinLocked);
    if (std::equal(c.data.begin(), c.data.end(), pinBlock_.begin())) {
        triesLeft_ = kMaxPinTries;
        pinVerified_ = true;
        return Respond(sw::kOk);
    }
    pinVerified_ = false;
    --triesLeft_;
    return Respond(triesLeft_ == 0 ? sw::kPinLocked : sw::kPinWrong);
}

// Answer: byte 0 the count of bytes after it (18), bytes 1-8 the sequence
// number as eight digits, bytes 9-10 zero, bytes 11-18 the TAC.
Bytes FiscApplication::Tac(const Command& c) {
    if (c.p1 != 0x10 || c.p2 != 0x80) return Respond(sw::kWrongP1P2);
    if (c.data.empty()) return Respond(sw::kWrongLength);
    if (!pinVerified_) return Respond(sw::kPinNotVerified);
    const std::uint32_t next = (sequence_ + 1) % 100000000u;
    const std::string seq = SequenceText(next);
    const Block8 tac = ComputeTac(cardKey_, seq, c.data);  // may throw: nothing changed yet
    sequence_ = next;

    Bytes answer{static_cast<std::uint8_t>(kTacResponseLength - 1)};
    answer.insert(answer.end(), seq.begin(), seq.end());
    answer.insert(answer.end(), {0x00, 0x00});
    answer.insert(answer.end(), tac.begin(), tac.end());

    // Log record (28 bytes): sequence number, the first 12 bytes of the
    // transaction text (zero-filled when shorter), the TAC.
    Bytes record(seq.begin(), seq.end());
    for (std::size_t i = 0; i < 12; ++i) record.push_back(i < c.data.size() ? c.data[i] : 0);
    record.insert(record.end(), tac.begin(), tac.end());
    AppendToLog(std::move(record));
    return Respond(sw::kOk, std::move(answer));
}

// Newest first: the new entry becomes record 1, the others move down one,
// and the oldest of a full log drops out.
void FiscApplication::AppendToLog(Bytes record) {
    Records& log = files_[fid::kTacLog];
    std::rotate(log.rbegin(), log.rbegin() + 1, log.rend());
    log.front() = std::move(record);
}

Bytes FiscApplication::GetChallenge(const Command& c) {
    if (c.p1 != 0x00 || c.p2 != 0x00) return Respond(sw::kWrongP1P2);
    if (c.hasLc || !c.le || (*c.le != 8 && *c.le != 0)) return Respond(sw::kWrongLength);
    Block8 random{};
    if (nextRandom_) {
        random = *nextRandom_;
        nextRandom_.reset();
    } else {
        const std::uint64_t r = random_();
        for (std::size_t i = 0; i < random.size(); ++i) random[i] = static_cast<std::uint8_t>(r >> (56 - 8 * i));
    }
    challenge_ = random;
    return Respond(sw::kOk, Bytes(random.begin(), random.end()));
}

// Accepts AuthAnswer(card key, last random number). The random number stays
// good for further authentications until the next random-number command, a
// reset, or a wrong answer. An activated card answers 66 02 and
// authenticates nothing.
Bytes FiscApplication::ExternalAuthenticate(const Command& c) {
    if (c.p1 != 0x00 || c.p2 != 0x18) return Respond(sw::kWrongP1P2);
    if (c.data.size() != 8) return Respond(sw::kWrongLength);
    if (activated_) return Respond(sw::kNothingToDo);
    if (!challenge_) return Respond(sw::kConditionsNotSatisfied);
    const Block8 expected = AuthAnswer(cardKey_, *challenge_);  // may throw: nothing changed yet
    if (!std::equal(c.data.begin(), c.data.end(), expected.begin())) {
        authenticated_ = false;
        challenge_.reset();
        return Respond(sw::kAuthFailed);
    }
    authenticated_ = true;
    return Respond(sw::kOk);
}

Bytes FiscApplication::ResetRetryCounter(const Command& c) {
    if (c.p1 != 0x00 || c.p2 != 0x00) return Respond(sw::kWrongP1P2);
    if (c.data.size() != 2) return Respond(sw::kWrongLength);
    if (FileId(c.data) != fid::kPin) return Respond(sw::kFileNotFound);
    if (!authenticated_) return Respond(sw::kSecurityNotSatisfied);
    triesLeft_ = kMaxPinTries;
    return Respond(sw::kOk);
}

}  // namespace kova::fisc
