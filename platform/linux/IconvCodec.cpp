#include "platform/linux/IconvCodec.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "crypto/SecureWipe.h"

#include "kova_settings.h"

namespace kova {
namespace {

constexpr std::size_t kScratchSize = 256;

class Converter {
public:
    Converter(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot convert " + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `in` through `scratch` from the initial shift state and hands
    // every converted piece to `sink`; at an input unit that does not convert, hands over
    // `replacement` and skips `skip` bytes. `scratch` is zero afterwards.
    template <typename Sink>
    void Run(const char* in, size_t size, std::string_view replacement, size_t skip, std::span<char> scratch,
             Sink&& sink) {
        struct Wiper {
            std::span<char> s;
            ~Wiper() { SecureWipe(s.data(), s.size()); }
        } wiper{scratch};
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in);
        size_t left = size;
        while (left > 0) {
            char* dst = scratch.data();
            size_t room = scratch.size();
            size_t rc = iconv(cd_, &src, &left, &dst, &room);
            const size_t made = static_cast<size_t>(dst - scratch.data());
            sink(std::string_view(scratch.data(), made));
            if (rc == static_cast<size_t>(-1)) {
                if (errno == E2BIG) {
                    if (made == 0) throw std::length_error("iconv scratch buffer too small");
                    continue;
                }
                sink(replacement);
                const size_t n = std::min(skip, left);
                src += n;
                left -= n;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        char* dst = scratch.data();
        size_t room = scratch.size();
        iconv(cd_, nullptr, nullptr, &dst, &room);
        sink(std::string_view(scratch.data(), static_cast<size_t>(dst - scratch.data())));
    }

private:
    iconv_t cd_;
};

}  // namespace

// An iconv descriptor carries conversion state: one conversion at a time.
struct IconvCodec::Descriptors {
    explicit Descriptors(const std::string& codePage) : toAnsi(codePage, "UTF-16LE"), fromAnsi("UTF-16LE", codePage) {}
    std::mutex lock;
    Converter toAnsi;
    Converter fromAnsi;
};

namespace {

bool IsAscii(std::string_view ansi) {
    return std::all_of(ansi.begin(), ansi.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
bool IsAscii(std::u16string_view wide) {
    return std::all_of(wide.begin(), wide.end(), [](char16_t c) { return c < 0x80; });
}

}  // namespace

IconvCodec::IconvCodec(std::string codePageName)
    : codePage_(std::move(codePageName)), descriptors_(std::make_unique<Descriptors>(codePage_)) {
    // Every Windows ANSI code page keeps ASCII as it is, both ways; when
    // iconv's does too, ASCII text is converted without it.
    std::string ascii;
    std::u16string wide;
    for (int c = 0; c < 0x80; ++c) {
        ascii.push_back(static_cast<char>(c));
        wide.push_back(static_cast<char16_t>(c));
    }
    asciiAsIs_ = FromAnsi(ascii) == wide && ToAnsi(wide) == ascii;
}

IconvCodec::~IconvCodec() = default;

std::string IconvCodec::ToAnsi(std::u16string_view wide) const {
    if (asciiAsIs_ && IsAscii(wide)) {
        std::string out(wide.size(), '\0');
        std::transform(wide.begin(), wide.end(), out.begin(), [](char16_t c) { return static_cast<char>(c); });
        return out;
    }
    const std::lock_guard<std::mutex> hold(descriptors_->lock);
    Converter& c = descriptors_->toAnsi;
    std::array<char, kScratchSize> scratch;
    std::string out;
    c.Run(reinterpret_cast<const char*>(wide.data()), wide.size() * 2, "?", 2, scratch,
          [&](std::string_view piece) { out.append(piece); });
    return out;
}

std::size_t IconvCodec::AnsiLength(std::u16string_view wide) const {
    std::array<char, kScratchSize> scratch;
    return AnsiLength(wide, scratch);
}

std::size_t IconvCodec::AnsiLength(std::u16string_view wide, std::span<char> scratch) const {
    if (asciiAsIs_ && IsAscii(wide)) return wide.size();
    const std::lock_guard<std::mutex> hold(descriptors_->lock);
    Converter& c = descriptors_->toAnsi;
    std::size_t n = 0;
    c.Run(reinterpret_cast<const char*>(wide.data()), wide.size() * 2, "?", 2, scratch,
          [&](std::string_view piece) { n += piece.size(); });
    return n;
}

namespace {

// UTF-16LE bytes as they come out of iconv, in pieces of any length, to
// units handed to `put`.
template <typename Put>
class Utf16Units {
public:
    explicit Utf16Units(Put put) : put_(put) {}
    void operator()(std::string_view piece) {
        for (char byte : piece) {
            const auto b = static_cast<unsigned char>(byte);
            if (!low_) {
                low_ = b;
            } else {
                put_(static_cast<char16_t>(*low_ | b << 8));
                low_.reset();
            }
        }
    }

private:
    Put put_;
    std::optional<unsigned char> low_;
};

}  // namespace

template <typename Put>
void IconvCodec::FromAnsiThrough(std::string_view ansi, Put put) const {
    const std::lock_guard<std::mutex> hold(descriptors_->lock);
    Converter& c = descriptors_->fromAnsi;
    std::array<char, kScratchSize> scratch;
    c.Run(ansi.data(), ansi.size(), std::string_view("?\0", 2), 1, scratch, Utf16Units<Put>(put));
}

std::u16string IconvCodec::FromAnsi(std::string_view ansi) const {
    if (asciiAsIs_ && IsAscii(ansi)) return std::u16string(ansi.begin(), ansi.end());
    std::u16string out;
    out.reserve(ansi.size());
    FromAnsiThrough(ansi, [&](char16_t unit) { out.push_back(unit); });
    return out;
}

std::size_t IconvCodec::FromAnsi(std::string_view ansi, std::span<char16_t> out) const {
    if (asciiAsIs_ && IsAscii(ansi)) {
        if (ansi.size() > out.size()) return kDoesNotFit;
        std::copy(ansi.begin(), ansi.end(), out.begin());
        return ansi.size();
    }
    std::size_t n = 0;
    FromAnsiThrough(ansi, [&](char16_t unit) {
        if (n < out.size()) out[n] = unit;
        ++n;
    });
    return n <= out.size() ? n : kDoesNotFit;
}

const AnsiCodec& InstallPlatformCodec() {
    static const IconvCodec codec(std::string("CP") + std::to_string(settings::kAnsiCodePage));
    SetAnsiCodec(&codec);
    return codec;
}

}  // namespace kova
