// The in-memory reader as the host's card layer.
#include "hosts/kova-host/CardLayers.h"
#include "layers/Text.h"
#include "platform/memory/InMemoryCardLayer.h"

namespace kova::host {

std::unique_ptr<CardLayer> MakeMemoryCardLayer(const CardLayerSettings& settings, std::string& error) {
    auto layer = std::make_unique<InMemoryCardLayer>();
    bool anyReader = false;
    for (const auto& [flag, value] : settings) {
        if (flag == "--reader") {
            if (value.empty()) {
                error = "--reader needs a name";
                return nullptr;
            }
            // Reader names are 8-bit text in the ANSI code page.
            layer->AddReader(Text::FromUtf8(value).Ansi());
            anyReader = true;
        }
    }
    if (!anyReader) layer->AddReader("Memory Reader 0");
    return layer;
}

}  // namespace kova::host
