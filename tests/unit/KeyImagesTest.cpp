// The keypads' bitmap table and the key images drawn from it: every id of
// both keypads as a 256-colour BMP of its size, a hot look that differs from
// the normal one, the text drawn in each image, and the resource script that
// puts them into the module.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "dialogs/KeyBitmaps.h"
#include "tools/keyimages/KeyImages.h"

namespace kova {
namespace {

using keyimages::Rgb;

struct ButtonCase {
    int bitmap;
    ButtonBitmaps expected;
};

TEST(KeyBitmapTable, AKeyShowsItsNormalBitmapWhenPushedAndItsHotBitmapUnderThePointer) {
    const ButtonCase cases[] = {
        {732, {732, 732, 743}}, {737, {737, 737, 748}}, {741, {741, 741, 752}}, {716, {716, 716, 717}},
        {132, {132, 132, 143}}, {136, {136, 136, 147}}, {141, {141, 141, 152}}, {153, {153, 153, 154}},
        // Not the normal image of a key: shown in every state.
        {743, {743, 743, 0}},   {991, {991, 991, 0}},
    };
    for (const ButtonCase& c : cases) {
        const ButtonBitmaps b = ButtonBitmapsOf(c.bitmap);
        EXPECT_EQ(b.normal, c.expected.normal) << c.bitmap;
        EXPECT_EQ(b.selected, c.expected.selected) << c.bitmap;
        EXPECT_EQ(b.hot, c.expected.hot) << c.bitmap;
    }
}

TEST(KeyBitmapTable, KeysOfBothKeypadsByDigit) {
    EXPECT_EQ(KeyOf(Keypad::Confirmation, 0)->normal, 732);
    EXPECT_EQ(KeyOf(Keypad::Confirmation, 9)->hot, 752);
    EXPECT_EQ(KeyOf(Keypad::Confirmation, kClearKey)->normal, 716);
    EXPECT_EQ(KeyOf(Keypad::Input, 5)->normal, 137);
    EXPECT_EQ(KeyOf(Keypad::Input, kClearKey)->hot, 154);
    EXPECT_FALSE(KeyOf(Keypad::Input, 10).has_value());
}

// One BMP file as the test reads it.
struct Bmp {
    std::vector<std::uint8_t> bytes;

    std::uint32_t U32(size_t at) const {
        return static_cast<std::uint32_t>(bytes.at(at) | bytes.at(at + 1) << 8 | bytes.at(at + 2) << 16 |
                                          bytes.at(at + 3) << 24);
    }
    std::uint16_t U16(size_t at) const { return static_cast<std::uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8); }
    int Width() const { return static_cast<int>(U32(18)); }
    int Height() const { return static_cast<int>(U32(22)); }
    size_t Stride() const { return static_cast<size_t>((Width() + 3) & ~3); }
    // (x, y) from the top left; the rows are stored bottom-up.
    Rgb Pixel(int x, int y) const {
        const size_t row = static_cast<size_t>(Height() - 1 - y);
        const std::uint8_t index = bytes.at(U32(10) + row * Stride() + static_cast<size_t>(x));
        const size_t entry = 54 + 4u * index;
        return {bytes.at(entry + 2), bytes.at(entry + 1), bytes.at(entry)};
    }
};

// The images, drawn once for all tests.
class KeyImages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const keyimages::KeyFont font(KOVA_KEY_FONT);
        for (auto& file : keyimages::KeyImageFiles(font, "/images")) files_[file.name] = std::move(file.bytes);
    }
    static Bmp Image(int id) {
        const auto it = files_.find("key" + std::to_string(id) + ".bmp");
        if (it == files_.end()) throw std::runtime_error("no image for bitmap " + std::to_string(id));
        return Bmp{it->second};
    }
    static std::map<std::string, std::vector<std::uint8_t>> files_;
};
std::map<std::string, std::vector<std::uint8_t>> KeyImages::files_;

struct Size {
    int width, height;
};
// Every bitmap id of both keypads, by size.
std::map<int, Size> ExpectedIds() {
    std::map<int, Size> ids;
    for (int id = 732; id <= 741; ++id) ids[id] = {28, 28};
    for (int id = 743; id <= 752; ++id) ids[id] = {28, 28};
    ids[716] = ids[717] = {56, 28};
    for (int id = 132; id <= 141; ++id) ids[id] = {58, 40};
    for (int id = 143; id <= 152; ++id) ids[id] = {58, 40};
    ids[153] = ids[154] = {126, 40};
    return ids;
}

TEST_F(KeyImages, EveryIdIsA256ColourBmpOfItsSize) {
    const std::map<int, Size> ids = ExpectedIds();
    ASSERT_EQ(ids.size(), 44u);
    EXPECT_EQ(files_.size(), 45u);  // and the resource script
    for (const auto& [id, size] : ids) {
        SCOPED_TRACE(id);
        const Bmp bmp = Image(id);
        ASSERT_GE(bmp.bytes.size(), 1078u);
        EXPECT_EQ(bmp.bytes[0], 'B');
        EXPECT_EQ(bmp.bytes[1], 'M');
        const size_t stride = static_cast<size_t>((size.width + 3) / 4 * 4);
        EXPECT_EQ(bmp.bytes.size(), 1078u + stride * static_cast<size_t>(size.height));
        EXPECT_EQ(bmp.U32(2), bmp.bytes.size());
        EXPECT_EQ(bmp.U32(10), 1078u);      // pixels after the headers and 256 colours
        EXPECT_EQ(bmp.U32(14), 40u);        // BITMAPINFOHEADER
        EXPECT_EQ(bmp.Width(), size.width);
        EXPECT_EQ(bmp.Height(), size.height);  // bottom-up
        EXPECT_EQ(bmp.U16(26), 1);             // planes
        EXPECT_EQ(bmp.U16(28), 8);             // bits per pixel
        EXPECT_EQ(bmp.U32(30), 0u);            // uncompressed
        EXPECT_EQ(bmp.U32(46), 256u);          // colours used
    }
}

// The key face beside the text, normal and hot, and the dark frame.
TEST_F(KeyImages, TheHotLookDiffersFromTheNormalOne) {
    const Rgb normalFace{228, 235, 245}, hotFace{255, 208, 112};
    for (const KeypadKey& key : kKeypadKeys) {
        SCOPED_TRACE(key.normal);
        const Bmp normal = Image(key.normal), hot = Image(key.hot);
        EXPECT_EQ(normal.Pixel(4, key.height / 2), normalFace);
        EXPECT_EQ(hot.Pixel(4, key.height / 2), hotFace);
        EXPECT_EQ(normal.Pixel(0, 0), (Rgb{84, 104, 138}));
        EXPECT_EQ(hot.Pixel(0, 0), (Rgb{184, 92, 0}));
    }
}

// Pixels of the text: neither face nor frame nor bevel.
int TextPixels(const Bmp& bmp, const keyimages::LookColours& look) {
    int n = 0;
    for (int y = 0; y < bmp.Height(); ++y) {
        for (int x = 0; x < bmp.Width(); ++x) {
            const Rgb p = bmp.Pixel(x, y);
            if (p != look.face && p != look.border && p != look.light && p != look.shadow) ++n;
        }
    }
    return n;
}

TEST_F(KeyImages, EachKeyShowsItsOwnTextInTheMiddle) {
    for (Keypad keypad : {Keypad::Confirmation, Keypad::Input}) {
        // Kept as strings: a set of byte vectors meets a false
        // -Wstringop-overread of GCC 12 at -O3 (the release preset).
        std::set<std::string> distinct;
        std::map<int, int> ink;
        for (int digit = 0; digit <= 9; ++digit) {
            const Bmp bmp = Image(KeyOf(keypad, digit)->normal);
            distinct.insert(std::string(bmp.bytes.begin(), bmp.bytes.end()));
            ink[digit] = TextPixels(bmp, keyimages::ColoursOf(keyimages::KeyLook::Normal));
            EXPECT_GE(ink[digit], 20) << digit;
            // The ink colour itself, in the middle third of the key.
            bool inked = false;
            for (int y = bmp.Height() / 3; y < 2 * bmp.Height() / 3; ++y)
                for (int x = bmp.Width() / 3; x < 2 * bmp.Width() / 3; ++x) inked |= bmp.Pixel(x, y) == Rgb{24, 44, 96};
            EXPECT_TRUE(inked) << digit;
        }
        EXPECT_EQ(distinct.size(), 10u);
        // "1" is the thinnest digit.
        for (int digit = 2; digit <= 9; ++digit) EXPECT_LT(ink[1], ink[digit]) << digit;
        const Bmp clear = Image(KeyOf(keypad, kClearKey)->normal);
        // Four (or two and five) characters: more ink than any digit.
        const int clearInk = TextPixels(clear, keyimages::ColoursOf(keyimages::KeyLook::Normal));
        EXPECT_GT(clearInk, std::max_element(ink.begin(), ink.end(), [](auto& a, auto& b) {
                                return a.second < b.second;
                            })->second);
    }
}

TEST_F(KeyImages, TheResourceScriptNamesEveryImageUnderItsId) {
    const std::vector<std::uint8_t>& bytes = files_.at("KeyImages.rc");
    const std::string rc(bytes.begin(), bytes.end());
    for (const auto& [id, size] : ExpectedIds()) {
        const std::string line = std::to_string(id) + " BITMAP \"/images/key" + std::to_string(id) + ".bmp\"\n";
        EXPECT_NE(rc.find(line), std::string::npos) << line;
    }
    size_t bitmaps = 0;
    for (size_t at = rc.find(" BITMAP "); at != std::string::npos; at = rc.find(" BITMAP ", at + 1)) ++bitmaps;
    EXPECT_EQ(bitmaps, 44u);
}

TEST(KeyFont, AMissingFontFileIsAnError) {
    EXPECT_THROW(keyimages::KeyFont("/nonexistent/font.ttf"), std::runtime_error);
}

}  // namespace
}  // namespace kova
