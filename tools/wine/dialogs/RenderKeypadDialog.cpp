// Shows a keypad dialog with sample texts so that a picture can be taken of
// it: built as kova_render_transfer_keypad, CTransferDlgNew (104) in two
// states, "104-entry" (5, 7 clicked on the keys, the card in, the countdown
// running) and "104-ok-enabled" (5, 7, 9 locked, the card seen out and back,
// OK enabled); built as kova_render_input_keypad, CInputDlg (201) as
// "201-entry" (1, 2, 3, 4 clicked). At each state the program prints
// "SHOWN <name> <left> <top> <width> <height>" and waits until the file
// <name>.done appears in the folder given as argument (at most 30 s); then
// it clicks OK and prints "ENDED <template> <result>".
#include <windows.h>
// DialogSurface::MessageBox, not the Win32 macro of that name.
#undef MessageBox

#include <cstdio>
#include <string>

#include "dialogs/InputDlg.h"
#include "layers/AnsiCodec.h"
#include "platform/win/WinAnsiCodec.h"
#include "platform/win/dialogs/Win32DialogLayer.h"
#include "tools/wine/dialogs/KeypadDialogSample.h"

namespace {

std::string g_folder;

void ShowAndWait(HWND window, const std::string& name) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    GdiFlush();
    RECT r{};
    GetWindowRect(window, &r);
    std::printf("SHOWN %s %ld %ld %ld %ld\n", name.c_str(), r.left, r.top, r.right - r.left, r.bottom - r.top);
    std::fflush(stdout);
    const std::string done = g_folder + "\\" + name + ".done";
    for (int waited = 0; waited < 30000; waited += 50) {
        if (GetFileAttributesA(done.c_str()) != INVALID_FILE_ATTRIBUTES) return;
        Sleep(50);
    }
}

std::int32_t ShowTransferKeypad() {
    kova::wine::PlainReader reader;
    kova::CTransferDlgNew dialog(reader.layer);
    kova::wine::FillTransferNewSample(dialog, reader);
    kova::wine::TickScript script(dialog);
    HWND window = nullptr;
    script.after[1] = [&] {
        kova::wine::ClickAll(window, {222, 224});
        ShowAndWait(window, "104-entry");
        kova::wine::ClickAll(window, {226});
        reader.Pull();
    };
    script.after[2] = [&] { reader.Insert(); };
    script.after[3] = [&] {
        ShowAndWait(window, "104-ok-enabled");
        PostMessageW(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
    };
    kova::win::Win32DialogLayer layer;
    layer.SetOpenedHook([&](HWND hwnd) { window = hwnd; });
    return layer.RunModal(script);
}

void CALLBACK Person(HWND window, UINT, UINT_PTR id, DWORD) {
    KillTimer(window, id);
    kova::wine::ClickAll(window, {203, 204, 205, 206});
    ShowAndWait(window, "201-entry");
    PostMessageW(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
}

std::int32_t ShowInputKeypad() {
    kova::CInputDlg dialog;
    kova::win::Win32DialogLayer layer;
    layer.SetOpenedHook([](HWND hwnd) { SetTimer(hwnd, 0x7E57, 200, &Person); });
    return layer.RunModal(dialog);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    static const kova::WinAnsiCodec codec;
    kova::SetAnsiCodec(&codec);
    g_folder = argv[1];
    const int id = KOVA_KEYPAD_TEMPLATE;
    const std::int32_t result = id == 104 ? ShowTransferKeypad() : ShowInputKeypad();
    std::printf("ENDED %d %ld\n", id, static_cast<long>(result));
    std::fflush(stdout);
    return result == 1 ? 0 : 1;
}
