// The re-insert procedure under Wine behind the real pcscd: the module's
// PC/SC backend over winscard (the bench's bridge to pcscd), CTransferDlg in
// the Win32 view watching the emulated card, which the harness pulls and puts
// back through the emulator's control channel when this program asks.
//
//   kova_wine_reinsert_pcsc READER FOLDER
//
// To have the card pulled (or put back) the program prints "PULL" (or
// "INSERT") and waits until the file pull.done (insert.done) appears in
// FOLDER, then until its own status query shows the change. Prints one line
// per check and "N passed, N failed".
#include <windows.h>
// DialogSurface::MessageBox, not the Win32 macro of that name.
#undef MessageBox

#include <cstdio>
#include <string>
#include <vector>

#include "card/wire/CardCommands.h"
#include "engine/CardEngine.h"
#include "layers/AnsiCodec.h"
#include "layers/Text.h"
#include "pcsc/Transmit.h"
#include "platform/pcsc/PcscCardLayer.h"
#include "platform/win/WinAnsiCodec.h"
#include "platform/win/WinKernelServices.h"
#include "platform/win/dialogs/Win32DialogLayer.h"
#include "tac/Reinsert.h"
#include "tools/wine/dialogs/ReinsertDialogSample.h"

namespace {

int g_passed = 0;
int g_failed = 0;

void Expect(bool ok, const std::string& what) {
    (ok ? g_passed : g_failed)++;
    std::printf("%s - %s\n", ok ? "ok" : "FAIL", what.c_str());
    std::fflush(stdout);
}

struct Stage {
    kova::CardLayer* layer = nullptr;
    std::string reader;
    std::string folder;
    kova::ScardContext watch = 0;  // the program's own context for waiting
    kova::CTransferDlg* dialog = nullptr;
    int step = 0;
    bool focused = false;
    bool steered = true;
};
Stage g_stage;

bool ReaderShows(bool present) {
    std::vector<kova::ReaderState> states(1);
    states[0].reader = g_stage.reader;
    const std::int32_t r = g_stage.layer->GetStatusChange(g_stage.watch, 0, states);
    return r == 0 && ((states[0].eventState & kova::scard::kStatePresent) != 0) == present;
}

// Asks the harness to pull or put back the card and waits (at most 10 s
// each) for its answer and for pcscd to show the change.
void Steer(const char* what, const char* done, bool present) {
    std::printf("%s\n", what);
    std::fflush(stdout);
    const std::string file = g_stage.folder + "\\" + done;
    int waited = 0;
    for (; waited < 10000 && GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES; waited += 20) Sleep(20);
    DeleteFileA(file.c_str());
    for (; waited < 20000 && !ReaderShows(present); waited += 20) Sleep(20);
    if (waited >= 20000) g_stage.steered = false;
}

bool OkEnabled(HWND dialog) { return IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE; }

std::wstring ItemText(HWND dialog, int id) {
    wchar_t buffer[64] = {};
    GetDlgItemTextW(dialog, id, buffer, 64);
    return buffer;
}

// The person at the desk, every 50 ms while the dialog is open: after the
// first tick the card goes, once the dialog saw it gone it comes back, once
// OK is enabled it is clicked.
void CALLBACK Person(HWND window, UINT, UINT_PTR, DWORD) {
    Stage& s = g_stage;
    switch (s.step) {
        case 0:
            if (ItemText(window, 213) != L"44") return;
            Steer("PULL", "pull.done", false);
            break;
        case 1:
            if (s.dialog->HistoryIndex != 1) return;
            Steer("INSERT", "insert.done", true);
            break;
        case 2:
            if (!OkEnabled(window)) return;
            s.focused = GetFocus() == GetDlgItem(window, IDOK);
            PostMessageW(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
            break;
        default: return;
    }
    ++s.step;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kova_wine_reinsert_pcsc READER FOLDER\n");
        return 2;
    }
    static const kova::WinAnsiCodec codec;
    kova::SetAnsiCodec(&codec);
    kova::WinKernelServices kernel;
    kova::PcscCardLayer layer(kernel);
    kova::win::Win32DialogLayer view;
    kova::ProcessState process;
    kova::CardEngine engine(layer, view, process);
    g_stage.layer = &layer;
    g_stage.reader = argv[1];
    g_stage.folder = argv[2];
    Expect(layer.EstablishContext(kova::scard::kScopeUser, g_stage.watch) == 0, "a context through the bridge");

    engine.ReaderType = 1;
    engine.ConnectDriver();
    engine.PutReaderName(kova::Text::FromAnsi(g_stage.reader));
    Expect(engine.ConnectCard() == 0 && engine.ReadBasicData() == 0, "the bench's card connected and read");

    kova::wine::PlainReader sample;  // only for the sample's texts
    kova::CTransferDlg dialog(layer);
    kova::wine::FillReinsertSample(dialog, sample);
    g_stage.dialog = &dialog;
    view.SetOpenedHook([](HWND window) { SetTimer(window, 0x7E57, 50, &Person); });

    const std::string text = "2511005012345678901220261218";
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : text) hex += {kDigits[c >> 4], kDigits[c & 15]};
    const std::int32_t result =
        kova::RunReinsertProcedure(engine, kova::Text::Ascii("1234"), dialog, kova::card::TacCommand(0x1C, hex));

    Expect(g_stage.steered, "pcscd showed each pull and insert");
    Expect(dialog.Context != process.SCardContext && dialog.ReaderName == g_stage.reader,
           "the dialog watched the reader with the first context");
    Expect(g_stage.step == 3 && g_stage.focused, "card seen out and back through pcscd, OK focused and clicked");
    const auto answer = kova::card::LastResponse(engine);
    Expect(result == 0 && answer && answer->status == 0x9000 && answer->data.size() == 19 && answer->data[0] == 0x12,
           "the procedure ends with 0, the card's TAC answer in the engine");
    layer.Disconnect(process.CardHandle, kova::scard::kLeaveCard);
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}
