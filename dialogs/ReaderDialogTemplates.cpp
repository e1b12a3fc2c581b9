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

// The application's templates: the row texts are placeholders that the
// dialogs replace, as are "Static" (the extra texts) and, in 203 and 204,
// "45" (the seconds left).
constexpr auto Ok = ControlKind::DefaultButton;
constexpr auto Btn = ControlKind::Button;
constexpr auto St = ControlKind::Static;
constexpr const char* kOutAccount = "轉出帳號";
constexpr const char* kInAccount = "轉入帳號";
constexpr const char* kAmount = "金額";
constexpr const char* kPlaceholder = "Static";
constexpr const char* kReinsertCard =
    "為確保您的交易安全，您需要將您的晶片卡抽出後重新插入，才能按確認繼續進行交易！ ";
constexpr const char* kYouHave = "您有";
constexpr const char* kSecondsOrCancelled = "秒的時間，否則交易將取消。";
constexpr const char* kFollowTheReader = "並依照字幕顯示需要按讀卡機上";
constexpr const char* kFollowTheReaderPin = "並依照字幕顯示需要按讀卡機上數字鍵輸入密碼並按";

constexpr PlacedControl kDialog203[] = {
    {Ok, 1, kConfirm, 38, 60, 39, 17},
    {Btn, 2, kCancel, 85, 60, 39, 17},
    {St, 201, kOutAccount, 5, 13, 34, 9},
    {St, 202, kInAccount, 5, 28, 34, 9},
    {St, 203, kAmount, 5, 41, 34, 8},
    {St, 205, kOutAccount, 50, 13, 107, 9, D, true},
    {St, 206, kOutAccount, 50, 28, 107, 9},
    {St, 207, kOutAccount, 50, 41, 107, 9},
    {St, 212, kReinsertCard, 6, 102, 168, 17, R},
    {St, 211, kYouHave, 6, 88, 16, 9, R},
    {St, 209, kPlaceholder, 5, 4, 158, 8},
    {St, 210, kPlaceholder, 6, 4, 160, 9},
    {St, 213, "45", 25, 88, 8, 9, B},
    {St, 214, kSecondsOrCancelled, 38, 88, 126, 9, R},
};

constexpr PlacedControl kDialog204[] = {
    {Ok, 1, kConfirm, 38, 52, 39, 17},
    {Btn, 2, kCancel, 85, 52, 39, 17},
    {St, 201, kOutAccount, 5, 13, 34, 9},
    {St, 202, kInAccount, 5, 28, 34, 9},
    {St, 205, kOutAccount, 50, 13, 107, 9, D, true},
    {St, 206, kOutAccount, 50, 28, 107, 9},
    {St, 212, kReinsertCard, 6, 95, 168, 17, R},
    {St, 211, kYouHave, 6, 81, 16, 9, R},
    {St, 209, kPlaceholder, 5, 4, 158, 8},
    {St, 210, kPlaceholder, 6, 4, 160, 9},
    {St, 213, "45", 25, 81, 8, 9, B},
    {St, 214, kSecondsOrCancelled, 38, 81, 126, 9, R},
};

constexpr PlacedControl kDialog205[] = {
    {St, 201, kOutAccount, 20, 20, 34, 9},
    {St, 202, kInAccount, 20, 35, 34, 9},
    {St, 205, kOutAccount, 65, 20, 107, 9, D, true},
    {St, 206, kOutAccount, 65, 35, 107, 9},
    {St, 209, kPlaceholder, 5, 4, 158, 8},
    {St, 210, kPlaceholder, 6, 4, 160, 9},
    {St, 204, kPleaseAt, 8, 54, 17, 8},
    {St, 208, kFollowTheReader, 8, 64, 114, 8},
    {St, 211, kPress, 15, 75, 8, 8},
    {St, 212, kSixtySeconds, 5, 86, 193, 8, R},
    {St, 213, kSecondGenReader, 28, 54, 68, 8, B},
    {St, 214, kOperate, 98, 54, 37, 8},
    {St, 215, kConfirm, 125, 64, 18, 8, R},
    {St, 216, kCancel, 25, 75, 18, 8, R},
    {St, 217, kKeyToAbandon, 45, 75, 51, 8},
};

constexpr PlacedControl kDialog206[] = {
    {St, 201, kOutAccount, 18, 16, 34, 9},
    {St, 202, kInAccount, 18, 31, 34, 9},
    {St, 203, kAmount, 18, 44, 34, 8},
    {St, 205, kOutAccount, 63, 16, 107, 9, D, true},
    {St, 206, kOutAccount, 63, 31, 107, 9},
    {St, 207, kOutAccount, 63, 44, 107, 9},
    {St, 209, kPlaceholder, 5, 4, 158, 8},
    {St, 210, kPlaceholder, 6, 4, 160, 9},
    {St, 204, kPleaseAt, 10, 64, 17, 8},
    {St, 208, kFollowTheReader, 10, 74, 114, 8},
    {St, 211, kPress, 17, 85, 8, 8},
    {St, 212, kSixtySeconds, 7, 96, 193, 8, R},
    {St, 213, kSecondGenReader, 30, 64, 68, 8, B},
    {St, 214, kOperate, 100, 64, 37, 8},
    {St, 215, kConfirm, 127, 74, 18, 8, R},
    {St, 216, kCancel, 27, 85, 18, 8, R},
    {St, 217, kKeyToAbandon, 47, 85, 51, 8},
};

constexpr PlacedControl kDialog207[] = {
    {St, 201, kOutAccount, 27, 17, 34, 9},
    {St, 202, kInAccount, 27, 32, 34, 9},
    {St, 203, kAmount, 27, 45, 34, 8},
    {St, 205, kOutAccount, 72, 17, 107, 9, D, true},
    {St, 206, kOutAccount, 72, 32, 107, 9},
    {St, 207, kOutAccount, 72, 45, 107, 9},
    {St, 209, kPlaceholder, 5, 4, 158, 8},
    {St, 210, kPlaceholder, 6, 4, 160, 9},
    {St, 204, kPleaseAt, 6, 63, 17, 8},
    {St, 208, kFollowTheReaderPin, 6, 73, 184, 8},
    {St, 211, kPress, 13, 84, 8, 8},
    {St, 212, kSixtySeconds, 3, 95, 193, 8, R},
    {St, 213, kSecondGenReader, 26, 63, 68, 8, B},
    {St, 214, kOperate, 96, 63, 37, 8},
    {St, 215, kConfirm, 191, 73, 18, 8, R},
    {St, 216, kCancel, 23, 84, 18, 8, R},
    {St, 217, kKeyToAbandon, 43, 84, 51, 8},
};

constexpr PlacedControl kDialog208[] = {
    {St, 201, kOutAccount, 28, 17, 34, 9},
    {St, 202, kInAccount, 28, 32, 34, 9},
    {St, 205, kOutAccount, 73, 17, 107, 9, D, true},
    {St, 206, kOutAccount, 73, 32, 107, 9},
    {St, 209, kPlaceholder, 5, 4, 158, 8},
    {St, 210, kPlaceholder, 6, 4, 160, 9},
    {St, 204, kPleaseAt, 6, 47, 17, 8},
    {St, 208, kFollowTheReaderPin, 6, 57, 184, 8},
    {St, 211, kPress, 13, 68, 8, 8},
    {St, 212, kSixtySeconds, 3, 79, 193, 8, R},
    {St, 213, kSecondGenReader, 26, 47, 68, 8, B},
    {St, 214, kOperate, 96, 47, 37, 8},
    {St, 215, kConfirm, 191, 57, 18, 8, R},
    {St, 216, kCancel, 23, 68, 18, 8, R},
    {St, 217, kKeyToAbandon, 43, 68, 51, 8},
};

constexpr ReaderDialogTemplate kTemplates[] = {
    {kTemplateTwoReaderShow, 218, 56, kFont, kFontSize, kDialog103},
    {kTemplateTwoReaderShow1, 220, 75, kFont, kFontSize, kDialog105},
    {kTemplateTwoReaderShowN, 202, 120, kFont, kFontSize, kDialog106},
    {kTemplateDoApplyTACDlg, 175, 125, kFont, kFontSize, {}, kDialog203},
    {kTemplateDoApplyTACDlg1, 176, 116, kFont, kFontSize, {}, kDialog204},
    {kTemplateDoApplyTACDlg152, 204, 100, kFont, kFontSize, {}, kDialog205},
    {kTemplateDoApplyTACDlg151, 204, 113, kFont, kFontSize, {}, kDialog206},
    {kTemplateDoApplyTACDlg251, 220, 111, kFont, kFontSize, {}, kDialog207},
    {kTemplateDoApplyTACDlg252, 220, 96, kFont, kFontSize, {}, kDialog208},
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
    StaticColour colour = StaticColour::Default;
    for (const auto& s : t->statics)
        if (s.id == controlId) colour = s.colour;
    for (const auto& c : t->placed)
        if (c.id == controlId && c.kind == ControlKind::Static) colour = c.colour;
    switch (colour) {
        case StaticColour::Red: return StaticColours{kRed, true};
        case StaticColour::Blue: return StaticColours{kBlue, false};
        case StaticColour::Default: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace kova
