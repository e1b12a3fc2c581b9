#include "platform/memory/InMemoryCardLayer.h"

#include <algorithm>
#include <cstring>

namespace kova {

void InMemoryCardLayer::AddReader(const std::string& name) { slots_.push_back(Slot{name}); }

void InMemoryCardLayer::RemoveReader(const std::string& name) {
    std::erase_if(slots_, [&](const Slot& s) { return s.name == name; });
}

void InMemoryCardLayer::Insert(const std::string& reader, std::shared_ptr<SimCard> card) {
    Slot* slot = FindSlot(reader);
    if (!slot) return;
    slot->card = std::move(card);
    slot->insertion = ++insertions_;
    slot->exclusiveHolder = 0;
    slot->sharedHolders = 0;
    if (slot->card) slot->card->Reset();
}

void InMemoryCardLayer::Pull(const std::string& reader) {
    if (Slot* slot = FindSlot(reader)) {
        slot->card.reset();
        slot->insertion = ++insertions_;
        slot->exclusiveHolder = 0;
        slot->sharedHolders = 0;
    }
}

std::vector<std::string> InMemoryCardLayer::ReaderNames() const {
    std::vector<std::string> names;
    for (const auto& s : slots_) names.push_back(s.name);
    return names;
}

std::shared_ptr<SimCard> InMemoryCardLayer::CardIn(const std::string& reader) const {
    for (const auto& s : slots_)
        if (s.name == reader) return s.card;
    return nullptr;
}

void InMemoryCardLayer::FailNext(const std::string& function, std::int32_t code) {
    failNext_[function].push_back(code);
}

void InMemoryCardLayer::FailAlways(const std::string& function, std::int32_t code) {
    if (code == 0)
        failAlways_.erase(function);
    else
        failAlways_[function] = code;
}

std::vector<InMemoryCardLayer::CallRecord> InMemoryCardLayer::CallsOf(const std::string& function) const {
    std::vector<CallRecord> out;
    for (const auto& c : calls_)
        if (c.function == function) out.push_back(c);
    return out;
}

std::vector<std::vector<std::uint8_t>> InMemoryCardLayer::SentApdus() const {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& c : calls_)
        if (c.function == "SCardTransmit") out.push_back(c.apdu);
    return out;
}

InMemoryCardLayer::Slot* InMemoryCardLayer::FindSlot(const std::string& name) {
    for (auto& s : slots_)
        if (s.name == name) return &s;
    return nullptr;
}

void InMemoryCardLayer::BeforeCall(const std::string& function, std::size_t nth, std::function<void()> action) {
    hook_ = Hook{function, nth, std::move(action)};
}

void InMemoryCardLayer::AfterExchange(std::size_t nth, std::function<void()> action) {
    afterExchange_ = Hook{"SCardTransmit", nth, std::move(action)};
}

std::optional<std::int32_t> InMemoryCardLayer::Injected(const std::string& function) {
    if (hook_.action && hook_.function == function) {
        if (hook_.callsLeft == 0) {
            auto action = std::move(hook_.action);
            hook_.action = nullptr;
            action();
        } else {
            --hook_.callsLeft;
        }
    }
    auto next = failNext_.find(function);
    if (next != failNext_.end() && !next->second.empty()) {
        std::int32_t code = next->second.front();
        next->second.erase(next->second.begin());
        return code;
    }
    auto always = failAlways_.find(function);
    if (always != failAlways_.end()) return always->second;
    return std::nullopt;
}

std::int32_t InMemoryCardLayer::Record(CallRecord record) {
    // The older half goes at once when the record is full: one move per call
    // on average.
    if (!keepEveryCall_ && calls_.size() >= 2 * kKeptCalls)
        calls_.erase(calls_.begin(), calls_.begin() + static_cast<std::ptrdiff_t>(kKeptCalls));
    calls_.push_back(std::move(record));
    return calls_.back().result;
}

std::int32_t InMemoryCardLayer::EstablishContext(std::uint32_t scope, ScardContext& context) {
    CallRecord r{"SCardEstablishContext"};
    r.arg1 = scope;
    if (auto code = Injected(r.function)) {
        r.result = *code;
        return Record(r);
    }
    context = nextContext_++;
    contexts_.insert(context);
    r.handle = context;
    return Record(r);
}

std::int32_t InMemoryCardLayer::ReleaseContext(ScardContext context) {
    CallRecord r{"SCardReleaseContext"};
    r.handle = context;
    if (auto code = Injected(r.function)) {
        r.result = *code;
        return Record(r);
    }
    if (contexts_.erase(context) == 0) r.result = scard::kInvalidHandle;
    return Record(r);
}

std::int32_t InMemoryCardLayer::ListReaders(ScardContext context, char* buffer, std::uint32_t& length) {
    CallRecord r{"SCardListReadersA"};
    r.handle = context;
    r.arg1 = length;
    if (auto code = Injected(r.function)) {
        r.result = *code;
        return Record(r);
    }
    // A null context is accepted, as WinSCard does.
    if (context != 0 && !contexts_.count(context)) {
        r.result = scard::kInvalidHandle;
        return Record(r);
    }
    if (slots_.empty()) {
        r.result = scard::kNoReadersAvailable;
        return Record(r);
    }
    std::string multi;
    for (const auto& s : slots_) {
        multi += s.name;
        multi.push_back('\0');
    }
    multi.push_back('\0');
    if (multi.size() > length) {
        length = static_cast<std::uint32_t>(multi.size());
        r.result = scard::kInsufficientBuffer;
        return Record(r);
    }
    std::memcpy(buffer, multi.data(), multi.size());
    length = static_cast<std::uint32_t>(multi.size());
    return Record(r);
}

std::int32_t InMemoryCardLayer::Connect(ScardContext context, const std::string& reader, std::uint32_t shareMode,
                                        std::uint32_t preferredProtocols, ScardHandle& handle,
                                        std::uint32_t& activeProtocol) {
    CallRecord r{"SCardConnectA", reader, context, shareMode, preferredProtocols};
    if (auto code = Injected(r.function)) {
        r.result = *code;
        return Record(r);
    }
    if (!contexts_.count(context)) {
        r.result = scard::kInvalidHandle;
        return Record(r);
    }
    Slot* slot = FindSlot(reader);
    if (!slot) {
        r.result = scard::kUnknownReader;
        return Record(r);
    }
    if (!slot->card) {
        r.result = scard::kRemovedCard;  // WinSCard's answer for an empty reader
        return Record(r);
    }
    const bool exclusive = shareMode == scard::kShareExclusive;
    if (slot->exclusiveHolder != 0 || (exclusive && slot->sharedHolders > 0)) {
        r.result = scard::kSharingViolation;
        return Record(r);
    }
    const std::uint32_t protocol = (preferredProtocols & scard::kProtocolT1) ? scard::kProtocolT1
                                   : (preferredProtocols & scard::kProtocolT0) ? scard::kProtocolT0
                                                                               : 0;
    if (protocol == 0) {
        r.result = scard::kProtoMismatch;
        return Record(r);
    }
    handle = nextHandle_++;
    activeProtocol = protocol;
    connections_[handle] = Connection{reader, slot->insertion, slot->resets, protocol, exclusive};
    if (exclusive)
        slot->exclusiveHolder = handle;
    else
        ++slot->sharedHolders;
    r.handle = handle;
    return Record(r);
}

std::int32_t InMemoryCardLayer::Disconnect(ScardHandle handle, std::uint32_t disposition) {
    CallRecord r{"SCardDisconnect", "", handle, disposition};
    if (auto code = Injected(r.function)) {
        r.result = *code;
        return Record(r);
    }
    auto it = connections_.find(handle);
    if (it == connections_.end()) {
        r.result = scard::kInvalidHandle;
        return Record(r);
    }
    r.reader = it->second.reader;
    if (Slot* slot = FindSlot(it->second.reader); slot && slot->insertion == it->second.insertion) {
        if (slot->exclusiveHolder == handle)
            slot->exclusiveHolder = 0;
        else if (slot->sharedHolders > 0)
            --slot->sharedHolders;
        if (slot->card && (disposition == scard::kResetCard || disposition == scard::kUnpowerCard)) {
            slot->card->Reset();
            ++slot->resets;
        }
    }
    connections_.erase(it);
    return Record(r);
}

std::int32_t InMemoryCardLayer::Transmit(ScardHandle handle, const SendHeader& header, const std::uint8_t* send,
                                         std::uint32_t sendLength, std::uint8_t* recv, std::uint32_t& recvLength) {
    CallRecord r{"SCardTransmit", "", handle, header.protocol, recvLength};
    r.apdu.assign(send, send + sendLength);
    if (auto code = Injected(r.function)) {
        r.result = *code;
        return Record(r);
    }
    auto it = connections_.find(handle);
    if (it == connections_.end()) {
        r.result = scard::kInvalidHandle;
        return Record(r);
    }
    Connection& c = it->second;
    r.reader = c.reader;
    Slot* slot = FindSlot(c.reader);
    if (!slot || !slot->card || slot->insertion != c.insertion) {
        r.result = scard::kRemovedCard;
        return Record(r);
    }
    if (slot->resets != c.resets) {
        r.result = scard::kResetCardWarning;
        return Record(r);
    }
    if (header.protocol != 0 && header.protocol != c.protocol) {
        r.result = scard::kProtoMismatch;
        return Record(r);
    }
    const std::vector<std::uint8_t> response = slot->card->Exchange(std::span(send, sendLength));
    if (afterExchange_.action) {
        if (afterExchange_.callsLeft == 0) {
            auto action = std::move(afterExchange_.action);
            afterExchange_.action = nullptr;
            action();
            // The card may have left the reader with its answer.
            const auto still = connections_.find(handle);
            slot = still == connections_.end() ? nullptr : FindSlot(still->second.reader);
            if (!slot || !slot->card || slot->insertion != still->second.insertion) {
                r.result = scard::kRemovedCard;
                return Record(r);
            }
        } else {
            --afterExchange_.callsLeft;
        }
    }
    if (response.size() > recvLength) {
        r.result = scard::kInsufficientBuffer;
        return Record(r);
    }
    std::copy(response.begin(), response.end(), recv);
    recvLength = static_cast<std::uint32_t>(response.size());
    return Record(r);
}

std::int32_t InMemoryCardLayer::GetStatusChange(ScardContext context, std::uint32_t timeoutMs,
                                                std::vector<ReaderState>& states) {
    CallRecord r{"SCardGetStatusChangeA", states.empty() ? "" : states.front().reader, context, timeoutMs};
    if (auto code = Injected(r.function)) {
        r.result = *code;
        return Record(r);
    }
    if (!contexts_.count(context)) {
        r.result = scard::kInvalidHandle;
        return Record(r);
    }
    bool changed = false;
    for (auto& st : states) {
        Slot* slot = FindSlot(st.reader);
        if (!slot) {
            r.result = scard::kUnknownReader;
            return Record(r);
        }
        std::uint32_t now = slot->card ? scard::kStatePresent : scard::kStateEmpty;
        if (slot->exclusiveHolder) now |= scard::kStateExclusive;
        if (slot->sharedHolders) now |= scard::kStateInUse;
        st.atr = slot->card ? slot->card->Atr() : std::vector<std::uint8_t>{};
        const std::uint32_t known = st.currentState & ~scard::kStateChanged & 0xFFFF;
        if (st.currentState == scard::kStateUnaware || known != now) {
            st.eventState = now | scard::kStateChanged;
            changed = true;
        } else {
            st.eventState = now;
        }
    }
    if (!changed) {
        // Nothing changes in memory while the caller waits: the whole
        // time-out passes.
        sleptMs_ += timeoutMs;
        r.result = scard::kTimeout;
    }
    return Record(r);
}

std::optional<SharedSessionBlock> InMemoryCardLayer::ReadSharedSessionBlock() {
    calls_.push_back(CallRecord{"OpenFileMappingA", "FileMap"});
    return sharedBlock_;
}

void InMemoryCardLayer::Sleep(std::uint32_t milliseconds) {
    CallRecord r{"Sleep"};
    r.arg1 = milliseconds;
    sleptMs_ += milliseconds;
    Record(r);
}

}  // namespace kova
