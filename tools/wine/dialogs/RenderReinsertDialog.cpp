// Shows CTransferDlg (904) with sample rows in its three states so that a
// picture can be taken of each: "904-counting" (the card in, the countdown
// running), "904-card-out" (the card seen out, OK still disabled) and
// "904-ok-enabled" (the card seen back, OK enabled and focused). After the
// timer message that brings a state, the program prints
// "SHOWN <name> <left> <top> <width> <height>" and waits until the file
// <name>.done appears in the folder given as argument (at most 30 s); after
// the last picture it clicks OK and prints "ENDED 904 <result>".
#include <windows.h>
// DialogSurface::MessageBox, not the Win32 macro of that name.
#undef MessageBox

#include <cstdio>
#include <string>

#include "layers/AnsiCodec.h"
#include "platform/win/WinAnsiCodec.h"
#include "platform/win/dialogs/Win32DialogLayer.h"
#include "tools/wine/dialogs/ReinsertDialogSample.h"

namespace {

void ShowAndWait(HWND window, const std::string& name, const std::string& doneFile) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    GdiFlush();
    RECT r{};
    GetWindowRect(window, &r);
    std::printf("SHOWN %s %ld %ld %ld %ld\n", name.c_str(), r.left, r.top, r.right - r.left, r.bottom - r.top);
    std::fflush(stdout);
    for (int waited = 0; waited < 30000; waited += 50) {
        if (GetFileAttributesA(doneFile.c_str()) != INVALID_FILE_ATTRIBUTES) return;
        Sleep(50);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kova_render_reinsert_dialog FOLDER\n");
        return 2;
    }
    static const kova::WinAnsiCodec codec;
    kova::SetAnsiCodec(&codec);
    const std::string folder = argv[1];
    kova::wine::PlainReader reader;
    kova::CTransferDlg dialog(reader.layer);
    kova::wine::FillReinsertSample(dialog, reader);
    kova::wine::TickScript script(dialog);
    HWND window = nullptr;
    const auto picture = [&](const char* name) { ShowAndWait(window, name, folder + "\\" + name + ".done"); };
    // Tick 1: counting; the card goes. Tick 2: seen out; it comes back.
    // Tick 3: seen back, OK enabled.
    script.after[1] = [&] {
        picture("904-counting");
        reader.Pull();
    };
    script.after[2] = [&] {
        picture("904-card-out");
        reader.Insert();
    };
    script.after[3] = [&] {
        picture("904-ok-enabled");
        PostMessageW(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
    };
    kova::win::Win32DialogLayer layer;
    layer.SetOpenedHook([&](HWND hwnd) { window = hwnd; });
    const std::int32_t result = layer.RunModal(script);
    std::printf("ENDED 904 %ld\n", static_cast<long>(result));
    std::fflush(stdout);
    return result == kova::kReinsertOk ? 0 : 1;
}
