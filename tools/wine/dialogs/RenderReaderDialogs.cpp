// Shows each reader dialog with sample fields so that a picture can be taken
// of it. When a dialog has drawn itself and sends its command to the reader,
// the program prints "SHOWN <name> <left> <top> <width> <height>" (the window
// on the screen) and the simulated reader waits, as a user on the reader
// would, until the file <name>.done appears in the folder given as argument
// (at most 30 s); then it answers 90 00 and the next dialog opens.
#include <windows.h>

#include <cstdio>
#include <string>

#include "layers/AnsiCodec.h"
#include "platform/win/dialogs/Win32DialogLayer.h"
#include "tools/wine/dialogs/CodePageCodec.h"
#include "tools/wine/dialogs/ReaderDialogSamples.h"

namespace {

class PictureReader final : public kova::SimCard {
public:
    PictureReader(std::string doneFile, std::string name, HWND& window)
        : doneFile_(std::move(doneFile)), name_(std::move(name)), window_(window) {}

    std::vector<std::uint8_t> Exchange(std::span<const std::uint8_t>) override {
        RedrawWindow(window_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
        GdiFlush();
        RECT r{};
        GetWindowRect(window_, &r);
        std::printf("SHOWN %s %ld %ld %ld %ld\n", name_.c_str(), r.left, r.top, r.right - r.left, r.bottom - r.top);
        std::fflush(stdout);
        for (int waited = 0; waited < 30000; waited += 50) {
            if (GetFileAttributesA(doneFile_.c_str()) != INVALID_FILE_ATTRIBUTES) break;
            Sleep(50);
        }
        return {0x90, 0x00};
    }

private:
    std::string doneFile_;
    std::string name_;
    HWND& window_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: RenderReaderDialogs FOLDER\n");
        return 2;
    }
    static const kova::wine::CodePageCodec codec;
    kova::SetAnsiCodec(&codec);
    const std::string folder = argv[1];
    kova::win::Win32DialogLayer layer;
    HWND window = nullptr;
    layer.SetOpenedHook([&](HWND hwnd) { window = hwnd; });
    int failures = 0;
    for (const kova::wine::DialogSample& sample : kova::wine::ReaderDialogSamples()) {
        kova::wine::SampleReader reader(
            std::make_shared<PictureReader>(folder + "\\" + sample.name + ".done", sample.name, window));
        auto dialog = kova::wine::MakeDialog(sample, reader);
        const std::int32_t result = layer.RunModal(*dialog);
        std::printf("ENDED %s %ld\n", sample.name.c_str(), static_cast<long>(result));
        std::fflush(stdout);
        if (result != 0x9000) ++failures;
    }
    return failures == 0 ? 0 : 1;
}
