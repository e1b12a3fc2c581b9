// Template 904 of CTransferDlg as data: its place, size and font, and every
// control with its id, kind, template text, position and colour. The resource
// script (resources/ReinsertDialogs.rc) is checked against this table, the
// dialog answers its colours from it, and the terminal and Wine views read
// the texts the template itself shows. Texts are UTF-8.
#pragma once

#include <optional>
#include <span>

#include "dialogs/ReaderDialogTemplates.h"
#include "layers/DialogLayer.h"

namespace kova {

inline constexpr int kTemplateTransferDlg = 904;

// Its controls are PlacedControl, as in the application's templates.
struct PlacedDialogTemplate {
    int id;
    int x, y, width, height;  // dialog units
    const char* fontFace;
    int fontSize;
    std::span<const PlacedControl> controls;
};

const PlacedDialogTemplate& TransferDlgTemplate();
// The control of template 904 with that id; nullptr for any other id.
const PlacedControl* FindTransferDlgControl(int controlId);
// Red and blue texts, each on the button-face colour; nothing (default
// colours) for the rest.
std::optional<StaticColours> TransferDlgColours(int controlId);

}  // namespace kova
