#include "tools/keyimages/KeyImages.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <stdexcept>

namespace kova::keyimages {

namespace {

constexpr LookColours kNormal{{228, 235, 245}, {24, 44, 96}, {84, 104, 138}, {255, 255, 255}, {160, 174, 198}};
constexpr LookColours kHot{{255, 208, 112}, {140, 36, 0}, {184, 92, 0}, {255, 240, 200}, {224, 150, 48}};

// The text's ink may fill this much of the key's height; digits are bold.
struct TextFit {
    double heightShare;
    bool bold;
};
TextFit FitOf(const KeypadKey& key) {
    return key.digit == kClearKey ? TextFit{0.5, false} : TextFit{0.6, true};
}

// Coverage is kept in 16 steps, so that a look needs few colours.
constexpr int kCoverageSteps = 15;

Rgb Blend(Rgb under, Rgb over, int step) {
    auto mix = [step](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>((a * (kCoverageSteps - step) + b * step + kCoverageSteps / 2) / kCoverageSteps);
    };
    return {mix(under.r, over.r), mix(under.g, over.g), mix(under.b, over.b)};
}

void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

const LookColours& ColoursOf(KeyLook look) { return look == KeyLook::Hot ? kHot : kNormal; }

std::u32string CaptionOf(const KeypadKey& key) {
    if (key.digit != kClearKey) return std::u32string(1, static_cast<char32_t>(U'0' + key.digit));
    return key.keypad == Keypad::Confirmation ? U"清除重填" : U"清除 CLEAR";
}

struct KeyFont::Library {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

KeyFont::KeyFont(const std::string& path) : ft_(std::make_unique<Library>()) {
    if (FT_Init_FreeType(&ft_->library)) throw std::runtime_error("FreeType does not start");
    if (FT_New_Face(ft_->library, path.c_str(), 0, &ft_->face)) {
        FT_Done_FreeType(ft_->library);
        throw std::runtime_error("cannot read the font " + path);
    }
}

KeyFont::~KeyFont() {
    FT_Done_Face(ft_->face);
    FT_Done_FreeType(ft_->library);
}

KeyFont::Mask KeyFont::Render(std::u32string_view text, int pixelSize, bool bold) const {
    FT_Face face = ft_->face;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize))) throw std::runtime_error("no such font size");
    // A canvas that holds the line with room around it, baseline at 2 sizes.
    const int canvasWidth = pixelSize * (static_cast<int>(text.size()) + 2) * 2;
    const int canvasHeight = pixelSize * 4;
    const int baseline = pixelSize * 2;
    std::vector<std::uint8_t> canvas(static_cast<size_t>(canvasWidth * canvasHeight), 0);
    int pen = pixelSize;
    for (char32_t c : text) {
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT)) throw std::runtime_error("the font lacks a character");
        FT_GlyphSlot glyph = face->glyph;
        if (bold && glyph->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Embolden(&glyph->outline, pixelSize * 4);
        if (FT_Render_Glyph(glyph, FT_RENDER_MODE_NORMAL)) throw std::runtime_error("a glyph does not render");
        const FT_Bitmap& bitmap = glyph->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int x = pen + glyph->bitmap_left + static_cast<int>(col);
                const int y = baseline - glyph->bitmap_top + static_cast<int>(row);
                if (x < 0 || y < 0 || x >= canvasWidth || y >= canvasHeight) continue;
                std::uint8_t& cell = canvas[static_cast<size_t>(y * canvasWidth + x)];
                cell = std::max(cell, bitmap.buffer[static_cast<size_t>(row) * static_cast<size_t>(bitmap.pitch) + col]);
            }
        }
        pen += static_cast<int>(glyph->advance.x >> 6);
    }
    int left = canvasWidth, right = -1, top = canvasHeight, bottom = -1;
    for (int y = 0; y < canvasHeight; ++y) {
        for (int x = 0; x < canvasWidth; ++x) {
            if (!canvas[static_cast<size_t>(y * canvasWidth + x)]) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    Mask mask;
    if (right < 0) return mask;
    mask.width = right - left + 1;
    mask.height = bottom - top + 1;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) mask.coverage.push_back(canvas[static_cast<size_t>(y * canvasWidth + x)]);
    return mask;
}

Image DrawKey(const KeypadKey& key, KeyLook look, const KeyFont& font) {
    const LookColours& colours = ColoursOf(look);
    Image image{key.width, key.height, std::vector<Rgb>(static_cast<size_t>(key.width * key.height), colours.face)};
    const int w = key.width, h = key.height;
    // A raised face: a dark frame, then light above and left, shadow below
    // and right (two pixels deep on the large keys).
    const int bevel = h >= 40 ? 2 : 1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
            if (edge == 0) {
                image.At(x, y) = colours.border;
            } else if (edge <= bevel) {
                const bool lowerRight = (w - 1 - x) == edge || (h - 1 - y) == edge;
                image.At(x, y) = lowerRight ? colours.shadow : colours.light;
            }
        }
    }
    // The largest text that fits inside the bevel with a margin.
    const TextFit fit = FitOf(key);
    const int room = w - 2 * (bevel + 3);
    const int tallest = static_cast<int>(fit.heightShare * h);
    KeyFont::Mask text;
    for (int size = h; size >= 6; --size) {
        text = font.Render(CaptionOf(key), size, fit.bold);
        if (text.width <= room && text.height <= tallest) break;
    }
    if (text.width > room || text.height > tallest) throw std::runtime_error("a key's text does not fit the key");
    const int left = (w - text.width) / 2;
    const int top = (h - text.height) / 2;
    for (int y = 0; y < text.height; ++y) {
        for (int x = 0; x < text.width; ++x) {
            const int coverage = text.coverage[static_cast<size_t>(y * text.width + x)];
            const int step = (coverage * kCoverageSteps + 127) / 255;
            if (step) image.At(left + x, top + y) = Blend(colours.face, colours.ink, step);
        }
    }
    return image;
}

std::vector<std::uint8_t> Bmp256Of(const Image& image) {
    std::vector<Rgb> palette;
    std::vector<std::uint8_t> indices;
    for (const Rgb& p : image.pixels) {
        auto it = std::find(palette.begin(), palette.end(), p);
        if (it == palette.end()) {
            if (palette.size() == 256) throw std::runtime_error("more than 256 colours in a key image");
            it = palette.insert(palette.end(), p);
        }
        indices.push_back(static_cast<std::uint8_t>(it - palette.begin()));
    }
    palette.resize(256, Rgb{0, 0, 0});
    const auto stride = static_cast<std::uint32_t>((image.width + 3) & ~3);
    const std::uint32_t pixelBytes = stride * static_cast<std::uint32_t>(image.height);
    const std::uint32_t offset = 14 + 40 + 256 * 4;
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    PutLe(out, offset + pixelBytes, 4);
    PutLe(out, 0, 4);  // reserved
    PutLe(out, offset, 4);
    PutLe(out, 40, 4);  // BITMAPINFOHEADER
    PutLe(out, static_cast<std::uint32_t>(image.width), 4);
    PutLe(out, static_cast<std::uint32_t>(image.height), 4);  // positive: bottom-up
    PutLe(out, 1, 2);                                          // planes
    PutLe(out, 8, 2);                                          // bits per pixel
    PutLe(out, 0, 4);                                          // BI_RGB
    PutLe(out, pixelBytes, 4);
    PutLe(out, 2835, 4);  // 72 dpi
    PutLe(out, 2835, 4);
    PutLe(out, 256, 4);  // colours used
    PutLe(out, 0, 4);    // all important
    for (const Rgb& c : palette) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    for (int y = image.height - 1; y >= 0; --y) {
        const auto row = indices.begin() + y * image.width;
        out.insert(out.end(), row, row + image.width);
        out.resize(out.size() + (stride - static_cast<std::uint32_t>(image.width)), 0);
    }
    return out;
}

std::string BitmapFileName(int bitmapId) { return "key" + std::to_string(bitmapId) + ".bmp"; }

std::vector<OutputFile> KeyImageFiles(const KeyFont& font, const std::string& folder) {
    std::vector<OutputFile> files;
    std::string rc =
        "// The key images of the two keypads, drawn by kova_keyimages (tools/keyimages).\n"
        "#include <windows.h>\n\n";
    for (const KeypadKey& key : kKeypadKeys) {
        for (const auto& [id, look] : {std::pair{key.normal, KeyLook::Normal}, std::pair{key.hot, KeyLook::Hot}}) {
            files.push_back({BitmapFileName(id), Bmp256Of(DrawKey(key, look, font))});
            rc += std::to_string(id) + " BITMAP \"" + folder + "/" + BitmapFileName(id) + "\"\n";
        }
    }
    files.push_back({"KeyImages.rc", std::vector<std::uint8_t>(rc.begin(), rc.end())});
    return files;
}

}  // namespace kova::keyimages
