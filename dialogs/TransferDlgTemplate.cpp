#include "dialogs/TransferDlgTemplate.h"

namespace kova {
namespace {

using K = ControlKind;
constexpr auto D = StaticColour::Default;
constexpr auto R = StaticColour::Red;
constexpr auto B = StaticColour::Blue;

constexpr const char* kOutAccount = "轉出帳號";
constexpr const char* kAmount = "金額";

constexpr PlacedControl kControls[] = {
    {K::DefaultButton, 1, "確認", 37, 69, 39, 17},
    {K::Button, 2, "取消", 84, 69, 39, 17},
    {K::Static, 201, kOutAccount, 5, 13, 34, 9},
    {K::Static, 202, "轉入帳號", 5, 28, 34, 9},
    {K::Static, 203, kAmount, 5, 41, 34, 8},
    {K::Static, 204, kAmount, 5, 54, 34, 8},
    {K::Static, 205, kOutAccount, 50, 13, 107, 9, D, true, true},
    {K::Static, 206, kOutAccount, 50, 28, 107, 9},
    {K::Static, 207, kOutAccount, 50, 41, 107, 9},
    {K::Static, 208, kOutAccount, 50, 55, 107, 9},
    {K::Static, 209, "Static", 5, 4, 158, 8},
    {K::Static, 210, "Static", 6, 4, 160, 9},
    {K::Static, 211, "您有", 5, 93, 16, 9, R},
    {K::Static, 213, "45", 24, 93, 8, 9, B},
    {K::Static, 214, "秒的時間，否則交易將取消。", 37, 93, 126, 9, R},
    {K::Static, 212, "為確保您的交易安全，您需要將您的晶片卡抽出後重新插入，才能按確認繼續進行交易！ ", 6, 105, 168, 17, R},
};

constexpr PlacedDialogTemplate kTemplate{kTemplateTransferDlg, 100, 80, 174, 131, "標楷體", 14, kControls};

constexpr Colour kRed = Rgb(255, 0, 0);
constexpr Colour kBlue = Rgb(0, 0, 255);

}  // namespace

const PlacedDialogTemplate& TransferDlgTemplate() { return kTemplate; }

const PlacedControl* FindTransferDlgControl(int controlId) {
    for (const PlacedControl& c : kControls)
        if (c.id == controlId) return &c;
    return nullptr;
}

std::optional<StaticColours> TransferDlgColours(int controlId) {
    const PlacedControl* c = FindTransferDlgControl(controlId);
    if (!c || c->kind != ControlKind::Static) return std::nullopt;
    switch (c->colour) {
        case StaticColour::Red: return StaticColours{kRed, true};
        case StaticColour::Blue: return StaticColours{kBlue, true};
        case StaticColour::Default: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace kova
