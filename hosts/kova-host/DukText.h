// Text between the script engine and the rest of the host. The engine keeps
// strings as CESU-8: every UTF-16 unit, surrogates included, as its own UTF-8
// sequence; so a string crosses both ways with its UTF-16 units unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kova::host {

std::string ToEngineText(std::u16string_view wide);
// Four-byte UTF-8 sequences become surrogate pairs; bytes that spell nothing
// become U+FFFD, one for each byte.
std::u16string FromEngineText(std::string_view bytes);

// A script file's text: UTF-16LE after its byte order mark, UTF-8 (a byte
// order mark is skipped) when the bytes are valid UTF-8, else 8-bit text in
// the ANSI code page, the way scripts are read on Windows.
std::u16string ScriptFileText(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);

}  // namespace kova::host
