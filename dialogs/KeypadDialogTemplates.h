// Templates 104 (CTransferDlgNew, the transfer confirmation with its keypad)
// and 201 (CInputDlg, the keypad input) as data, in the shape of template
// 904: place, size, font and every control with its id, kind, template
// text and position, in template order. The resource script
// (resources/KeypadDialogs.rc) is checked against these tables, the dialogs
// answer their colours and key bitmaps from them, and the views read them.
// Texts are UTF-8.
#pragma once

#include <optional>
#include <span>

#include "dialogs/KeyBitmaps.h"
#include "dialogs/TransferDlgTemplate.h"
#include "layers/DialogLayer.h"

namespace kova {

inline constexpr int kTemplateTransferDlgNew = 104;
inline constexpr int kTemplateInputDlg = 201;

struct KeypadDialogTemplate {
    PlacedDialogTemplate placed;
    const char* caption;  // as the template holds it
    bool closeBox;
    std::span<const KeypadKey> keys;  // digits 0 to 9, then the clear key (dialogs/KeyBitmaps.h)
};

const KeypadDialogTemplate& TransferDlgNewTemplate();
const KeypadDialogTemplate& InputDlgTemplate();
// The control of that template with that id; nullptr for any other id
// (the statics without an id of their own are never found).
const PlacedControl* FindPlacedControl(const PlacedDialogTemplate& t, int controlId);
// Template 104's colours: red and blue texts on the button-face colour,
// nothing (default colours) for the rest.
std::optional<StaticColours> TransferDlgNewColours(int controlId);

}  // namespace kova
