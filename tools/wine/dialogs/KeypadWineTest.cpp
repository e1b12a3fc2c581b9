// The keypads' bitmap buttons as real Win32 dialogs under Wine: the keys of
// the keypad input and of the transfer confirmation at their places on test
// templates, each showing the module's key images through SetButtonBitmap.
// The real pointer is moved over a key and the key turns hot; pressed, it
// shows its normal (selected) image; released, its click reaches the logic
// as a command; away from it, the key is normal again. A quick double press
// counts twice. Checked by the pixels the keys draw on screen; a picture of
// each keypad, normal and with a hot key, goes to the folder given as the
// argument, in its folder keypads (keypad-input-normal.png ...). Prints "N passed, N failed".
#include <windows.h>
// DialogSurface::MessageBox, not the Win32 macro of that name.
#undef MessageBox

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/KeyBitmaps.h"
#include "layers/AnsiCodec.h"
#include "platform/win/WinAnsiCodec.h"
#include "platform/win/dialogs/Win32DialogLayer.h"

namespace {

int g_passed = 0;
int g_failed = 0;

void Expect(bool ok, const std::string& what) {
    (ok ? g_passed : g_failed)++;
    std::printf("%s - %s\n", ok ? "ok" : "FAIL", what.c_str());
    std::fflush(stdout);
}

// The face of a key image beside its text, in each look.
constexpr COLORREF kNormalFace = RGB(228, 235, 245);
constexpr COLORREF kHotFace = RGB(255, 208, 112);

struct KeypadCase {
    const char* name;
    int templateId;
    kova::Keypad keypad;
    int zeroControl;   // the control of digit 0; digit d is zeroControl + d
    int clearControl;
};
const KeypadCase kKeypads[] = {
    {"input", 994, kova::Keypad::Input, 202, 212},
    {"confirmation", 995, kova::Keypad::Confirmation, 217, 215},
};

// Shows each key's normal image and records the commands; Cancel ends.
class KeypadLogic final : public kova::DialogLogic {
public:
    explicit KeypadLogic(const KeypadCase& keypad) : keypad_(keypad) {}
    std::vector<int> commands;

    kova::DialogClass Class() const override { return kova::DialogClass::CInputDlg; }
    int TemplateId() const override { return keypad_.templateId; }
    void OnOpen(kova::DialogSurface& s) override {
        for (int digit = 0; digit <= 9; ++digit)
            s.SetButtonBitmap(keypad_.zeroControl + digit, kova::KeyOf(keypad_.keypad, digit)->normal);
        s.SetButtonBitmap(keypad_.clearControl, kova::KeyOf(keypad_.keypad, kova::kClearKey)->normal);
    }
    void OnTimer(int, kova::DialogSurface&) override {}
    void OnCommand(int id, kova::DialogSurface& s) override {
        if (id == kova::kCommandCancel) {
            s.End(id);
            return;
        }
        commands.push_back(id);
    }

private:
    const KeypadCase& keypad_;
};

// Handles messages until `done` holds, at most `limitMs`; false at the limit.
bool PumpUntil(const std::function<bool()>& done, DWORD limitMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done()) return true;
        if (GetTickCount() - start > limitMs) return false;
        Sleep(10);
    }
}

// A point of a key's face above its text (the images keep their text below
// a fifth of their height), in the dialog's client coordinates.
POINT FacePoint(HWND dialog, int control) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, control), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return {(r.left + r.right) / 2, r.top + (r.bottom - r.top) * 15 / 100};
}

POINT ScreenCentre(HWND dialog, int control) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, control), &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

COLORREF FaceOf(HWND dialog, int control) {
    const POINT p = FacePoint(dialog, control);
    HDC dc = GetDC(dialog);
    const COLORREF c = GetPixel(dc, p.x, p.y);
    ReleaseDC(dialog, dc);
    return c;
}

std::string Hex(COLORREF c) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

void Mouse(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

// ---- PNG pictures (stored deflate blocks: no compression needed) ----

std::uint32_t Crc32(const std::uint8_t* data, size_t size, std::uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBe(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void Chunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data) {
    PutBe(png, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    PutBe(png, Crc32(body.data(), body.size()));
}

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgbRows) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutBe(header, static_cast<std::uint32_t>(width));
    PutBe(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    Chunk(png, "IHDR", header);
    std::vector<std::uint8_t> raw;  // each row: filter 0, then RGB
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgbRows.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
                   rgbRows.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes));
    }
    std::vector<std::uint8_t> z = {0x78, 0x01};
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        z.push_back(at + n >= raw.size() ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(n));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        z.push_back(static_cast<std::uint8_t>(~n));
        z.push_back(static_cast<std::uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        if (at + n >= raw.size()) break;
    }
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) a = (a + byte) % 65521, b = (b + a) % 65521;
    PutBe(z, (b << 16) | a);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    return std::fclose(f) == 0 && written;
}

// The whole dialog window as it is on screen, frame included.
bool Picture(HWND dialog, const std::string& path) {
    RedrawWindow(dialog, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    GdiFlush();
    RECT r{};
    GetWindowRect(dialog, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC window = GetWindowDC(dialog);
    HBITMAP dib = CreateDIBSection(window, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(window);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, w, h, window, 0, 0, SRCCOPY);
    GdiFlush();
    std::vector<std::uint8_t> rgb;
    const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
    for (int y = 0; y < h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(bits) + static_cast<size_t>(y) * stride;
        for (int x = 0; x < w; ++x) rgb.insert(rgb.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
    }
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(dib);
    ReleaseDC(dialog, window);
    return WritePng(path, w, h, rgb);
}

// ---- the run ----

std::function<void()> g_script;

void CALLBACK RunScript(HWND window, UINT, UINT_PTR id, DWORD) {
    KillTimer(window, id);
    std::function<void()> script = std::move(g_script);
    script();
}

void Keypad(const KeypadCase& keypad, const std::string& pictures) {
    const std::string tag = std::string(keypad.name) + ": ";
    KeypadLogic logic(keypad);
    std::vector<int> keys;
    for (int digit = 0; digit <= 9; ++digit) keys.push_back(keypad.zeroControl + digit);
    keys.push_back(keypad.clearControl);
    const int five = keypad.zeroControl + 5;

    kova::win::Win32DialogLayer layer;
    layer.SetOpenedHook([&](HWND dialog) {
        g_script = [&, dialog] {
            // Well away from every key: the dialog's top left corner.
            RECT frame{};
            GetWindowRect(dialog, &frame);
            SetCursorPos(frame.left + 4, frame.top + 4);
            // (A key the pointer was over when the dialog opened turns
            // normal once the pointer has left it.)
            const bool shown = PumpUntil(
                [&] {
                    bool normal = IsWindowVisible(dialog) != FALSE;
                    for (int key : keys) normal &= FaceOf(dialog, key) == kNormalFace;
                    return normal;
                },
                3000);
            Expect(shown, tag + "the dialog is shown with its keys");
            for (int key : keys) {
                const COLORREF face = FaceOf(dialog, key);
                Expect(face == kNormalFace, tag + "key " + std::to_string(key) + " shows its normal image (" + Hex(face) + ")");
            }
            if (!pictures.empty())
                Expect(Picture(dialog, pictures + "\\keypad-" + keypad.name + "-normal.png"), tag + "picture, normal");

            const POINT centre = ScreenCentre(dialog, five);
            SetCursorPos(centre.x, centre.y);
            const bool hot = PumpUntil([&] { return FaceOf(dialog, five) == kHotFace; }, 3000);
            Expect(hot, tag + "the pointer over key 5 makes it hot (" + Hex(FaceOf(dialog, five)) + ")");
            bool othersNormal = true;
            for (int key : keys)
                if (key != five) othersNormal &= FaceOf(dialog, key) == kNormalFace;
            Expect(othersNormal, tag + "the other keys stay normal");
            if (!pictures.empty())
                Expect(Picture(dialog, pictures + "\\keypad-" + keypad.name + "-hot.png"), tag + "picture, key 5 hot");

            Mouse(MOUSEEVENTF_LEFTDOWN);
            const bool pushed = PumpUntil([&] { return FaceOf(dialog, five) == kNormalFace; }, 3000);
            Expect(pushed && logic.commands.empty(), tag + "pushed, key 5 shows its selected (normal) image, no click yet");
            Mouse(MOUSEEVENTF_LEFTUP);
            const bool clicked = PumpUntil([&] { return !logic.commands.empty(); }, 3000);
            Expect(clicked && logic.commands == std::vector<int>{five}, tag + "released, the click reaches the logic");

            SetCursorPos(frame.left + 4, frame.top + 4);
            // Moving over it again makes it hot; leaving makes it normal.
            SetCursorPos(centre.x + 1, centre.y);
            const bool hotAgain = PumpUntil([&] { return FaceOf(dialog, five) == kHotFace; }, 3000);
            SetCursorPos(frame.left + 4, frame.top + 4);
            const bool left = PumpUntil([&] { return FaceOf(dialog, five) == kNormalFace; }, 3000);
            Expect(hotAgain && left, tag + "after the click: hot under the pointer, normal when it leaves");

            const POINT clear = ScreenCentre(dialog, keypad.clearControl);
            SetCursorPos(clear.x, clear.y);
            PumpUntil([&] { return FaceOf(dialog, keypad.clearControl) == kHotFace; }, 3000);
            INPUT presses[4] = {};
            for (int i = 0; i < 4; ++i) {
                presses[i].type = INPUT_MOUSE;
                presses[i].mi.dwFlags = i % 2 ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_LEFTDOWN;
            }
            SendInput(4, presses, sizeof presses[0]);
            const bool twice = PumpUntil([&] { return logic.commands.size() >= 3; }, 3000);
            Expect(twice && logic.commands == std::vector<int>{five, keypad.clearControl, keypad.clearControl},
                   tag + "a quick double press on the clear key is two clicks");
            SetCursorPos(frame.left + 4, frame.top + 4);
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        };
        SetTimer(dialog, 0x4B45, 50, &RunScript);
    });
    Expect(layer.RunModal(logic) == kova::kCommandCancel, tag + "Cancel ends the dialog");
}

}  // namespace

int main(int argc, char** argv) {
    static const kova::WinAnsiCodec codec;
    kova::SetAnsiCodec(&codec);

    // Beside the other dialog pictures, in a folder of their own.
    const std::string pictures = argc > 1 ? std::string(argv[1]) + "\\keypads" : "";
    if (!pictures.empty()) CreateDirectoryA(pictures.c_str(), nullptr);
    for (const KeypadCase& keypad : kKeypads) Keypad(keypad, pictures);
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}
