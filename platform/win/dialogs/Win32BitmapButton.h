// CAtlBitmapButton: an owner-drawn push button of a dialog that shows
// bitmaps, each stretched to the whole button: the selected one while it is
// pushed, else the hot one while the mouse pointer is over it (the normal
// one when it has none), else the normal one; the button face when no
// bitmap can be drawn. The button window is subclassed: it asks for the
// pointer's leaving (TrackMouseEvent) to know when it is hot, never erases
// its background, and keeps its pushed state in step with the pointer while
// it holds the mouse capture. The dialog reflects the button's owner-draw
// notification back to Draw.
#pragma once

#include <windows.h>

namespace kova::win {

class CAtlBitmapButton {
public:
    CAtlBitmapButton() = default;
    // Gives the window back its own procedure if it still has this one.
    ~CAtlBitmapButton();
    CAtlBitmapButton(const CAtlBitmapButton&) = delete;
    CAtlBitmapButton& operator=(const CAtlBitmapButton&) = delete;

    // Subclasses the button window; false when it is none or already taken.
    bool Attach(HWND button);
    bool Attached() const { return hwnd_ != nullptr; }
    // The bitmaps stay the caller's; null: none.
    void SetBitmaps(HBITMAP normal, HBITMAP selected, HBITMAP hot);
    void Draw(const DRAWITEMSTRUCT& item) const;

    bool Hot() const { return hot_; }
    bool Captured() const { return captured_; }

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);
    void Detach();
    void Redraw() const;

    HWND hwnd_ = nullptr;
    WNDPROC previous_ = nullptr;
    HBITMAP normal_ = nullptr;
    HBITMAP selected_ = nullptr;
    HBITMAP hotBitmap_ = nullptr;
    bool hot_ = false;       // pointer inside, leave tracking on
    bool captured_ = false;  // the left button went down on it
};

// Stretches `bitmap` over `rect` of `dc`, copying its pixels unchanged;
// false when nothing was drawn (no bitmap, or the copy failed).
bool DrawStretched(HDC dc, const RECT& rect, HBITMAP bitmap);

}  // namespace kova::win
