// kova-host: runs page scripts written for a Windows script host against the
// card engine, on Linux.
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/MemberTable.h"
#include "engine/ModuleEngine.h"
#include "hosts/kova-host/HostOptions.h"
#include "hosts/kova-host/MemoryCardKeys.h"
#include "hosts/kova-host/ScriptRunner.h"
#include "platform/linux/IconvCodec.h"
#include "platform/linux/TerminalDialogLayer.h"

namespace {

void PrintMembers() {
    for (const kova::Member& m : kova::Members())
        std::cout << m.dispid << '\t' << kova::KindName(m.kind) << '\t' << m.name << '\n';
}

int Main(int argc, char** argv) {
    using namespace kova::host;
    std::string error;
    const auto options = ParseHostOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "kova-host: " << error << "\n\n" << HostUsage();
        return 2;
    }
    if (options->showHelp) {
        std::cout << HostUsage();
        return 0;
    }
    if (options->showMembers) {
        PrintMembers();
        return 0;
    }

    kova::InstallPlatformCodec();
    // The layers live as long as the process, as the engine does.
    std::unique_ptr<kova::CardLayer> card =
        FindCardLayer(options->cardLayer)->make(options->cardLayerSettings, error);
    if (!card) {
        std::cerr << "kova-host: " << error << "\n";
        return 2;
    }
    static std::ofstream dialogLog;
    if (!options->dialogLog.empty()) {
        dialogLog.open(options->dialogLog);
        if (!dialogLog) {
            std::cerr << "kova-host: cannot write " << options->dialogLog << "\n";
            return 2;
        }
    }
    static kova::TerminalDialogLayer dialogs(options->dialogLog.empty() ? std::cout : dialogLog, STDIN_FILENO,
                                             options->dialogSecondsPerTick);
    if (!options->dialogUser.empty()) {
        std::ifstream file(options->dialogUser);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const auto steps = file ? kova::ParseDialogUserSteps(text, error) : std::nullopt;
        if (!steps) {
            std::cerr << "kova-host: " << options->dialogUser << ": " << (file ? error : "cannot be read") << "\n";
            return 2;
        }
        dialogs.SetUser(*steps);
    }
    // On the in-memory reader a person at the terminal pulls and inserts the
    // card with keys while a dialog waits for it.
    if (auto* memory = dynamic_cast<kova::InMemoryCardLayer*>(card.get()))
        dialogs.SetKeys(MemoryCardKeys(*memory));
    kova::InstallModuleEngine(*card.release(), dialogs);
    return RunScript(options->script, options->scriptArguments);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Main(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "kova-host: " << e.what() << "\n";
        return 2;
    }
}
