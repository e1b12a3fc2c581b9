// The Windows half of the test bench's winscard bridge: a winscard.dll put
// beside KOVA_RUV.DLL (run with WINEDLLOVERRIDES="winscard=n,b") that hands
// the module's eight PC/SC calls to kova_pcsc_bridge.dll.so, the Linux half
// beside it, which calls pcsc-lite. Test equipment only, never part of the
// product.
// This module defines the protocol headers that winscard.h declares as
// imported (windows.h includes winscard.h).
#define WINSCARDDATA
#include <windows.h>
#include <winscard.h>

#include <string>

namespace {

using Establish = LONG(WINAPI*)(DWORD, LPCVOID, LPCVOID, LPSCARDCONTEXT);
using ReleaseContext = LONG(WINAPI*)(SCARDCONTEXT);
using ListReaders = LONG(WINAPI*)(SCARDCONTEXT, LPCSTR, LPSTR, LPDWORD);
using Connect = LONG(WINAPI*)(SCARDCONTEXT, LPCSTR, DWORD, DWORD, LPSCARDHANDLE, LPDWORD);
using Disconnect = LONG(WINAPI*)(SCARDHANDLE, DWORD);
using Transmit = LONG(WINAPI*)(SCARDHANDLE, LPCSCARD_IO_REQUEST, LPCBYTE, DWORD, LPSCARD_IO_REQUEST, LPBYTE, LPDWORD);
using StatusChange = LONG(WINAPI*)(SCARDCONTEXT, DWORD, LPSCARD_READERSTATEA, DWORD);
using Status = LONG(WINAPI*)(SCARDHANDLE, LPSTR, LPDWORD, LPDWORD, LPDWORD, LPBYTE, LPDWORD);

struct Bridge {
    Establish establish = nullptr;
    ReleaseContext release = nullptr;
    ListReaders list = nullptr;
    Connect connect = nullptr;
    Disconnect disconnect = nullptr;
    Transmit transmit = nullptr;
    StatusChange statusChange = nullptr;
    Status status = nullptr;
    bool complete = false;
};

HMODULE Self() {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&Self), &self);
    return self;
}

template <typename F>
void Resolve(HMODULE library, const char* name, F& fn) {
    fn = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// The Linux half, loaded by its full path on the first call.
const Bridge& TheBridge() {
    static const Bridge bridge = [] {
        Bridge b;
        std::wstring path(MAX_PATH, L'\0');
        path.resize(GetModuleFileNameW(Self(), path.data(), static_cast<DWORD>(path.size())));
        path = path.substr(0, path.find_last_of(L"\\/") + 1) + L"kova_pcsc_bridge.dll.so";
        HMODULE library = LoadLibraryW(path.c_str());
        if (!library) return b;
        Resolve(library, "KovaBridgeEstablishContext", b.establish);
        Resolve(library, "KovaBridgeReleaseContext", b.release);
        Resolve(library, "KovaBridgeListReadersA", b.list);
        Resolve(library, "KovaBridgeConnectA", b.connect);
        Resolve(library, "KovaBridgeDisconnect", b.disconnect);
        Resolve(library, "KovaBridgeTransmit", b.transmit);
        Resolve(library, "KovaBridgeGetStatusChangeA", b.statusChange);
        Resolve(library, "KovaBridgeStatusA", b.status);
        b.complete = b.establish && b.release && b.list && b.connect && b.disconnect && b.transmit &&
                     b.statusChange && b.status;
        return b;
    }();
    return bridge;
}

// Without the Linux half every call fails as WinSCard's internal error.
constexpr LONG kNoBridge = static_cast<LONG>(SCARD_F_INTERNAL_ERROR);

template <typename F, typename... A>
LONG Forward(F Bridge::*fn, A... args) {
    const Bridge& b = TheBridge();
    return b.complete ? (b.*fn)(args...) : kNoBridge;
}

}  // namespace

extern "C" {

const SCARD_IO_REQUEST g_rgSCardT0Pci = {SCARD_PROTOCOL_T0, sizeof(SCARD_IO_REQUEST)};
const SCARD_IO_REQUEST g_rgSCardT1Pci = {SCARD_PROTOCOL_T1, sizeof(SCARD_IO_REQUEST)};
const SCARD_IO_REQUEST g_rgSCardRawPci = {SCARD_PROTOCOL_RAW, sizeof(SCARD_IO_REQUEST)};

LONG WINAPI SCardEstablishContext(DWORD scope, LPCVOID r1, LPCVOID r2, LPSCARDCONTEXT context) {
    return Forward(&Bridge::establish, scope, r1, r2, context);
}
LONG WINAPI SCardReleaseContext(SCARDCONTEXT context) { return Forward(&Bridge::release, context); }
LONG WINAPI SCardListReadersA(SCARDCONTEXT context, LPCSTR groups, LPSTR readers, LPDWORD length) {
    return Forward(&Bridge::list, context, groups, readers, length);
}
LONG WINAPI SCardConnectA(SCARDCONTEXT context, LPCSTR reader, DWORD share, DWORD protocols, LPSCARDHANDLE handle,
                          LPDWORD active) {
    return Forward(&Bridge::connect, context, reader, share, protocols, handle, active);
}
LONG WINAPI SCardDisconnect(SCARDHANDLE handle, DWORD disposition) {
    return Forward(&Bridge::disconnect, handle, disposition);
}
LONG WINAPI SCardTransmit(SCARDHANDLE handle, LPCSCARD_IO_REQUEST sendPci, LPCBYTE send, DWORD sendLength,
                          LPSCARD_IO_REQUEST recvPci, LPBYTE recv, LPDWORD recvLength) {
    return Forward(&Bridge::transmit, handle, sendPci, send, sendLength, recvPci, recv, recvLength);
}
LONG WINAPI SCardGetStatusChangeA(SCARDCONTEXT context, DWORD timeout, LPSCARD_READERSTATEA states, DWORD count) {
    return Forward(&Bridge::statusChange, context, timeout, states, count);
}
LONG WINAPI SCardStatusA(SCARDHANDLE handle, LPSTR names, LPDWORD namesLength, LPDWORD state, LPDWORD protocol,
                         LPBYTE atr, LPDWORD atrLength) {
    return Forward(&Bridge::status, handle, names, namesLength, state, protocol, atr, atrLength);
}

}  // extern "C"
