// The abstract card layer: every platform call the core makes. The PC/SC
// calls keep WinSCard's meaning and answer WinSCard's result codes on every
// platform (a backend translates where its stack answers otherwise).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kova {

using ScardContext = std::uint64_t;
using ScardHandle = std::uint64_t;

// WinSCard constants the core uses.
namespace scard {
inline constexpr std::uint32_t kScopeUser = 0;
inline constexpr std::uint32_t kShareExclusive = 1;
inline constexpr std::uint32_t kShareShared = 2;
inline constexpr std::uint32_t kProtocolT0 = 1;
inline constexpr std::uint32_t kProtocolT1 = 2;
inline constexpr std::uint32_t kLeaveCard = 0;
inline constexpr std::uint32_t kResetCard = 1;
inline constexpr std::uint32_t kUnpowerCard = 2;
inline constexpr std::uint32_t kEjectCard = 3;
inline constexpr std::uint32_t kStateUnaware = 0x0000;
inline constexpr std::uint32_t kStateChanged = 0x0002;
inline constexpr std::uint32_t kStateUnknown = 0x0004;
inline constexpr std::uint32_t kStateEmpty = 0x0010;
inline constexpr std::uint32_t kStatePresent = 0x0020;
inline constexpr std::uint32_t kStateExclusive = 0x0080;
inline constexpr std::uint32_t kStateInUse = 0x0100;
// Result codes (LONG, as signed 32-bit).
inline constexpr std::int32_t kSuccess = 0;
inline constexpr std::int32_t kInvalidHandleWin32 = 6;
inline constexpr std::int32_t kInternalError = static_cast<std::int32_t>(0x80100001u);
inline constexpr std::int32_t kInvalidHandle = static_cast<std::int32_t>(0x80100003u);
inline constexpr std::int32_t kInvalidParameter = static_cast<std::int32_t>(0x80100004u);
inline constexpr std::int32_t kNoMemory = static_cast<std::int32_t>(0x80100006u);
inline constexpr std::int32_t kInsufficientBuffer = static_cast<std::int32_t>(0x80100008u);
inline constexpr std::int32_t kUnknownReader = static_cast<std::int32_t>(0x80100009u);
inline constexpr std::int32_t kTimeout = static_cast<std::int32_t>(0x8010000Au);
inline constexpr std::int32_t kSharingViolation = static_cast<std::int32_t>(0x8010000Bu);
inline constexpr std::int32_t kNoSmartcard = static_cast<std::int32_t>(0x8010000Cu);
inline constexpr std::int32_t kProtoMismatch = static_cast<std::int32_t>(0x8010000Fu);
inline constexpr std::int32_t kNotReady = static_cast<std::int32_t>(0x80100010u);
inline constexpr std::int32_t kCommError = static_cast<std::int32_t>(0x80100013u);
inline constexpr std::int32_t kNoService = static_cast<std::int32_t>(0x8010001Du);
inline constexpr std::int32_t kNoReadersAvailable = static_cast<std::int32_t>(0x8010002Eu);
inline constexpr std::int32_t kCommDataLost = static_cast<std::int32_t>(0x8010002Fu);
inline constexpr std::int32_t kUnpoweredCard = static_cast<std::int32_t>(0x80100067u);
inline constexpr std::int32_t kResetCardWarning = static_cast<std::int32_t>(0x80100068u);
inline constexpr std::int32_t kRemovedCard = static_cast<std::int32_t>(0x80100069u);
}  // namespace scard

// The send protocol header of SCardTransmit (SCARD_IO_REQUEST).
struct SendHeader {
    std::uint32_t protocol = 0;
    std::uint32_t length = 8;
};

// One entry of SCardGetStatusChangeA.
struct ReaderState {
    std::string reader;  // 8-bit name
    std::uint32_t currentState = scard::kStateUnaware;
    std::uint32_t eventState = 0;
    std::vector<std::uint8_t> atr;
};

// The shared session block "FileMap" as published by another program.
inline constexpr std::size_t kSharedSessionBlockSize = 364;
using SharedSessionBlock = std::array<std::uint8_t, kSharedSessionBlockSize>;

class CardLayer {
public:
    virtual ~CardLayer() = default;

    // SCardEstablishContext(scope, NULL, NULL, &context).
    virtual std::int32_t EstablishContext(std::uint32_t scope, ScardContext& context) = 0;
    // SCardReleaseContext.
    virtual std::int32_t ReleaseContext(ScardContext context) = 0;
    // SCardListReadersA(context, all groups, buffer, &length): buffer holds
    // `length` characters on entry; on success `length` is the number of
    // characters written, the closing NUL included.
    virtual std::int32_t ListReaders(ScardContext context, char* buffer, std::uint32_t& length) = 0;
    // SCardConnectA. Writes handle and protocol only on success, as WinSCard.
    virtual std::int32_t Connect(ScardContext context, const std::string& reader, std::uint32_t shareMode,
                                 std::uint32_t preferredProtocols, ScardHandle& handle,
                                 std::uint32_t& activeProtocol) = 0;
    // SCardDisconnect.
    virtual std::int32_t Disconnect(ScardHandle handle, std::uint32_t disposition) = 0;
    // SCardTransmit with no receive header: `recvLength` holds the buffer's
    // size on entry and the response length on success.
    virtual std::int32_t Transmit(ScardHandle handle, const SendHeader& header, const std::uint8_t* send,
                                  std::uint32_t sendLength, std::uint8_t* recv, std::uint32_t& recvLength) = 0;
    // SCardGetStatusChangeA over `states`.
    virtual std::int32_t GetStatusChange(ScardContext context, std::uint32_t timeoutMs,
                                         std::vector<ReaderState>& states) = 0;

    // Opens the named block "FileMap" read-only and copies it; nothing when
    // no other program published one.
    virtual std::optional<SharedSessionBlock> ReadSharedSessionBlock() = 0;
    virtual void Sleep(std::uint32_t milliseconds) = 0;
    // The operating system's major version (GetVersion's low byte).
    virtual std::uint32_t OsMajorVersion() = 0;
};

}  // namespace kova
