#include "hosts/kova-host/HostOptions.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace kova::host {

std::optional<HostOptions> ParseHostOptions(const std::vector<std::string>& args, std::string& error) {
    HostOptions options;
    std::size_t i = 0;
    auto value = [&](const std::string& flag) -> std::optional<std::string> {
        if (i + 1 >= args.size()) {
            error = flag + " needs a value";
            return std::nullopt;
        }
        return args[++i];
    };
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a.rfind("--", 0) != 0) break;
        if (a == "--members") {
            options.showMembers = true;
        } else if (a == "--help" || a == "-h") {
            options.showHelp = true;
        } else if (a == "--card-layer") {
            const auto v = value(a);
            if (!v) return std::nullopt;
            options.cardLayer = *v;
        } else if (a == "--dialog-seconds-per-tick") {
            const auto v = value(a);
            if (!v) return std::nullopt;
            char* end = nullptr;
            const double f = std::strtod(v->c_str(), &end);
            if (v->empty() || *end != '\0' || !std::isfinite(f) || f < 0) {
                error = "--dialog-seconds-per-tick needs a number of seconds, 0 or more";
                return std::nullopt;
            }
            options.dialogSecondsPerTick = f;
        } else if (a == "--dialog-user" || a == "--dialog-log") {
            const auto v = value(a);
            if (!v) return std::nullopt;
            (a == "--dialog-user" ? options.dialogUser : options.dialogLog) = *v;
        } else if (IsCardLayerOption(a)) {
            const auto v = value(a);
            if (!v) return std::nullopt;
            options.cardLayerSettings.emplace_back(a, *v);
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    if (options.cardLayer.empty()) options.cardLayer = DefaultCardLayer();
    const CardLayerKind* kind = FindCardLayer(options.cardLayer);
    if (!kind) {
        error = "unknown card layer " + options.cardLayer;
        return std::nullopt;
    }
    for (const auto& setting : options.cardLayerSettings)
        if (!TakesOption(*kind, setting.first)) {
            error = setting.first + " is not an option of the card layer " + kind->name;
            return std::nullopt;
        }
    if (i < args.size()) {
        options.script = args[i++];
        options.scriptArguments.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    }
    if (options.script.empty() && !options.showMembers && !options.showHelp) {
        error = "no script given";
        return std::nullopt;
    }
    return options;
}

std::string HostUsage() {
    std::ostringstream out;
    out << "usage: kova-host [OPTIONS] SCRIPT.js [SCRIPT ARGUMENTS...]\n"
           "       kova-host --members\n"
           "Runs a page script with the control KOVA_RUV.KOVACVS.\n\n"
           "  --members                    print the member table: DISPID<TAB>kind<TAB>name\n"
           "  --card-layer NAME            the card layer (default: "
        << DefaultCardLayer()
        << ")\n"
           "  --dialog-seconds-per-tick F  real seconds for one dialog timer period (default 1.0)\n"
           "  --dialog-user FILE           a scripted user of the dialogs: lines 'wait SECONDS',\n"
           "                               'key KEY' (Enter, Esc, Space, a character), 'run COMMAND'\n"
           "  --dialog-log FILE            the dialogs print to FILE, not to standard output\n"
           "  --help                       this text\n\n"
           "card layers:\n";
    for (const CardLayerKind& kind : CardLayerKinds()) {
        out << "  " << kind.name << ": " << kind.help << "\n";
        for (const CardLayerOption& o : kind.options)
            out << "    " << o.flag << " " << o.valueName << "  " << o.help << "\n";
    }
    return out.str();
}

}  // namespace kova::host
