/* The Linux half of the test bench's winscard bridge: a Wine builtin DLL
 * (built with winegcc) that calls pcsc-lite. Test equipment only, never part
 * of the product.
 *
 * Wine's own winscard.dll answers every call with 80100001. The bench puts a
 * winscard.dll of its own beside KOVA_RUV.DLL (winscard_bridge.cpp), which
 * loads this library and forwards the eight calls the module makes. Here the
 * Windows types of the call (4-byte DWORD and LONG, 8-byte SCARD_IO_REQUEST,
 * 36-byte ATR in the reader state) become pcsc-lite's (8, 16 and 33 on
 * 64-bit Linux).
 *
 * pcsc-lite's header cannot be included beside Wine's (they declare the same
 * names with other types), so its eight functions are declared here with the
 * Linux types. The exported functions are not named SCard*: they would stand
 * in for pcsc-lite's own and call themselves. */
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include <windef.h>
#include <winbase.h>

/* ---- pcsc-lite, in Linux types ---- */
typedef long lx_long;
typedef unsigned long lx_dword;

typedef struct {
    lx_dword protocol;
    lx_dword pciLength;
} lx_io_request;

#define LX_MAX_ATR 33
typedef struct {
    const char* reader;
    void* userData;
    lx_dword currentState;
    lx_dword eventState;
    lx_dword atrLength;
    unsigned char atr[LX_MAX_ATR];
} lx_reader_state;

extern lx_long SCardEstablishContext(lx_dword scope, const void* r1, const void* r2, lx_long* context);
extern lx_long SCardReleaseContext(lx_long context);
extern lx_long SCardListReaders(lx_long context, const char* groups, char* readers, lx_dword* length);
extern lx_long SCardConnect(lx_long context, const char* reader, lx_dword share, lx_dword protocols,
                            lx_long* handle, lx_dword* active);
extern lx_long SCardDisconnect(lx_long handle, lx_dword disposition);
extern lx_long SCardTransmit(lx_long handle, const lx_io_request* sendPci, const unsigned char* send,
                             lx_dword sendLength, lx_io_request* recvPci, unsigned char* recv, lx_dword* recvLength);
extern lx_long SCardGetStatusChange(lx_long context, lx_dword timeout, lx_reader_state* states, lx_dword count);
extern lx_long SCardStatus(lx_long handle, char* names, lx_dword* namesLength, lx_dword* state, lx_dword* protocol,
                           unsigned char* atr, lx_dword* atrLength);

/* ---- Windows types ---- */
typedef struct {
    DWORD protocol;
    DWORD pciLength;
} win_io_request;

#define WIN_MAX_ATR 36
typedef struct {
    const char* reader;
    void* userData;
    DWORD currentState;
    DWORD eventState;
    DWORD atrLength;
    BYTE atr[WIN_MAX_ATR];
} win_reader_state;

#define NO_MEMORY ((LONG)0x80100006)
#define INVALID_PARAMETER ((LONG)0x80100004)

static LONG code(lx_long rv) { return (LONG)(DWORD)rv; }

LONG WINAPI bridge_establish(DWORD scope, const void* r1, const void* r2, ULONG_PTR* context) {
    lx_long c = 0;
    const LONG rv = code(SCardEstablishContext(scope, r1, r2, &c));
    if (rv == 0 && context) *context = (ULONG_PTR)c;
    return rv;
}

LONG WINAPI bridge_release(ULONG_PTR context) { return code(SCardReleaseContext((lx_long)context)); }

LONG WINAPI bridge_list(ULONG_PTR context, const char* groups, char* readers, DWORD* length) {
    if (!length) return INVALID_PARAMETER;
    lx_dword n = *length;
    const LONG rv = code(SCardListReaders((lx_long)context, groups, readers, &n));
    *length = (DWORD)n;
    return rv;
}

LONG WINAPI bridge_connect(ULONG_PTR context, const char* reader, DWORD share, DWORD protocols, ULONG_PTR* handle,
                           DWORD* active) {
    lx_long h = 0;
    lx_dword p = 0;
    const LONG rv = code(SCardConnect((lx_long)context, reader, share, protocols, &h, &p));
    if (rv == 0) {
        if (handle) *handle = (ULONG_PTR)h;
        if (active) *active = (DWORD)p;
    }
    return rv;
}

LONG WINAPI bridge_disconnect(ULONG_PTR handle, DWORD disposition) {
    return code(SCardDisconnect((lx_long)handle, disposition));
}

LONG WINAPI bridge_transmit(ULONG_PTR handle, const win_io_request* sendPci, const BYTE* send, DWORD sendLength,
                            win_io_request* recvPci, BYTE* recv, DWORD* recvLength) {
    if (!recvLength) return INVALID_PARAMETER;
    lx_io_request lxSend, lxRecv;
    if (sendPci) {
        lxSend.protocol = sendPci->protocol;
        lxSend.pciLength = sizeof lxSend;
    }
    if (recvPci) {
        lxRecv.protocol = recvPci->protocol;
        lxRecv.pciLength = sizeof lxRecv;
    }
    lx_dword n = *recvLength;
    const LONG rv = code(SCardTransmit((lx_long)handle, sendPci ? &lxSend : NULL, send, sendLength,
                                       recvPci ? &lxRecv : NULL, recv, &n));
    *recvLength = (DWORD)n;
    if (rv == 0 && recvPci) recvPci->protocol = (DWORD)lxRecv.protocol;
    return rv;
}

LONG WINAPI bridge_status_change(ULONG_PTR context, DWORD timeout, win_reader_state* states, DWORD count) {
    if (count && !states) return INVALID_PARAMETER;
    lx_reader_state* lx = calloc(count ? count : 1, sizeof *lx);
    if (!lx) return NO_MEMORY;
    for (DWORD i = 0; i < count; i++) {
        lx[i].reader = states[i].reader;
        lx[i].userData = states[i].userData;
        lx[i].currentState = states[i].currentState;
    }
    const LONG rv = code(SCardGetStatusChange((lx_long)context, timeout, lx, count));
    for (DWORD i = 0; i < count; i++) {
        states[i].eventState = (DWORD)lx[i].eventState;
        states[i].atrLength = lx[i].atrLength <= LX_MAX_ATR ? (DWORD)lx[i].atrLength : LX_MAX_ATR;
        memcpy(states[i].atr, lx[i].atr, states[i].atrLength);
    }
    free(lx);
    return rv;
}

LONG WINAPI bridge_status(ULONG_PTR handle, char* names, DWORD* namesLength, DWORD* state, DWORD* protocol,
                          BYTE* atr, DWORD* atrLength) {
    lx_dword n = namesLength ? *namesLength : 0, s = 0, p = 0, a = atrLength ? *atrLength : 0;
    const LONG rv = code(SCardStatus((lx_long)handle, names, namesLength ? &n : NULL, &s, &p, atr,
                                     atrLength ? &a : NULL));
    if (namesLength) *namesLength = (DWORD)n;
    if (atrLength) *atrLength = (DWORD)a;
    if (state) *state = (DWORD)s;
    if (protocol) *protocol = (DWORD)p;
    return rv;
}
