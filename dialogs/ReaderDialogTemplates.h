// The dialog templates of the second-generation reader dialogs (103, 105,
// 106) as data: size, font and every static text with its control id, its
// colour and its line. The Win32 resource script, the terminal view and the
// dialogs' own colour answers all read this one table. Texts are UTF-8.
#pragma once

#include <optional>
#include <span>

#include "layers/DialogLayer.h"

namespace kova {

inline constexpr int kTemplateTwoReaderShow = 103;
inline constexpr int kTemplateTwoReaderShow1 = 105;
inline constexpr int kTemplateTwoReaderShowN = 106;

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

struct ReaderDialogTemplate {
    int id;
    int width, height;  // dialog units
    const char* fontFace;
    int fontSize;
    std::span<const StaticText> statics;
};

std::span<const ReaderDialogTemplate> ReaderDialogTemplates();
// The template of that id; nullptr for any other id.
const ReaderDialogTemplate* FindReaderDialogTemplate(int templateId);

// Red texts on the button-face colour, blue ones on the dialog's background;
// nothing (default colours) for the rest.
std::optional<StaticColours> ReaderStaticColours(int templateId, int controlId);

}  // namespace kova
