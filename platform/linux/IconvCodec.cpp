#include "platform/linux/IconvCodec.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

#include "kova_settings.h"

namespace kova {
namespace {

class Converter {
public:
    Converter(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot convert " + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `in`; at an input unit that does not convert, appends
    // `replacement` and skips `skip` bytes.
    std::string Run(const char* in, size_t size, const std::string& replacement, size_t skip) {
        std::string out;
        char buffer[256];
        char* src = const_cast<char*>(in);
        size_t left = size;
        while (left > 0) {
            char* dst = buffer;
            size_t room = sizeof buffer;
            size_t rc = iconv(cd_, &src, &left, &dst, &room);
            out.append(buffer, dst - buffer);
            if (rc == static_cast<size_t>(-1)) {
                if (errno == E2BIG) continue;
                out += replacement;
                const size_t n = std::min(skip, left);
                src += n;
                left -= n;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        char* dst = buffer;
        size_t room = sizeof buffer;
        iconv(cd_, nullptr, nullptr, &dst, &room);
        out.append(buffer, dst - buffer);
        return out;
    }

private:
    iconv_t cd_;
};

}  // namespace

IconvCodec::IconvCodec(std::string codePageName) : codePage_(std::move(codePageName)) {
    Converter check(codePage_, "UTF-16LE");
}

std::string IconvCodec::ToAnsi(std::u16string_view wide) const {
    Converter c(codePage_, "UTF-16LE");
    return c.Run(reinterpret_cast<const char*>(wide.data()), wide.size() * 2, "?", 2);
}

std::u16string IconvCodec::FromAnsi(std::string_view ansi) const {
    Converter c("UTF-16LE", codePage_);
    const std::string bytes = c.Run(ansi.data(), ansi.size(), std::string("?\0", 2), 1);
    std::u16string out(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return out;
}

const AnsiCodec& InstallPlatformCodec() {
    static const IconvCodec codec(std::string("CP") + std::to_string(settings::kAnsiCodePage));
    SetAnsiCodec(&codec);
    return codec;
}

}  // namespace kova
