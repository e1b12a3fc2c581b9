#include "hosts/kova-host/CardLayers.h"

#include <algorithm>
#include <array>

namespace kova::host {
namespace {

constexpr const char* kDefaultCardLayer = "pcsc";

constexpr std::array<CardLayerOption, 3> kMemoryOptions = {{
    {"--reader", "NAME", "adds a reader of that name (may be repeated; default: one reader \"Memory Reader 0\")"},
    {"--card", "FILE", "inserts the FISC model card described in FILE (or a sample card by name, e.g. normal) "
                       "into the reader named last"},
    {"--steer", "COMMAND", "a steering command of the card model for the card inserted last, before the script "
                           "runs (e.g. 'user confirm pin=1234', the second-generation reader's user; may be repeated)"},
}};

const std::array<CardLayerKind, 2> kKinds = {{
    {"pcsc", "the PC/SC smart-card service (pcscd) and its readers", {}, &MakePcscCardLayer},
    {"memory", "the in-memory reader: simulated readers and FISC model cards", kMemoryOptions, &MakeMemoryCardLayer},
}};

}  // namespace

std::span<const CardLayerKind> CardLayerKinds() { return kKinds; }

const char* DefaultCardLayer() { return kDefaultCardLayer; }

const CardLayerKind* FindCardLayer(std::string_view name) {
    for (const CardLayerKind& kind : kKinds)
        if (name == kind.name) return &kind;
    return nullptr;
}

bool TakesOption(const CardLayerKind& kind, std::string_view flag) {
    return std::any_of(kind.options.begin(), kind.options.end(),
                       [&](const CardLayerOption& o) { return flag == o.flag; });
}

bool IsCardLayerOption(std::string_view flag) {
    return std::any_of(kKinds.begin(), kKinds.end(), [&](const CardLayerKind& k) { return TakesOption(k, flag); });
}

}  // namespace kova::host
