#include "control/Identities.h"

#include <cstdio>

namespace kova::control {

std::string GuidTextBare(const Guid& g) {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", g.data1, g.data2,
                  g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6],
                  g.data4[7]);
    return text;
}

std::string GuidText(const Guid& guid) {
    // Built in place: "{" + std::string&& meets a false -Wrestrict of GCC 12
    // at -O3 inside basic_string::insert.
    std::string text(1, '{');
    text.append(GuidTextBare(guid)).push_back('}');
    return text;
}

}  // namespace kova::control
