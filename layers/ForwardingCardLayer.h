// A card layer that passes every call to another one: the base of layers
// that watch or bend a few calls and leave the rest as they are.
#pragma once

#include "layers/CardLayer.h"

namespace kova {

class ForwardingCardLayer : public CardLayer {
public:
    explicit ForwardingCardLayer(CardLayer& inner) : inner_(inner) {}

    std::int32_t EstablishContext(std::uint32_t scope, ScardContext& context) override {
        return inner_.EstablishContext(scope, context);
    }
    std::int32_t ReleaseContext(ScardContext context) override { return inner_.ReleaseContext(context); }
    std::int32_t ListReaders(ScardContext context, char* buffer, std::uint32_t& length) override {
        return inner_.ListReaders(context, buffer, length);
    }
    std::int32_t Connect(ScardContext context, const std::string& reader, std::uint32_t shareMode,
                         std::uint32_t preferred, ScardHandle& handle, std::uint32_t& active) override {
        return inner_.Connect(context, reader, shareMode, preferred, handle, active);
    }
    std::int32_t Disconnect(ScardHandle handle, std::uint32_t disposition) override {
        return inner_.Disconnect(handle, disposition);
    }
    std::int32_t Transmit(ScardHandle handle, const SendHeader& header, const std::uint8_t* send,
                          std::uint32_t sendLength, std::uint8_t* recv, std::uint32_t& recvLength) override {
        return inner_.Transmit(handle, header, send, sendLength, recv, recvLength);
    }
    std::int32_t GetStatusChange(ScardContext context, std::uint32_t timeoutMs,
                                 std::vector<ReaderState>& states) override {
        return inner_.GetStatusChange(context, timeoutMs, states);
    }
    std::optional<SharedSessionBlock> ReadSharedSessionBlock() override { return inner_.ReadSharedSessionBlock(); }
    void Sleep(std::uint32_t milliseconds) override { inner_.Sleep(milliseconds); }
    std::uint32_t OsMajorVersion() override { return inner_.OsMajorVersion(); }

protected:
    CardLayer& Inner() { return inner_; }

private:
    CardLayer& inner_;
};

}  // namespace kova
