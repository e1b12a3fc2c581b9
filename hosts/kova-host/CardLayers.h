// The card layers the host can run on, chosen with --card-layer NAME. Each
// kind names the options it takes; the host collects them from the command
// line (in order) and hands them to the kind's maker.
//
// To add a card layer: write a maker `std::unique_ptr<CardLayer>
// MakeXxx(const CardLayerSettings&, std::string& error)` in a file of its own
// beside this one, add a row to the table in CardLayers.cpp, and, to make it
// the default, change kDefaultCardLayer there.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "layers/CardLayer.h"

namespace kova::host {

struct CardLayerOption {
    const char* flag;       // "--reader"
    const char* valueName;  // "NAME"
    const char* help;
};

// The options given for the layer, as (flag, value) in command-line order.
using CardLayerSettings = std::vector<std::pair<std::string, std::string>>;

// Makes the layer; on failure returns nullptr and says why in `error`.
using CardLayerMaker = std::unique_ptr<CardLayer> (*)(const CardLayerSettings& settings, std::string& error);

struct CardLayerKind {
    const char* name;
    const char* help;
    std::span<const CardLayerOption> options;
    CardLayerMaker make;
};

std::span<const CardLayerKind> CardLayerKinds();
const char* DefaultCardLayer();
const CardLayerKind* FindCardLayer(std::string_view name);
// The kind that takes `flag`, if any kind does.
bool IsCardLayerOption(std::string_view flag);
bool TakesOption(const CardLayerKind& kind, std::string_view flag);

// The makers.
std::unique_ptr<CardLayer> MakeMemoryCardLayer(const CardLayerSettings& settings, std::string& error);

}  // namespace kova::host
