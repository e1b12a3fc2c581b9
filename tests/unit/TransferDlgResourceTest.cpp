// The resource script of template 904 against its table: place, size, style,
// font, and every control with its kind, id, text, position and frame.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/TransferDlgTemplate.h"
#include "tests/unit/RcScript.h"

namespace kova {
namespace {

const char* KindInScript(ControlKind kind) {
    switch (kind) {
        case ControlKind::DefaultButton: return "DEFPUSHBUTTON";
        case ControlKind::Button: return "PUSHBUTTON";
        case ControlKind::Static: return "LTEXT";
        case ControlKind::OwnerDrawButton: return "PUSHBUTTON";
        case ControlKind::Edit: return "EDITTEXT";
    }
    return "?";
}

bool Has(const std::string& style, const char* flag) { return style.find(flag) != std::string::npos; }

TEST(TransferDlgResource, ScriptMatchesTheTemplateTable) {
    const auto dialogs = test::ParseDialogs(KOVA_SOURCE_DIR "/resources/ReinsertDialogs.rc");
    const PlacedDialogTemplate& t = TransferDlgTemplate();
    ASSERT_EQ(dialogs.size(), 1u);
    ASSERT_TRUE(dialogs.count(904));
    const test::RcDialog& rc = dialogs.at(904);
    EXPECT_EQ(rc.x, t.x);
    EXPECT_EQ(rc.y, t.y);
    EXPECT_EQ(rc.width, t.width);
    EXPECT_EQ(rc.height, t.height);
    EXPECT_EQ(rc.fontFace, t.fontFace);
    EXPECT_EQ(rc.fontSize, t.fontSize);
    for (const char* flag : {"DS_MODALFRAME", "WS_POPUP", "WS_CAPTION"}) EXPECT_TRUE(Has(rc.style, flag)) << flag;

    ASSERT_EQ(rc.controls.size(), t.controls.size());
    for (std::size_t i = 0; i < t.controls.size(); ++i) {
        const PlacedControl& c = t.controls[i];
        const test::RcControl& s = rc.controls[i];
        SCOPED_TRACE("control " + std::to_string(c.id));
        EXPECT_EQ(s.id, c.id);
        EXPECT_EQ(s.kind, KindInScript(c.kind));
        EXPECT_EQ(s.text, c.text);
        EXPECT_EQ(s.x, c.x);
        EXPECT_EQ(s.y, c.y);
        EXPECT_EQ(s.w, c.width);
        EXPECT_EQ(s.h, c.height);
        EXPECT_EQ(Has(s.style, "SS_SUNKEN"), c.sunken);
        EXPECT_EQ(Has(s.style, "SS_LEFTNOWORDWRAP"), c.noWordWrap);
        EXPECT_FALSE(Has(s.style, "WS_DISABLED")) << "the dialog disables OK itself";
    }
}

TEST(TransferDlgResource, TableHoldsTheTemplateAsLaidOut) {
    const PlacedDialogTemplate& t = TransferDlgTemplate();
    EXPECT_EQ(t.id, 904);
    EXPECT_EQ(std::string(t.fontFace), "標楷體");
    const PlacedControl* ok = FindTransferDlgControl(1);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->kind, ControlKind::DefaultButton);
    EXPECT_EQ(std::string(ok->text), "確認");
    const PlacedControl* seconds = FindTransferDlgControl(213);
    ASSERT_NE(seconds, nullptr);
    EXPECT_EQ(std::string(seconds->text), "45");
    EXPECT_EQ(std::string(FindTransferDlgControl(212)->text),
              "為確保您的交易安全，您需要將您的晶片卡抽出後重新插入，才能按確認繼續進行交易！ ");
    EXPECT_EQ(FindTransferDlgControl(215), nullptr);
    for (const PlacedControl& c : t.controls) {
        EXPECT_LE(c.x + c.width, t.width) << c.id;
        EXPECT_LE(c.y + c.height, t.height) << c.id;
    }
}

}  // namespace
}  // namespace kova
