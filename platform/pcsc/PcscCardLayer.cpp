#include "platform/pcsc/PcscCardLayer.h"

#include <algorithm>
#include <cstring>

#include "platform/pcsc/WinScardApi.h"

namespace kova {
namespace {

// LONG is 8 bytes on 64-bit Linux and 4 on Windows; WinSCard's codes are
// 32-bit values either way.
std::int32_t ToCode(LONG rv) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(rv)); }

SCARDCONTEXT ToContext(ScardContext c) { return static_cast<SCARDCONTEXT>(c); }
SCARDHANDLE ToHandle(ScardHandle h) { return static_cast<SCARDHANDLE>(h); }
// Context and card handles travel as 64-bit values (pcsc-lite's are signed
// longs holding 32-bit values, winscard's pointer-sized).
template <typename H>
std::uint64_t FromScard(H v) {
    return static_cast<std::uint64_t>(v);
}

CallFacts NoFacts() { return {}; }
auto ContextFacts(ScardContext context) {
    return [context] { return CallFacts{context}; };
}

}  // namespace

template <typename Facts, typename Fn, typename... Args>
PcscCardLayer::Answer PcscCardLayer::Call(ScardCall call, Facts facts, Fn fn, Args... args) {
    const std::int32_t stackAnswer = ToCode(fn(args...));
    const Translation* row = FindTranslation(call, stackAnswer, facts());
    const std::int32_t answer = row && row->remedy == Remedy::Answer ? row->winscard : stackAnswer;
    if (tracer_) tracer_(CallTrace{call, stackAnswer, answer, row});
    return {answer, row};
}

std::int32_t PcscCardLayer::EstablishContext(std::uint32_t scope, ScardContext& context) {
    SCARDCONTEXT c{};
    const Answer a = Call(ScardCall::EstablishContext, NoFacts, winscard::EstablishContext, DWORD{scope},
                          static_cast<LPCVOID>(nullptr), static_cast<LPCVOID>(nullptr), &c);
    if (a.code == 0) context = FromScard(c);
    return a.code;
}

std::int32_t PcscCardLayer::ReleaseContext(ScardContext context) {
    return Call(ScardCall::ReleaseContext, ContextFacts(context), winscard::ReleaseContext, ToContext(context)).code;
}

std::int32_t PcscCardLayer::ListReadersOnce(ScardContext context, char* buffer, std::uint32_t& length) {
    DWORD chars = length;
    const Answer a = Call(ScardCall::ListReaders, ContextFacts(context), winscard::ListReaders, ToContext(context),
                          static_cast<LPCSTR>(nullptr), buffer, &chars);
    if (a.translation && a.translation->remedy == Remedy::ListWithOwnContext) {
        ScardContext own = 0;
        if (const std::int32_t r = EstablishContext(scard::kScopeUser, own); r != 0) return r;
        const std::int32_t r = ListReadersOnce(own, buffer, length);
        ReleaseContext(own);
        return r;
    }
    if (a.code == 0 || a.code == scard::kInsufficientBuffer) length = static_cast<std::uint32_t>(chars);
    return a.code;
}

std::int32_t PcscCardLayer::ListReaders(ScardContext context, char* buffer, std::uint32_t& length) {
    return ListReadersOnce(context, buffer, length);
}

std::int32_t PcscCardLayer::Connect(ScardContext context, const std::string& reader, std::uint32_t shareMode,
                                    std::uint32_t preferredProtocols, ScardHandle& handle,
                                    std::uint32_t& activeProtocol) {
    SCARDHANDLE h{};
    DWORD protocol = 0;
    const Answer a = Call(ScardCall::Connect, ContextFacts(context), winscard::Connect, ToContext(context), reader.c_str(),
                          DWORD{shareMode}, DWORD{preferredProtocols}, &h, &protocol);
    if (a.code == 0) {
        handle = FromScard(h);
        activeProtocol = static_cast<std::uint32_t>(protocol);
    }
    return a.code;
}

std::int32_t PcscCardLayer::Disconnect(ScardHandle handle, std::uint32_t disposition) {
    return Call(ScardCall::Disconnect, NoFacts, winscard::Disconnect, ToHandle(handle), DWORD{disposition}).code;
}

std::int32_t PcscCardLayer::TransmitOnce(ScardHandle handle, std::uint32_t protocol, const std::uint8_t* send,
                                         std::uint32_t sendLength, std::uint8_t* recv, std::uint32_t& recvLength,
                                         const Translation** translation) {
    // The engine's header says 8, WinSCard's own size of the structure; each
    // platform gets the size of its own.
    SCARD_IO_REQUEST header{};
    header.dwProtocol = protocol;
    header.cbPciLength = sizeof(SCARD_IO_REQUEST);
    DWORD length = recvLength;
    const auto facts = [&] {
        CallFacts f;
        f.headerProtocol = protocol;
        f.responseLength = static_cast<std::uint32_t>(length);
        return f;
    };
    const Answer a = Call(ScardCall::Transmit, facts, winscard::Transmit, ToHandle(handle),
                          static_cast<const SCARD_IO_REQUEST*>(&header), static_cast<LPCBYTE>(send),
                          DWORD{sendLength}, static_cast<SCARD_IO_REQUEST*>(nullptr), static_cast<LPBYTE>(recv),
                          &length);
    *translation = a.translation;
    if (a.code == 0) recvLength = static_cast<std::uint32_t>(length);
    return a.code;
}

std::int32_t PcscCardLayer::Transmit(ScardHandle handle, const SendHeader& header, const std::uint8_t* send,
                                     std::uint32_t sendLength, std::uint8_t* recv, std::uint32_t& recvLength) {
    const Translation* row = nullptr;
    const std::int32_t r = TransmitOnce(handle, header.protocol, send, sendLength, recv, recvLength, &row);
    if (!row || row->remedy != Remedy::SendWithHandlesProtocol) return r;
    const std::uint32_t own = ProtocolOf(handle);
    if (own == 0) return r;
    return TransmitOnce(handle, own, send, sendLength, recv, recvLength, &row);
}

std::uint32_t PcscCardLayer::ProtocolOf(ScardHandle handle) {
    char name[1024];
    DWORD nameLength = sizeof name;
    DWORD state = 0, protocol = 0;
    BYTE atr[64];
    DWORD atrLength = sizeof atr;
    const Answer a = Call(ScardCall::Status, NoFacts, winscard::Status, ToHandle(handle), name, &nameLength, &state,
                          &protocol, atr, &atrLength);
    return a.code == 0 ? static_cast<std::uint32_t>(protocol) : 0;
}

std::int32_t PcscCardLayer::GetStatusChange(ScardContext context, std::uint32_t timeoutMs,
                                            std::vector<ReaderState>& states) {
    std::vector<winscard::ReaderStateA> native(states.size());
    for (std::size_t i = 0; i < states.size(); ++i) {
        native[i].szReader = states[i].reader.c_str();
        native[i].dwCurrentState = states[i].currentState;
    }
    const Answer a = Call(ScardCall::GetStatusChange, ContextFacts(context), winscard::GetStatusChange, ToContext(context),
                          DWORD{timeoutMs}, native.data(), static_cast<DWORD>(native.size()));
    if (a.code != 0 && a.code != scard::kTimeout) return a.code;
    for (std::size_t i = 0; i < states.size(); ++i) {
        states[i].eventState = static_cast<std::uint32_t>(native[i].dwEventState);
        const std::size_t atrLength = std::min<std::size_t>(native[i].cbAtr, sizeof native[i].rgbAtr);
        states[i].atr.assign(native[i].rgbAtr, native[i].rgbAtr + atrLength);
    }
    return a.code;
}

}  // namespace kova
