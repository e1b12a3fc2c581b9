/* The Linux half of the test bench's winscard bridge: a Wine builtin DLL
 * (linked by winegcc) with WinSCard's eight calls in Windows types, answered
 * by BridgeStack.cpp, the PC/SC backend of the Linux build over pcsc-lite.
 * Test equipment only, never part of the product.
 *
 * Wine's own winscard.dll answers every call with 80100001. The bench puts a
 * winscard.dll of its own beside KOVA_RUV.DLL (winscard_bridge.cpp), which
 * loads this library by its path and forwards the calls. Here the Windows
 * layouts (4-byte DWORD and LONG, 8-byte SCARD_IO_REQUEST, 36-byte ATR in the
 * reader state) become plain C types. The exported functions are not named
 * SCard*: they would stand in for pcsc-lite's own. */
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include <windef.h>
#include <winbase.h>

#include "BridgeStack.h"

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

#define INVALID_PARAMETER ((LONG)0x80100004)
#define NO_MEMORY ((LONG)0x80100006)

LONG WINAPI bridge_establish(DWORD scope, const void* r1, const void* r2, ULONG_PTR* context) {
    (void)r1;
    (void)r2;
    uint64_t c = 0;
    const LONG rv = kova_bridge_establish(scope, &c);
    if (rv == 0 && context) *context = (ULONG_PTR)c;
    return rv;
}

LONG WINAPI bridge_release(ULONG_PTR context) { return kova_bridge_release(context); }

LONG WINAPI bridge_list(ULONG_PTR context, const char* groups, char* readers, DWORD* length) {
    (void)groups;
    if (!length) return INVALID_PARAMETER;
    uint32_t n = *length;
    const LONG rv = kova_bridge_list(context, readers, &n);
    *length = n;
    return rv;
}

LONG WINAPI bridge_connect(ULONG_PTR context, const char* reader, DWORD share, DWORD protocols, ULONG_PTR* handle,
                           DWORD* active) {
    uint64_t h = 0;
    uint32_t p = 0;
    const LONG rv = kova_bridge_connect(context, reader, share, protocols, &h, &p);
    if (rv == 0) {
        if (handle) *handle = (ULONG_PTR)h;
        if (active) *active = p;
    }
    return rv;
}

LONG WINAPI bridge_disconnect(ULONG_PTR handle, DWORD disposition) {
    return kova_bridge_disconnect(handle, disposition);
}

LONG WINAPI bridge_transmit(ULONG_PTR handle, const win_io_request* sendPci, const BYTE* send, DWORD sendLength,
                            win_io_request* recvPci, BYTE* recv, DWORD* recvLength) {
    (void)recvPci;
    if (!sendPci || !recvLength) return INVALID_PARAMETER;
    uint32_t n = *recvLength;
    const LONG rv = kova_bridge_transmit(handle, sendPci->protocol, send, sendLength, recv, &n);
    *recvLength = n;
    return rv;
}

LONG WINAPI bridge_status_change(ULONG_PTR context, DWORD timeout, win_reader_state* states, DWORD count) {
    if (count && !states) return INVALID_PARAMETER;
    struct kova_bridge_reader_state* list = calloc(count ? count : 1, sizeof *list);
    if (!list) return NO_MEMORY;
    for (DWORD i = 0; i < count; i++) {
        list[i].reader = states[i].reader;
        list[i].currentState = states[i].currentState;
    }
    const LONG rv = kova_bridge_status_change(context, timeout, list, count);
    for (DWORD i = 0; i < count; i++) {
        states[i].eventState = list[i].eventState;
        states[i].atrLength = list[i].atrLength;
        memcpy(states[i].atr, list[i].atr, list[i].atrLength);
    }
    free(list);
    return rv;
}

LONG WINAPI bridge_status(ULONG_PTR handle, char* names, DWORD* namesLength, DWORD* state, DWORD* protocol, BYTE* atr,
                          DWORD* atrLength) {
    uint32_t n = namesLength ? *namesLength : 0, s = 0, p = 0, a = atrLength ? *atrLength : 0;
    const LONG rv = kova_bridge_status(handle, names, namesLength ? &n : NULL, &s, &p, atr, atrLength ? &a : NULL);
    if (namesLength) *namesLength = n;
    if (atrLength) *atrLength = a;
    if (state) *state = s;
    if (protocol) *protocol = p;
    return rv;
}
