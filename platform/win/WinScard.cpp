// The PC/SC side of the Windows card layer: WinSCard itself.
#include <windows.h>
#include <winscard.h>

#include <algorithm>
#include <cstring>

#include "platform/win/WinCardLayer.h"

namespace kova {

std::int32_t WinCardLayer::EstablishContext(std::uint32_t scope, ScardContext& context) {
    SCARDCONTEXT c = 0;
    const LONG r = SCardEstablishContext(scope, nullptr, nullptr, &c);
    if (r == SCARD_S_SUCCESS) context = c;
    return r;
}

std::int32_t WinCardLayer::ReleaseContext(ScardContext context) { return SCardReleaseContext(context); }

std::int32_t WinCardLayer::ListReaders(ScardContext context, char* buffer, std::uint32_t& length) {
    DWORD n = length;
    const LONG r = SCardListReadersA(context, nullptr, buffer, &n);
    if (r == SCARD_S_SUCCESS) length = n;
    return r;
}

std::int32_t WinCardLayer::Connect(ScardContext context, const std::string& reader, std::uint32_t shareMode,
                                   std::uint32_t preferredProtocols, ScardHandle& handle,
                                   std::uint32_t& activeProtocol) {
    SCARDHANDLE h = 0;
    DWORD protocol = 0;
    const LONG r = SCardConnectA(context, reader.c_str(), shareMode, preferredProtocols, &h, &protocol);
    if (r == SCARD_S_SUCCESS) {
        handle = h;
        activeProtocol = protocol;
    }
    return r;
}

std::int32_t WinCardLayer::Disconnect(ScardHandle handle, std::uint32_t disposition) {
    return SCardDisconnect(handle, disposition);
}

std::int32_t WinCardLayer::Transmit(ScardHandle handle, const SendHeader& header, const std::uint8_t* send,
                                    std::uint32_t sendLength, std::uint8_t* recv, std::uint32_t& recvLength) {
    SCARD_IO_REQUEST pci{header.protocol, header.length};
    DWORD n = recvLength;
    const LONG r = SCardTransmit(handle, &pci, send, sendLength, nullptr, recv, &n);
    if (r == SCARD_S_SUCCESS) recvLength = n;
    return r;
}

std::int32_t WinCardLayer::GetStatusChange(ScardContext context, std::uint32_t timeoutMs,
                                           std::vector<ReaderState>& states) {
    std::vector<SCARD_READERSTATEA> native(states.size());
    for (std::size_t i = 0; i < states.size(); ++i) {
        native[i].szReader = states[i].reader.c_str();
        native[i].dwCurrentState = states[i].currentState;
    }
    const LONG r = SCardGetStatusChangeA(context, timeoutMs, native.data(), static_cast<DWORD>(native.size()));
    for (std::size_t i = 0; i < states.size(); ++i) {
        states[i].eventState = native[i].dwEventState;
        const DWORD atrLength = std::min<DWORD>(native[i].cbAtr, sizeof native[i].rgbAtr);
        states[i].atr.assign(native[i].rgbAtr, native[i].rgbAtr + atrLength);
    }
    return r;
}

}  // namespace kova
