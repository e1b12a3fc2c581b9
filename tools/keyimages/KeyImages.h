// Draws the key images of the two keypads (the table in dialogs/KeyBitmaps.h)
// as 256-colour bitmaps: a raised key face with the digit or the clear key's
// caption, in a normal and a hot look. The text is rendered with FreeType
// from a font file given by the caller; everything else is drawn here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/KeyBitmaps.h"

namespace kova::keyimages {

enum class KeyLook { Normal, Hot };

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // rows top to bottom
    Rgb& At(int x, int y) { return pixels[static_cast<size_t>(y * width + x)]; }
    const Rgb& At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

// The colours of one look.
struct LookColours {
    Rgb face, ink, border, light, shadow;
};
const LookColours& ColoursOf(KeyLook look);

// What a key shows: "0" to "9", or its keypad's clear caption.
std::u32string CaptionOf(const KeypadKey& key);

// A font file opened with FreeType (throws std::runtime_error when it cannot
// be read).
class KeyFont {
public:
    explicit KeyFont(const std::string& path);
    ~KeyFont();
    KeyFont(const KeyFont&) = delete;
    KeyFont& operator=(const KeyFont&) = delete;

    // Coverage (0 to 255) of one line of text at `pixelSize`, cut to its ink.
    struct Mask {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> coverage;
    };
    Mask Render(std::u32string_view text, int pixelSize, bool bold) const;

private:
    struct Library;
    std::unique_ptr<Library> ft_;
};

Image DrawKey(const KeypadKey& key, KeyLook look, const KeyFont& font);

// A bottom-up 8-bit BMP file with a 256-entry colour table; throws when the
// image has more than 256 colours.
std::vector<std::uint8_t> Bmp256Of(const Image& image);

struct OutputFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
};
// The file name of a bitmap resource's image.
std::string BitmapFileName(int bitmapId);
// Every key image of kKeypadKeys (both looks), and KeyImages.rc naming each
// one under its resource id, by its path in `folder`.
std::vector<OutputFile> KeyImageFiles(const KeyFont& font, const std::string& folder);

}  // namespace kova::keyimages
