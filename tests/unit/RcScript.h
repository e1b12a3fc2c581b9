// The dialogs of a resource script as the checks against the template tables
// read them: each DIALOGEX with its place, size, style and font, and its
// controls one a line (KIND "text", id, x, y, w, h[, style]).
#pragma once

#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace kova::test {

struct RcControl {
    std::string kind;  // LTEXT, CONTROL, PUSHBUTTON...
    std::string text;
    int id, x, y, w, h;
    std::string style;
};

struct RcDialog {
    int x = 0, y = 0, width = 0, height = 0;
    std::string style;
    int fontSize = 0;
    std::string fontFace;
    std::vector<RcControl> controls;
};

inline std::map<int, RcDialog> ParseDialogs(const std::string& path) {
    std::ifstream in(path);
    std::map<int, RcDialog> out;
    const std::regex header(R"re(^(\d+)\s+DIALOGEX\s+(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*$)re");
    const std::regex style(R"re(^STYLE\s+(.*)$)re");
    const std::regex font(R"re(^FONT\s+(\d+)\s*,\s*"([^"]*)".*$)re");
    // EDITTEXT id, x, y, w, h[, style]: a field without a text of its own.
    const std::regex edit(R"re(^\s*(EDITTEXT)\s+(-?\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*(,.*)?$)re");
    const std::regex control(
        R"re(^\s*(\w+)\s+"([^"]*)"\s*,\s*(-?\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*(,.*)?$)re");
    RcDialog* current = nullptr;
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_match(line, m, header)) {
            current = &out[std::stoi(m[1])];
            current->x = std::stoi(m[2]);
            current->y = std::stoi(m[3]);
            current->width = std::stoi(m[4]);
            current->height = std::stoi(m[5]);
        } else if (current && std::regex_match(line, m, style)) {
            current->style = m[1];
        } else if (current && std::regex_match(line, m, font)) {
            current->fontSize = std::stoi(m[1]);
            current->fontFace = m[2];
        } else if (current && std::regex_match(line, m, control)) {
            current->controls.push_back({m[1], m[2], std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]),
                                         std::stoi(m[6]), std::stoi(m[7]), m[8]});
        } else if (current && std::regex_match(line, m, edit)) {
            current->controls.push_back({m[1], "", std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]),
                                         std::stoi(m[5]), std::stoi(m[6]), m[7]});
        } else if (line.rfind("END", 0) == 0) {
            current = nullptr;
        }
    }
    return out;
}

}  // namespace kova::test
