#include "tools/fisc-card/FiscCard.h"

#include <algorithm>

namespace kova::fisc {

bool CommandMatch::Matches(std::span<const std::uint8_t> apdu) const {
    if (ins && (apdu.size() < 2 || apdu[1] != *ins)) return false;
    if (p1 && (apdu.size() < 3 || apdu[2] != *p1)) return false;
    return true;
}

FiscCard::FiscCard(CardDescription card) : card_(std::move(card)), app_(card_), reader_(card_.reader) {}

std::shared_ptr<FiscCard> FiscCard::FromFile(const std::string& path, std::string* error) {
    DescriptionResult r = LoadCardDescription(path);
    if (!r.card) {
        if (error) *error = r.ErrorText(path);
        return nullptr;
    }
    return std::make_shared<FiscCard>(std::move(*r.card));
}

std::vector<std::uint8_t> FiscCard::Exchange(std::span<const std::uint8_t> apdu) {
    // The host's entry goes in first, so that what the reader sends to the
    // card on its behalf follows it in the log. The older half of a full log
    // goes before the entry is made.
    if (!keepWholeLog_ && log_.size() >= 2 * kKeptLogEntries)
        log_.erase(log_.begin(), log_.begin() + static_cast<std::ptrdiff_t>(kKeptLogEntries));
    const std::size_t at = log_.size();
    log_.push_back({LogEntry::Origin::Host, Bytes(apdu.begin(), apdu.end())});
    bool injected = false;
    Bytes response;
    try {
        response = Answer(apdu, injected);
    } catch (...) {
        response = Respond(sw::kNoDiagnosis);
    }
    log_[at].response = response;
    log_[at].injected = injected;
    return response;
}

Bytes FiscCard::Answer(std::span<const std::uint8_t> apdu, bool& injected) {
    const auto rule = std::find_if(answers_.begin(), answers_.end(), [&](ForcedAnswer& a) {
        if (!a.match.Matches(apdu)) return false;
        if (a.passesLeft == 0) return true;
        --a.passesLeft;
        return false;
    });
    if (rule != answers_.end()) {
        Bytes response = std::move(rule->response);
        answers_.erase(rule);
        injected = true;
        return response;
    }
    if (reader_ == ReaderKind::SecondGen) {
        const auto toCard = [this](const Bytes& command) {
            log_.push_back({LogEntry::Origin::Reader, command});
            Bytes answer = CardAnswer(command);
            log_.back().response = answer;
            return answer;
        };
        if (auto answer = user_.Handle(apdu, toCard)) return *answer;
    }
    return CardAnswer(apdu);
}

Bytes FiscCard::CardAnswer(std::span<const std::uint8_t> apdu) {
    const auto command = ParseCommand(apdu);
    if (!command) return Respond(sw::kWrongLength);
    return app_.Answer(*command);
}

void FiscCard::AnswerNext(std::uint16_t status, CommandMatch match) { AnswerNextRaw(Respond(status), match); }

void FiscCard::AnswerNextRaw(Bytes response, CommandMatch match) {
    answers_.push_back({std::move(response), match, match.pass});
}

void FiscCard::Restore() {
    app_ = FiscApplication(card_);
    reader_ = card_.reader;
    user_ = SecondGenReader();
    answers_.clear();
}

void FiscCard::Replace(CardDescription card) {
    card_ = std::move(card);
    Restore();
}

}  // namespace kova::fisc
