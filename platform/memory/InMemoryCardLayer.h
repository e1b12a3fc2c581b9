// An in-memory card layer for fast tests and the script host: readers with
// names in a chosen order, cards inserted, pulled and swapped, WinSCard's
// answers, a record of every call, and failures on demand.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "layers/CardLayer.h"
#include "platform/memory/SimCard.h"

namespace kova {

class InMemoryCardLayer final : public CardLayer {
public:
    struct CallRecord {
        std::string function;             // "SCardConnectA", "SCardTransmit", ...
        std::string reader;               // for calls naming a reader
        std::uint64_t handle = 0;         // context or card handle passed
        std::uint32_t arg1 = 0, arg2 = 0;  // share mode / disposition / protocol / timeout...
        std::vector<std::uint8_t> apdu;   // SCardTransmit: the command sent
        std::int32_t result = 0;
    };

    // Readers, in the order the listing gives them.
    void AddReader(const std::string& name);
    void RemoveReader(const std::string& name);
    void Insert(const std::string& reader, std::shared_ptr<SimCard> card);
    void Pull(const std::string& reader);
    std::shared_ptr<SimCard> CardIn(const std::string& reader) const;
    std::vector<std::string> ReaderNames() const;

    // The next call of `function` (an SCard* name) answers `code` instead.
    void FailNext(const std::string& function, std::int32_t code);
    // Every call of `function` answers `code` (0 clears).
    void FailAlways(const std::string& function, std::int32_t code);
    // `action` runs just before the call of `function` that is the `nth`
    // (0 the next) from now: a card pulled at exactly that exchange, or a
    // FailNext for that call alone. One such hook at a time; an empty
    // action clears it.
    void BeforeCall(const std::string& function, std::size_t nth, std::function<void()> action);
    // `action` runs once the card has answered the `nth` (0 the next)
    // exchange from now that reaches it, before the answer is handed back:
    // a card pulled then has carried the command out, and its answer is
    // lost (the SCardTransmit answers 80100069, as a pull mid-exchange
    // does). One such hook at a time; an empty action clears it.
    void AfterExchange(std::size_t nth, std::function<void()> action);

    void SetSharedSessionBlock(std::optional<SharedSessionBlock> block) { sharedBlock_ = block; }
    void SetOsMajorVersion(std::uint32_t major) { osMajor_ = major; }

    // The record keeps the latest kKeptCalls calls at least (and at most
    // twice as many), so a long run holds bounded memory; a test that needs
    // every call since the last ClearCalls asks for them.
    static constexpr std::size_t kKeptCalls = 1000;
    void KeepEveryCall(bool every) { keepEveryCall_ = every; }

    const std::vector<CallRecord>& Calls() const { return calls_; }
    std::vector<CallRecord> CallsOf(const std::string& function) const;
    // The command APDUs sent, in order.
    std::vector<std::vector<std::uint8_t>> SentApdus() const;
    void ClearCalls() { calls_.clear(); }
    std::uint64_t SleptMs() const { return sleptMs_; }

    // CardLayer
    std::int32_t EstablishContext(std::uint32_t scope, ScardContext& context) override;
    std::int32_t ReleaseContext(ScardContext context) override;
    std::int32_t ListReaders(ScardContext context, char* buffer, std::uint32_t& length) override;
    std::int32_t Connect(ScardContext context, const std::string& reader, std::uint32_t shareMode,
                         std::uint32_t preferredProtocols, ScardHandle& handle, std::uint32_t& activeProtocol) override;
    std::int32_t Disconnect(ScardHandle handle, std::uint32_t disposition) override;
    std::int32_t Transmit(ScardHandle handle, const SendHeader& header, const std::uint8_t* send,
                          std::uint32_t sendLength, std::uint8_t* recv, std::uint32_t& recvLength) override;
    std::int32_t GetStatusChange(ScardContext context, std::uint32_t timeoutMs,
                                 std::vector<ReaderState>& states) override;
    std::optional<SharedSessionBlock> ReadSharedSessionBlock() override;
    void Sleep(std::uint32_t milliseconds) override;
    std::uint32_t OsMajorVersion() override { return osMajor_; }

private:
    struct Slot {
        std::string name;
        std::shared_ptr<SimCard> card;
        std::uint64_t insertion = 0;  // counts insertions, so handles see a swap
        std::uint64_t resets = 0;     // counts resets, so other handles see them
        std::uint64_t exclusiveHolder = 0;
        std::uint32_t sharedHolders = 0;
    };
    struct Connection {
        std::string reader;
        std::uint64_t insertion;
        std::uint64_t resets;
        std::uint32_t protocol;
        bool exclusive;
    };

    Slot* FindSlot(const std::string& name);
    std::optional<std::int32_t> Injected(const std::string& function);
    std::int32_t Record(CallRecord record);

    std::vector<Slot> slots_;
    std::set<std::uint64_t> contexts_;  // the contexts established and not yet released
    std::map<std::uint64_t, Connection> connections_;
    std::map<std::string, std::vector<std::int32_t>> failNext_;
    std::map<std::string, std::int32_t> failAlways_;
    struct Hook {
        std::string function;
        std::size_t callsLeft = 0;
        std::function<void()> action;
    };
    Hook hook_;
    Hook afterExchange_;
    std::vector<CallRecord> calls_;
    bool keepEveryCall_ = false;
    std::optional<SharedSessionBlock> sharedBlock_;
    std::uint32_t osMajor_ = 10;
    std::uint64_t nextContext_ = 0x1000;
    std::uint64_t nextHandle_ = 0x2000;
    std::uint64_t insertions_ = 0;
    std::uint64_t sleptMs_ = 0;
};

}  // namespace kova
