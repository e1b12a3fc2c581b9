#include "dialogs/ReaderDialogTemplates.h"

namespace kova {
namespace {

constexpr const char* kFont = "標楷體";
constexpr int kFontSize = 14;
constexpr auto D = StaticColour::Default;
constexpr auto R = StaticColour::Red;
constexpr auto B = StaticColour::Blue;

constexpr const char* kPleaseAt = "請在";
constexpr const char* kSecondGenReader = "二代晶片卡讀卡機";
constexpr const char* kOperate = "操作：";
constexpr const char* kPress = "按";
constexpr const char* kConfirm = "確認";
constexpr const char* kCancel = "取消";
constexpr const char* kKeyToAbandon = "鍵放棄交易";
constexpr const char* kSixtySeconds = "您需在60秒的時間內完成交易確認，否則交易將取消。";

constexpr StaticText kDialog103[] = {
    {201, kPleaseAt, D, 0}, {205, kSecondGenReader, B, 0}, {206, kOperate, D, 0},
    {202, "", D, 1},        {207, kConfirm, R, 1},
    {203, kPress, D, 2},    {208, kCancel, R, 2},          {209, kKeyToAbandon, D, 2},
    {204, kSixtySeconds, R, 3},
};

constexpr StaticText kDialog105[] = {
    {201, kPleaseAt, D, 0}, {205, kSecondGenReader, B, 0}, {206, kOperate, D, 0},
    {203, kPress, D, 1},    {208, kConfirm, R, 1},         {209, "鍵繼續進行交易 (多次)", D, 1},
    {210, "", D, 2},        {211, kConfirm, R, 2},
    {207, kPress, D, 3},    {212, kCancel, R, 3},          {213, kKeyToAbandon, D, 3},
    {204, kSixtySeconds, R, 4},
};

constexpr StaticText kDialog106[] = {
    {209, "", D, 0},           {210, "", D, 0},
    {201, "", D, 1},           {205, "", D, 1, true},
    {202, "", D, 2},           {206, "", D, 2},
    {203, "", D, 3},           {207, "", D, 3},
    {204, "", D, 4},           {208, "", D, 4},
    {211, kPleaseAt, D, 5},    {215, kSecondGenReader, B, 5}, {216, kOperate, D, 5},
    {212, "", D, 6},
    {kStaticNoId, "碼並按", D, 7}, {217, kConfirm, R, 7}, {213, kPress, D, 7}, {218, kCancel, R, 7},
    {219, kKeyToAbandon, D, 7},
    {214, kSixtySeconds, R, 8},
};

constexpr ReaderDialogTemplate kTemplates[] = {
    {kTemplateTwoReaderShow, 218, 56, kFont, kFontSize, kDialog103},
    {kTemplateTwoReaderShow1, 220, 75, kFont, kFontSize, kDialog105},
    {kTemplateTwoReaderShowN, 202, 120, kFont, kFontSize, kDialog106},
};

constexpr Colour kRed = Rgb(255, 0, 0);
constexpr Colour kBlue = Rgb(0, 0, 255);

}  // namespace

std::span<const ReaderDialogTemplate> ReaderDialogTemplates() { return kTemplates; }

const ReaderDialogTemplate* FindReaderDialogTemplate(int templateId) {
    for (const auto& t : kTemplates)
        if (t.id == templateId) return &t;
    return nullptr;
}

std::optional<StaticColours> ReaderStaticColours(int templateId, int controlId) {
    const ReaderDialogTemplate* t = FindReaderDialogTemplate(templateId);
    if (!t || controlId == kStaticNoId) return std::nullopt;
    for (const auto& s : t->statics) {
        if (s.id != controlId) continue;
        switch (s.colour) {
            case StaticColour::Red: return StaticColours{kRed, true};
            case StaticColour::Blue: return StaticColours{kBlue, false};
            case StaticColour::Default: return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace kova
