// The real PC/SC stack as the host's card layer: the pcsc-lite backend with
// the Linux kernel services ("/FileMap", Sleep, the reported OS version).
// pcsc-lite finds its daemon as usual (PCSCLITE_CSOCK_NAME moves it; the
// bench's run command sets it).
#include "hosts/kova-host/CardLayers.h"
#include "platform/linux/LinuxKernelServices.h"
#include "platform/pcsc/PcscCardLayer.h"

namespace kova::host {

std::unique_ptr<CardLayer> MakePcscCardLayer(const CardLayerSettings&, std::string&) {
    return std::make_unique<PcscCardLayer>(std::make_unique<LinuxKernelServices>());
}

}  // namespace kova::host
