// The in-memory reader as the host's card layer, with FISC model cards in its
// readers.
#include <filesystem>

#include "hosts/kova-host/CardLayers.h"
#include "layers/Text.h"
#include "platform/memory/InMemoryCardLayer.h"
#include "tools/fisc-card/FiscCard.h"
#include "tools/fisc-card/Steering.h"

namespace kova::host {
namespace {

constexpr const char* kDefaultReader = "Memory Reader 0";

// A card file by path, or one of the sample cards by name ("normal").
std::string CardPath(const std::string& value) {
    if (std::filesystem::exists(value)) return value;
    const std::string sample = std::string(KOVA_FISC_CARDS_DIR) + "/" + value + ".card";
    return std::filesystem::exists(sample) ? sample : value;
}

}  // namespace

std::unique_ptr<CardLayer> MakeMemoryCardLayer(const CardLayerSettings& settings, std::string& error) {
    auto layer = std::make_unique<InMemoryCardLayer>();
    std::string lastReader;
    std::shared_ptr<fisc::FiscCard> lastCard;
    for (const auto& [flag, value] : settings) {
        if (flag == "--reader") {
            if (value.empty()) {
                error = "--reader needs a name";
                return nullptr;
            }
            // Reader names are 8-bit text in the ANSI code page.
            lastReader = Text::FromUtf8(value).Ansi();
            layer->AddReader(lastReader);
        } else if (flag == "--card") {
            if (lastReader.empty()) {
                lastReader = kDefaultReader;
                layer->AddReader(lastReader);
            }
            std::string why;
            auto card = fisc::FiscCard::FromFile(CardPath(value), &why);
            if (!card) {
                error = "--card " + value + ": " + why;
                return nullptr;
            }
            lastCard = card;
            layer->Insert(lastReader, std::move(card));
        } else if (flag == "--steer") {
            if (!lastCard) {
                error = "--steer " + value + ": no card inserted before it";
                return nullptr;
            }
            const std::string reply = fisc::Steer(*lastCard, value);
            if (reply.rfind("OK", 0) != 0) {
                error = "--steer " + value + ": " + reply.substr(0, reply.find('\n'));
                return nullptr;
            }
        }
    }
    if (lastReader.empty()) layer->AddReader(kDefaultReader);
    return layer;
}

}  // namespace kova::host
