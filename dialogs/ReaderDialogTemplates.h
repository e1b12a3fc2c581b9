// The dialog templates of the second-generation reader dialogs (103, 105,
// 106) and of the application's confirmation dialogs (203 to 208) as data:
// size, font and every control with its id, its text and its colour. The
// reader dialogs' statics come in lines (the resource script places them);
// the application's templates hold every control's place. The Win32 resource
// script (resources/ReaderDialogs.rc) is checked against this table, the views
// read the template texts from it and the dialogs answer their colours from
// it. Texts are UTF-8.
#pragma once

#include <optional>
#include <span>

#include "layers/DialogLayer.h"

namespace kova {

inline constexpr int kTemplateTwoReaderShow = 103;
inline constexpr int kTemplateTwoReaderShow1 = 105;
inline constexpr int kTemplateTwoReaderShowN = 106;
// The application's confirmation dialogs: the re-insert pair, then the
// second-generation ones (confirmation on the reader, PIN typed on the reader).
inline constexpr int kTemplateDoApplyTACDlg = 203;
inline constexpr int kTemplateDoApplyTACDlg1 = 204;
inline constexpr int kTemplateDoApplyTACDlg152 = 205;
inline constexpr int kTemplateDoApplyTACDlg151 = 206;
inline constexpr int kTemplateDoApplyTACDlg251 = 207;
inline constexpr int kTemplateDoApplyTACDlg252 = 208;

// A static without a control id of its own (IDC_STATIC).
inline constexpr int kStaticNoId = -1;

enum class StaticColour { Default, Red, Blue };

struct StaticText {
    int id;
    const char* text;  // as the template holds it; the run-time texts start empty
    StaticColour colour;
    int line;          // statics of one line stand side by side, in this order
    bool sunken = false;
};

// OwnerDrawButton: a key drawn as its bitmap; Edit: a text field.
enum class ControlKind { DefaultButton, Button, Static, OwnerDrawButton, Edit };

// A control where the template puts it.
struct PlacedControl {
    ControlKind kind;
    int id;
    const char* text;         // as the template holds it
    int x, y, width, height;  // dialog units
    StaticColour colour = StaticColour::Default;
    bool sunken = false;
    bool noWordWrap = false;  // a static that cuts its text at its end
    bool centreVertically = false;  // a static's text in the middle of its height
    bool disabled = false;          // disabled by the template itself
    bool border = false;
};

struct ReaderDialogTemplate {
    int id;
    int width, height;  // dialog units
    const char* fontFace;
    int fontSize;
    // One of the two: statics in lines, or every control in its place.
    std::span<const StaticText> statics;
    std::span<const PlacedControl> placed = {};
};

std::span<const ReaderDialogTemplate> ReaderDialogTemplates();
// The template of that id; nullptr for any other id.
const ReaderDialogTemplate* FindReaderDialogTemplate(int templateId);

// Red texts on the button-face colour, blue ones on the dialog's background;
// nothing (default colours) for the rest.
std::optional<StaticColours> ReaderStaticColours(int templateId, int controlId);

}  // namespace kova
