// The picture programs of the application's confirmation dialogs: each shows
// its dialogs with sample fields so that a picture can be taken of each, the
// second-generation ones (205 to 208) or the re-insert pair (203, 204), each
// with its own logic. When a dialog has drawn itself and waits (the
// second-generation ones: at their first command to the reader), the program
// prints "SHOWN <name> <left> <top> <width> <height>" (the window on the
// screen) and waits until the file <name>.done appears in the folder given
// as argument (at most 30 s). Then the simulated user at the reader types
// the PIN and confirms, and the program prints "ENDED <name> <result>" and
// the next dialog opens. The re-insert pair is pictured twice over the plain
// reader: "<name>-counting" after its first timer message (44 or 89 seconds
// left), then the card goes out and comes back, "<name>-ok-enabled" on the
// timer message that saw it back; then OK is clicked.
#include <windows.h>
// DialogSurface::MessageBox, not the Win32 macro of that name.
#undef MessageBox

#include <cstdio>
#include <string>

#include "layers/AnsiCodec.h"
#include "platform/win/WinAnsiCodec.h"
#include "platform/win/dialogs/Win32DialogLayer.h"
#include "tools/wine/dialogs/ApplyDialogPictures.h"
#include "tools/wine/dialogs/ApplyDialogSamples.h"

namespace kova::wine {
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

// 203 or 204 over the plain reader, pictured counting and with OK enabled;
// its end value.
std::int32_t ShowReinsertPairForPictures(kova::win::Win32DialogLayer& layer, const HWND& window,
                                         const ApplyDialogSample& sample, const std::string& folder) {
    PlainReader reader;
    auto dialog = MakeApplyReinsertDialog(sample, reader);
    TickScript script(*dialog);
    const auto picture = [&](const std::string& state) {
        const std::string name = sample.name + "-" + state;
        ShowAndWait(window, name, folder + "\\" + name + ".done");
    };
    script.after[1] = [&] {
        picture("counting");
        reader.Pull();
    };
    script.after[2] = [&] { reader.Insert(); };
    script.after[3] = [&] {
        picture("ok-enabled");
        PostMessageW(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
    };
    const std::int32_t result = layer.RunModal(script);
    std::printf("ENDED %s %ld\n", sample.name.c_str(), static_cast<long>(result));
    std::fflush(stdout);
    return result;
}

}  // namespace

int ShowApplyDialogsForPictures(int argc, char** argv, bool onTheReader) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    static const kova::WinAnsiCodec codec;
    kova::SetAnsiCodec(&codec);
    const std::string folder = argv[1];
    kova::win::Win32DialogLayer layer;
    HWND window = nullptr;
    layer.SetOpenedHook([&](HWND hwnd) { window = hwnd; });
    int failures = 0;
    for (const kova::wine::ApplyDialogSample& sample : kova::wine::ApplyDialogSamples()) {
        if (sample.OnTheReader() != onTheReader) continue;
        if (!onTheReader) {
            if (ShowReinsertPairForPictures(layer, window, sample, folder) != kova::kReinsertOk) ++failures;
            continue;
        }
        kova::wine::SampleReader reader;
        reader.card->ReaderUser().SetDefault(kova::fisc::ReaderAction::Confirm(kova::wine::kSamplePin));
        bool pictured = false;
        const auto picture = [&] {
            if (pictured) return;
            pictured = true;
            ShowAndWait(window, sample.name, folder + "\\" + sample.name + ".done");
        };
        reader.beforeExchange = picture;
        auto dialog = kova::wine::MakeApplyDialog(sample, reader);
        const std::int32_t result = layer.RunModal(*dialog);
        std::printf("ENDED %s %ld\n", sample.name.c_str(), static_cast<long>(result));
        std::fflush(stdout);
        if (result != 0x9000) ++failures;
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace kova::wine
