#include "hosts/kova-host/MemoryCardKeys.h"

#include <memory>
#include <string>

#include "layers/Text.h"

namespace kova::host {

std::vector<TerminalKey> MemoryCardKeys(InMemoryCardLayer& layer) {
    for (const std::string& reader : layer.ReaderNames()) {
        std::shared_ptr<SimCard> card = layer.CardIn(reader);
        if (!card) continue;
        const std::string shown = Text::FromAnsi(reader).Utf8();
        return {
            {'p', "pulls the card out of " + shown, [&layer, reader] { layer.Pull(reader); }},
            {'i', "puts the card back into " + shown, [&layer, reader, card] {
                 if (!layer.CardIn(reader)) layer.Insert(reader, card);
             }},
        };
    }
    return {};
}

}  // namespace kova::host
