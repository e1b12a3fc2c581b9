// The keypads' bitmap buttons as real Win32 dialogs under Wine: the keys of
// the keypad input and of the transfer confirmation at their places on test
// templates, each showing the module's key images through SetButtonBitmap.
// The real pointer is moved over a key and the key turns hot; pressed (the
// button messages posted from inside), it shows its normal (selected)
// image; released, its click reaches the logic as a command; with the
// pointer away from it, the key is normal again. A quick double press
// counts twice; a press released away from the key is no click. Checked by
// the pixels the keys draw on screen; a picture of each keypad, normal and
// with a hot key, goes to the folder given as the argument (a Windows path,
// or a Unix one: keypad-input-normal.png ...). Prints "N passed, N failed".
#include <windows.h>
// DialogSurface::MessageBox, not the Win32 macro of that name.
#undef MessageBox

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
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

// Moves the real pointer and waits until it stays there: under Wine's
// virtual desktop the X server's echo of an earlier move can still arrive
// and put the pointer back, so the move is repeated until it holds.
bool MovePointer(POINT to) {
    int steady = 0;
    const bool held = PumpUntil(
        [&] {
            POINT at{};
            GetCursorPos(&at);
            if (at.x == to.x && at.y == to.y) return ++steady >= 10;
            steady = 0;
            SetCursorPos(to.x, to.y);
            return false;
        },
        3000);
    Expect(held, "the pointer moves to " + std::to_string(to.x) + ", " + std::to_string(to.y));
    return held;
}

// The left button on a key, as the button window receives it (posted from
// inside; the real pointer's position decides the key's hot look).
void Button(HWND key, UINT message, POINT client) {
    PostMessageW(key, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(client.x, client.y));
}

POINT ClientCentre(HWND key) {
    RECT r{};
    GetClientRect(key, &r);
    return {r.right / 2, r.bottom / 2};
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
            const POINT away{frame.left + 4, frame.top + 4};
            MovePointer(away);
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

            HWND fiveKey = GetDlgItem(dialog, five);
            MovePointer(ScreenCentre(dialog, five));
            const bool hot = PumpUntil([&] { return FaceOf(dialog, five) == kHotFace; }, 3000);
            Expect(hot, tag + "the pointer over key 5 makes it hot (" + Hex(FaceOf(dialog, five)) + ")");
            bool othersNormal = true;
            for (int key : keys)
                if (key != five) othersNormal &= FaceOf(dialog, key) == kNormalFace;
            Expect(othersNormal, tag + "the other keys stay normal");
            if (!pictures.empty())
                Expect(Picture(dialog, pictures + "\\keypad-" + keypad.name + "-hot.png"), tag + "picture, key 5 hot");

            Button(fiveKey, WM_LBUTTONDOWN, ClientCentre(fiveKey));
            const bool pushed = PumpUntil([&] { return FaceOf(dialog, five) == kNormalFace; }, 3000);
            Expect(pushed && GetCapture() == fiveKey && logic.commands.empty(),
                   tag + "pushed, key 5 holds the mouse and shows its selected (normal) image, no click yet");
            Button(fiveKey, WM_LBUTTONUP, ClientCentre(fiveKey));
            const bool clicked = PumpUntil([&] { return !logic.commands.empty(); }, 3000);
            Expect(clicked && logic.commands == std::vector<int>{five} && GetCapture() == nullptr,
                   tag + "released, the click reaches the logic");

            // Over it again it turns hot; when the pointer leaves, normal.
            MovePointer(away);
            MovePointer(ScreenCentre(dialog, five));
            const bool hotAgain = PumpUntil([&] { return FaceOf(dialog, five) == kHotFace; }, 3000);
            MovePointer(away);
            const bool left = PumpUntil([&] { return FaceOf(dialog, five) == kNormalFace; }, 3000);
            Expect(hotAgain && left, tag + "after the click: hot under the pointer (" + std::to_string(hotAgain) +
                                         "), normal when it leaves (" + std::to_string(left) + ")");

            // A quick second press arrives as a double click.
            HWND clearKey = GetDlgItem(dialog, keypad.clearControl);
            for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
                Button(clearKey, message, ClientCentre(clearKey));
            const bool twice = PumpUntil([&] { return logic.commands.size() >= 3; }, 3000);
            Expect(twice && logic.commands == std::vector<int>{five, keypad.clearControl, keypad.clearControl},
                   tag + "a quick double press on the clear key is two clicks");

            // Pressed on a key, the pointer taken away before the release:
            // the key lets go of its pushed look, and there is no click.
            const int six = keypad.zeroControl + 6;
            HWND sixKey = GetDlgItem(dialog, six);
            Button(sixKey, WM_LBUTTONDOWN, ClientCentre(sixKey));
            const bool held = PumpUntil([&] { return GetCapture() == sixKey; }, 3000);
            RECT sixRect{};
            GetClientRect(sixKey, &sixRect);
            const POINT outside{sixRect.right + 20, sixRect.bottom + 20};
            PostMessageW(sixKey, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(outside.x, outside.y));
            const bool letGo =
                PumpUntil([&] { return !(SendMessageW(sixKey, BM_GETSTATE, 0, 0) & BST_PUSHED); }, 3000);
            Button(sixKey, WM_LBUTTONUP, outside);
            PumpUntil([&] { return GetCapture() == nullptr && FaceOf(dialog, six) == kNormalFace; }, 3000);
            Expect(held && letGo && FaceOf(dialog, six) == kNormalFace && logic.commands.size() == 3,
                   tag + "pressed, then released away from the key: normal again, no click");
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        };
        SetTimer(dialog, 0x4B45, 50, &RunScript);
    });
    Expect(layer.RunModal(logic) == kova::kCommandCancel, tag + "Cancel ends the dialog");
}

// The whole run has a limit: past it the run fails instead of hanging.
constexpr DWORD kRunLimitMs = 90000;

DWORD WINAPI Watchdog(void*) {
    Sleep(kRunLimitMs);
    std::printf("FAIL - the run did not end within %lu s\n%d passed, %d failed\n",
                static_cast<unsigned long>(kRunLimitMs / 1000), g_passed, g_failed + 1);
    std::fflush(stdout);
    ExitProcess(1);
}

}  // namespace

int main(int argc, char** argv) {
    CreateThread(nullptr, 0, &Watchdog, nullptr, 0, nullptr);
    static const kova::WinAnsiCodec codec;
    kova::SetAnsiCodec(&codec);

    // The folder of the pictures, a Unix path here (Z: is the Unix root).
    std::string pictures = argc > 1 ? argv[1] : "";
    if (!pictures.empty() && pictures[0] == '/') pictures = "Z:" + pictures;
    for (char& c : pictures)
        if (c == '/') c = '\\';
    std::error_code made;
    if (!pictures.empty()) std::filesystem::create_directories(pictures, made);
    for (const KeypadCase& keypad : kKeypads) Keypad(keypad, pictures);
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}
