#include "control/Picture.h"

#include <string_view>

#include "control/Identities.h"

namespace kova::control {

void PaintPicture(HDC dc, const RECT& bounds) {
    const std::u16string_view text = kPictureText;
    const UINT oldAlign = SetTextAlign(dc, TA_CENTER | TA_BASELINE);
    TextOutW(dc, (bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2,
             reinterpret_cast<const wchar_t*>(text.data()), static_cast<int>(text.size()));
    SetTextAlign(dc, oldAlign);
}

}  // namespace kova::control
