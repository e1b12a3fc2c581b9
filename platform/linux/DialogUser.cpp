#include "platform/linux/DialogUser.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "layers/DialogLayer.h"

namespace kova {
namespace {

struct NamedKey {
    const char* name;
    char key;
};
constexpr NamedKey kNamedKeys[] = {{"Enter", kKeyEnter}, {"Esc", kKeyEscape}, {"Space", ' '}};

std::optional<char> KeyNamed(const std::string& name) {
    for (const NamedKey& k : kNamedKeys)
        if (name == k.name) return k.key;
    if (name.size() == 1 && name[0] > ' ' && name[0] < 0x7F) return name[0];
    return std::nullopt;
}

std::optional<double> SecondsIn(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double s = std::strtod(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(s) || s < 0 || s > 3600) return std::nullopt;
    return s;
}

bool IsDialogClassName(const std::string& name) {
    // CDoApplyTACDlg252 is the last of the classes.
    for (int c = 0; c <= static_cast<int>(DialogClass::CDoApplyTACDlg252); ++c)
        if (name == DialogClassName(static_cast<DialogClass>(c))) return true;
    return false;
}

std::string Trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return std::string(s.substr(first, last - first + 1));
}

}  // namespace

std::optional<std::vector<DialogUserStep>> ParseDialogUserSteps(std::string_view text, std::string& error) {
    std::vector<DialogUserStep> steps;
    std::istringstream lines{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::string trimmed = Trimmed(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        const auto blank = trimmed.find_first_of(" \t");
        const std::string word = trimmed.substr(0, blank);
        const std::string rest = blank == std::string::npos ? "" : Trimmed(std::string_view(trimmed).substr(blank));
        DialogUserStep step{};
        if (word == "wait") {
            const auto seconds = SecondsIn(rest);
            if (!seconds) {
                error = "line " + std::to_string(number) + ": wait needs seconds from 0 to 3600";
                return std::nullopt;
            }
            step = {DialogUserStep::Kind::Wait, *seconds, 0, {}};
        } else if (word == "key") {
            const auto key = KeyNamed(rest);
            if (!key) {
                error = "line " + std::to_string(number) + ": key needs Enter, Esc, Space or one character";
                return std::nullopt;
            }
            step = {DialogUserStep::Kind::Key, 0, *key, {}};
        } else if (word == "run" && !rest.empty()) {
            step = {DialogUserStep::Kind::Run, 0, 0, rest};
        } else if (word == "dialog") {
            if (!IsDialogClassName(rest)) {
                error = "line " + std::to_string(number) + ": dialog needs a dialog class (CTransferDlg, CInputDlg, ...)";
                return std::nullopt;
            }
            step = {DialogUserStep::Kind::Dialog, 0, 0, rest};
        } else {
            error = "line " + std::to_string(number) + ": not a step (wait SECONDS, key KEY, run COMMAND, dialog CLASS)";
            return std::nullopt;
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

std::string DescribeDialogUserStep(const DialogUserStep& step) {
    switch (step.kind) {
        case DialogUserStep::Kind::Wait: {
            std::ostringstream s;
            s << "wait " << step.seconds;
            return s.str();
        }
        case DialogUserStep::Kind::Key:
            for (const NamedKey& k : kNamedKeys)
                if (k.key == step.key) return std::string("key ") + k.name;
            return std::string("key ") + step.key;
        case DialogUserStep::Kind::Run:
            return "run " + step.command;
        case DialogUserStep::Kind::Dialog:
            return "dialog " + step.command;
    }
    return {};
}

}  // namespace kova
