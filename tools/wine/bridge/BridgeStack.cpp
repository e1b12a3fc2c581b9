#include "tools/wine/bridge/BridgeStack.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "platform/pcsc/PcscCardLayer.h"
#include "platform/pcsc/WinScardApi.h"

namespace kova {
namespace {

// The bridge serves PC/SC only: the module under Wine has its own kernel
// services.
class NoKernel final : public KernelServices {
public:
    std::optional<SharedSessionBlock> ReadSharedSessionBlock() override { return std::nullopt; }
    void Sleep(std::uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    std::uint32_t OsMajorVersion() override { return 10; }
};

PcscCardLayer& Stack() {
    static NoKernel kernel;
    static PcscCardLayer stack(kernel);
    return stack;
}

constexpr std::uint32_t kListCapacity = 65536;

template <typename F>
std::int32_t Guarded(F call) noexcept {
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return scard::kNoMemory;
    } catch (...) {
        return scard::kInternalError;
    }
}

}  // namespace
}  // namespace kova

using namespace kova;

extern "C" {

int32_t kova_bridge_establish(uint32_t scope, uint64_t* context) {
    if (!context) return scard::kInvalidParameter;
    return Guarded([&] {
        ScardContext c = 0;
        const std::int32_t r = Stack().EstablishContext(scope, c);
        if (r == 0) *context = c;
        return r;
    });
}

int32_t kova_bridge_release(uint64_t context) {
    return Guarded([&] { return Stack().ReleaseContext(context); });
}

int32_t kova_bridge_list(uint64_t context, char* readers, uint32_t* length) {
    if (!length) return scard::kInvalidParameter;
    return Guarded([&] {
        if (readers) return Stack().ListReaders(context, readers, *length);
        std::vector<char> scratch(kListCapacity);
        std::uint32_t n = kListCapacity;
        const std::int32_t r = Stack().ListReaders(context, scratch.data(), n);
        if (r == 0) *length = n;
        return r;
    });
}

int32_t kova_bridge_connect(uint64_t context, const char* reader, uint32_t share, uint32_t protocols,
                            uint64_t* handle, uint32_t* active) {
    if (!reader || !handle || !active) return scard::kInvalidParameter;
    return Guarded([&] {
        ScardHandle h = 0;
        std::uint32_t p = 0;
        const std::int32_t r = Stack().Connect(context, reader, share, protocols, h, p);
        if (r == 0) {
            *handle = h;
            *active = p;
        }
        return r;
    });
}

int32_t kova_bridge_disconnect(uint64_t handle, uint32_t disposition) {
    return Guarded([&] { return Stack().Disconnect(handle, disposition); });
}

int32_t kova_bridge_transmit(uint64_t handle, uint32_t protocol, const uint8_t* send, uint32_t sendLength,
                             uint8_t* recv, uint32_t* recvLength) {
    if (!recvLength) return scard::kInvalidParameter;
    return Guarded([&] {
        SendHeader header;
        header.protocol = protocol;
        return Stack().Transmit(handle, header, send, sendLength, recv, *recvLength);
    });
}

int32_t kova_bridge_status_change(uint64_t context, uint32_t timeout, kova_bridge_reader_state* states,
                                  uint32_t count) {
    if (count && !states) return scard::kInvalidParameter;
    return Guarded([&] {
        std::vector<ReaderState> list(count);
        for (uint32_t i = 0; i < count; ++i) {
            list[i].reader = states[i].reader ? states[i].reader : "";
            list[i].currentState = states[i].currentState;
        }
        const std::int32_t r = Stack().GetStatusChange(context, timeout, list);
        for (uint32_t i = 0; i < count; ++i) {
            states[i].eventState = list[i].eventState;
            states[i].atrLength = static_cast<uint32_t>(std::min<std::size_t>(list[i].atr.size(), KOVA_BRIDGE_ATR_SIZE));
            std::memcpy(states[i].atr, list[i].atr.data(), states[i].atrLength);
        }
        return r;
    });
}

int32_t kova_bridge_status(uint64_t handle, char* names, uint32_t* namesLength, uint32_t* state, uint32_t* protocol,
                           uint8_t* atr, uint32_t* atrLength) {
    DWORD n = namesLength ? *namesLength : 0, s = 0, p = 0, a = atrLength ? *atrLength : 0;
    const LONG r = winscard::Status(static_cast<SCARDHANDLE>(handle), names, namesLength ? &n : nullptr, &s, &p, atr,
                                    atrLength ? &a : nullptr);
    if (namesLength) *namesLength = static_cast<uint32_t>(n);
    if (atrLength) *atrLength = static_cast<uint32_t>(a);
    if (state) *state = static_cast<uint32_t>(s);
    if (protocol) *protocol = static_cast<uint32_t>(p);
    return static_cast<int32_t>(static_cast<uint32_t>(r));
}

}  // extern "C"
