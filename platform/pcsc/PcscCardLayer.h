// The card layer over the platform's PC/SC stack (winscard on Windows,
// pcsc-lite on Linux). Every call goes through one choke point that makes
// the call, translates the stack's answer into WinSCard's (see
// StackTranslations.h) and reports it to an optional tracer.
#pragma once

#include <functional>

#include "layers/CardLayer.h"
#include "platform/pcsc/KernelServices.h"
#include "platform/pcsc/StackTranslations.h"

namespace kova {

struct CallTrace {
    ScardCall call;
    std::int32_t stackAnswer;     // what the stack answered
    std::int32_t answer;          // what the backend answers
    const Translation* translation;  // the row applied, or nullptr
};

class PcscCardLayer final : public CardLayer {
public:
    explicit PcscCardLayer(KernelServices& kernel) : kernel_(kernel) {}

    // Called after every PC/SC call, for tests and diagnostics.
    void SetTracer(std::function<void(const CallTrace&)> tracer) { tracer_ = std::move(tracer); }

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
    std::optional<SharedSessionBlock> ReadSharedSessionBlock() override { return kernel_.ReadSharedSessionBlock(); }
    void Sleep(std::uint32_t milliseconds) override { kernel_.Sleep(milliseconds); }
    std::uint32_t OsMajorVersion() override { return kernel_.OsMajorVersion(); }

private:
    struct Answer {
        std::int32_t code;
        const Translation* translation;
    };
    // The choke point: makes the call, then looks up the translation with
    // the facts `facts()` gives once the call returned.
    template <typename Facts, typename Fn, typename... Args>
    Answer Call(ScardCall call, Facts facts, Fn fn, Args... args);

    std::int32_t ListReadersOnce(ScardContext context, char* buffer, std::uint32_t& length);
    std::int32_t TransmitOnce(ScardHandle handle, std::uint32_t protocol, const std::uint8_t* send,
                              std::uint32_t sendLength, std::uint8_t* recv, std::uint32_t& recvLength,
                              const Translation** translation);
    // The protocol the card behind `handle` was connected with, or 0.
    std::uint32_t ProtocolOf(ScardHandle handle);

    KernelServices& kernel_;
    std::function<void(const CallTrace&)> tracer_;
};

}  // namespace kova
