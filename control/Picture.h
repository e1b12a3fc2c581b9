// What the control paints: the text "ATL 8.0" centred on its rectangle
// (centre alignment, baseline at the middle), nothing else.
#pragma once

#include <windows.h>

namespace kova::control {

void PaintPicture(HDC dc, const RECT& bounds);

}  // namespace kova::control
