// The platform seam of the WinSCard API: the one header that differs between
// winscard on Windows and pcsc-lite on Linux. Everything else of the backend
// is the same source on both.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <winscard.h>
#else
#include <PCSC/winscard.h>
#endif

namespace kova::winscard {

#ifdef _WIN32
// The 8-bit entry points by their explicit names.
inline constexpr auto ListReaders = &SCardListReadersA;
inline constexpr auto Connect = &SCardConnectA;
inline constexpr auto GetStatusChange = &SCardGetStatusChangeA;
inline constexpr auto Status = &SCardStatusA;
using ReaderStateA = SCARD_READERSTATEA;
#else
inline constexpr auto ListReaders = &SCardListReaders;
inline constexpr auto Connect = &SCardConnect;
inline constexpr auto GetStatusChange = &SCardGetStatusChange;
inline constexpr auto Status = &SCardStatus;
using ReaderStateA = SCARD_READERSTATE;
#endif
inline constexpr auto EstablishContext = &SCardEstablishContext;
inline constexpr auto ReleaseContext = &SCardReleaseContext;
inline constexpr auto Disconnect = &SCardDisconnect;
inline constexpr auto Transmit = &SCardTransmit;

}  // namespace kova::winscard
