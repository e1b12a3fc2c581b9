/* The Linux side of the winscard bridge, in plain C types: WinSCard's calls
 * answered by the PC/SC backend of the Linux build (platform/pcsc over
 * pcsc-lite), which translates pcsc-lite's answers into WinSCard's. So under
 * Wine the module sees what WinSCard answers, from the one translation table
 * there is. Test equipment only. */
#ifndef KOVA_BRIDGE_STACK_H
#define KOVA_BRIDGE_STACK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KOVA_BRIDGE_ATR_SIZE 36

struct kova_bridge_reader_state {
    const char* reader;
    uint32_t currentState;
    uint32_t eventState;
    uint32_t atrLength;
    uint8_t atr[KOVA_BRIDGE_ATR_SIZE];
};

int32_t kova_bridge_establish(uint32_t scope, uint64_t* context);
int32_t kova_bridge_release(uint64_t context);
/* `readers` may be NULL: `length` then receives the size needed. */
int32_t kova_bridge_list(uint64_t context, char* readers, uint32_t* length);
int32_t kova_bridge_connect(uint64_t context, const char* reader, uint32_t share, uint32_t protocols,
                            uint64_t* handle, uint32_t* active);
int32_t kova_bridge_disconnect(uint64_t handle, uint32_t disposition);
int32_t kova_bridge_transmit(uint64_t handle, uint32_t protocol, const uint8_t* send, uint32_t sendLength,
                             uint8_t* recv, uint32_t* recvLength);
int32_t kova_bridge_status_change(uint64_t context, uint32_t timeout, struct kova_bridge_reader_state* states,
                                  uint32_t count);
/* SCardStatus straight to pcsc-lite (the backend only uses it inside). */
int32_t kova_bridge_status(uint64_t handle, char* names, uint32_t* namesLength, uint32_t* state, uint32_t* protocol,
                           uint8_t* atr, uint32_t* atrLength);

#ifdef __cplusplus
}
#endif

#endif
