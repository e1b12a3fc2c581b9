// Shows each reader dialog with sample fields so that a picture can be taken
// of it. When a dialog has drawn itself and sends its first command to the
// reader, the program prints "SHOWN <name> <left> <top> <width> <height>"
// (the window on the screen) and the reader waits, as a user at the reader
// would, until the file <name>.done appears in the folder given as argument
// (at most 30 s). The simulated user then types the PIN and confirms; the
// program prints "ENDED <name> <result>" and the next dialog opens.
#include <windows.h>
// DialogSurface::MessageBox, not the Win32 macro of that name.
#undef MessageBox

#include <cstdio>
#include <string>

#include "layers/AnsiCodec.h"
#include "platform/win/WinAnsiCodec.h"
#include "platform/win/dialogs/Win32DialogLayer.h"
#include "tools/wine/dialogs/ReaderDialogSamples.h"

namespace {

void ShowAndWait(HWND window, const std::string& name, const std::string& doneFile) {
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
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
        std::fprintf(stderr, "usage: kova_render_reader_dialogs FOLDER\n");
        return 2;
    }
    static const kova::WinAnsiCodec codec;
    kova::SetAnsiCodec(&codec);
    const std::string folder = argv[1];
    kova::win::Win32DialogLayer layer;
    HWND window = nullptr;
    layer.SetOpenedHook([&](HWND hwnd) { window = hwnd; });
    int failures = 0;
    for (const kova::wine::DialogSample& sample : kova::wine::ReaderDialogSamples()) {
        kova::wine::SampleReader reader;
        reader.card->ReaderUser().SetDefault(kova::fisc::ReaderAction::Confirm(kova::wine::kSamplePin));
        bool pictured = false;
        reader.beforeExchange = [&] {
            if (pictured) return;
            pictured = true;
            ShowAndWait(window, sample.name, folder + "\\" + sample.name + ".done");
        };
        auto dialog = kova::wine::MakeDialog(sample, reader);
        const std::int32_t result = layer.RunModal(*dialog);
        std::printf("ENDED %s %ld\n", sample.name.c_str(), static_cast<long>(result));
        std::fflush(stdout);
        if (result != 0x9000) ++failures;
    }
    return failures == 0 ? 0 : 1;
}
