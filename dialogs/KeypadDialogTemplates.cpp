#include "dialogs/KeypadDialogTemplates.h"

namespace kova {
namespace {

using K = ControlKind;
constexpr auto D = StaticColour::Default;
constexpr auto R = StaticColour::Red;
constexpr auto B = StaticColour::Blue;

constexpr const char* kOutAccount = "轉出帳號";
constexpr const char* kAmount = "金額";

// Template 104, in template (and tab) order.
constexpr PlacedControl kTransferNewControls[] = {
    {K::DefaultButton, 1, "確認", 70, 137, 39, 17},
    {K::Button, 2, "取消", 142, 136, 39, 17},
    {K::Static, 201, kOutAccount, 37, 15, 34, 9},
    {K::Static, 202, "轉入帳號", 37, 30, 34, 9},
    {K::Static, 203, kAmount, 37, 43, 34, 8},
    {K::Static, 204, kAmount, 37, 56, 34, 8},
    {K::Static, 205, kOutAccount, 82, 15, 107, 9, D, true, true},
    {K::Static, 206, kOutAccount, 82, 30, 107, 9},
    {K::Static, 207, kOutAccount, 82, 43, 107, 9},
    {K::Static, 208, kOutAccount, 82, 57, 107, 9},
    {K::Static, 212, "為確保您的交易安全，您需要將您的晶片卡抽出後重新插入，才能按確認繼續進行交易！ ", 5, 173, 249, 17, R},
    {K::Static, 211, "您有", 5, 161, 16, 9, R},
    {K::Static, 209, "Static", 5, 4, 158, 8},
    {K::Static, 210, "Static", 6, 4, 160, 9},
    {K::Static, 213, "45", 23, 161, 8, 9, B},
    {K::Static, 214, "秒的時間，否則交易將取消。", 36, 161, 126, 9, R},
    {K::Static, kStaticNoId, "1.請以滑鼠按動態鍵盤，再次輸入轉入帳號末三碼", 5, 72, 182, 10},
    {K::Static, 216, "", 89, 85, 14, 10, D, false, false, true},
    {K::OwnerDrawButton, 215, "清除重填", 107, 84, 34, 14},
    {K::OwnerDrawButton, 217, "", 56, 99, 13, 13},
    {K::OwnerDrawButton, 218, "", 69, 99, 13, 13},
    {K::OwnerDrawButton, 219, "", 82, 99, 13, 13},
    {K::OwnerDrawButton, 220, "", 95, 99, 13, 13},
    {K::OwnerDrawButton, 221, "", 108, 99, 13, 13},
    {K::OwnerDrawButton, 222, "", 121, 99, 13, 13},
    {K::OwnerDrawButton, 223, "", 134, 99, 13, 13},
    {K::OwnerDrawButton, 224, "", 147, 99, 13, 13},
    {K::OwnerDrawButton, 225, "", 160, 99, 13, 13},
    {K::OwnerDrawButton, 226, "", 173, 99, 13, 13},
    {K::Static, kStaticNoId, "2.請將您的晶片卡抽出後重新插入，才能按【確認】鍵繼續進行交易！", 5, 120, 253, 9},
};


constexpr KeypadDialogTemplate kTransferNew{
    {kTemplateTransferDlgNew, 100, 80, 260, 199, "標楷體", 14, kTransferNewControls}, "", false, KeysOf(Keypad::Confirmation)};

// Template 201. The keys' captions are never shown: each key draws its
// bitmap.
constexpr PlacedControl kInputControls[] = {
    {K::DefaultButton, 1, "確 認", 24, 145, 40, 18},
    {K::Button, 2, "取消", 71, 145, 40, 18},
    {K::Static, kStaticNoId, "請以滑鼠按動態鍵盤輸入資料", 12, 7, 110, 9},
    {K::Edit, 201, "", 13, 20, 105, 12, D, false, false, false, true, true},
    {K::OwnerDrawButton, 202, "1", 15, 36, 30, 21},
    {K::OwnerDrawButton, 203, "2", 51, 37, 30, 21},
    {K::OwnerDrawButton, 204, "3", 88, 37, 30, 21},
    {K::OwnerDrawButton, 205, "4", 15, 64, 30, 21},
    {K::OwnerDrawButton, 206, "5", 51, 64, 30, 21},
    {K::OwnerDrawButton, 207, "6", 88, 64, 30, 21},
    {K::OwnerDrawButton, 208, "7", 15, 91, 30, 21},
    {K::OwnerDrawButton, 209, "8", 51, 91, 30, 21},
    {K::OwnerDrawButton, 210, "9", 88, 91, 30, 21},
    {K::OwnerDrawButton, 211, "10", 16, 119, 30, 21},
    {K::OwnerDrawButton, 212, "clear", 52, 119, 66, 21},
};


constexpr KeypadDialogTemplate kInput{
    {kTemplateInputDlg, 0, 0, 134, 170, "System", 10, kInputControls}, "輸入資料", true, KeysOf(Keypad::Input)};

constexpr Colour kRed = Rgb(255, 0, 0);
constexpr Colour kBlue = Rgb(0, 0, 255);

}  // namespace

const KeypadDialogTemplate& TransferDlgNewTemplate() { return kTransferNew; }
const KeypadDialogTemplate& InputDlgTemplate() { return kInput; }

const PlacedControl* FindPlacedControl(const PlacedDialogTemplate& t, int controlId) {
    if (controlId == kStaticNoId) return nullptr;
    for (const PlacedControl& c : t.controls)
        if (c.id == controlId) return &c;
    return nullptr;
}

std::optional<StaticColours> TransferDlgNewColours(int controlId) {
    const PlacedControl* c = FindPlacedControl(kTransferNew.placed, controlId);
    if (!c || c->kind != ControlKind::Static) return std::nullopt;
    switch (c->colour) {
        case StaticColour::Red: return StaticColours{kRed, true};
        case StaticColour::Blue: return StaticColours{kBlue, true};
        case StaticColour::Default: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace kova
