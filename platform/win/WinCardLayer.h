// The card layer on Windows: WinSCard for the seven PC/SC calls, the named
// file mapping "FileMap" (opened read-only, never created), Sleep and
// GetVersion.
#pragma once

#include "layers/CardLayer.h"

namespace kova {

class WinCardLayer final : public CardLayer {
public:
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
    std::uint32_t OsMajorVersion() override;
};

}  // namespace kova
