// The resource script of templates 104 and 201 against their tables: place,
// size, style, font, caption, and every control with its kind, id, text,
// position and style; and the key tables with their bitmaps.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "dialogs/KeypadDialogTemplates.h"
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

constexpr const char* kScript = KOVA_SOURCE_DIR "/resources/KeypadDialogs.rc";

class KeypadDialogResource : public ::testing::TestWithParam<int> {};

TEST_P(KeypadDialogResource, ScriptMatchesTheTemplateTable) {
    const auto dialogs = test::ParseDialogs(kScript);
    ASSERT_EQ(dialogs.size(), 2u);
    const KeypadDialogTemplate& k = GetParam() == 104 ? TransferDlgNewTemplate() : InputDlgTemplate();
    const PlacedDialogTemplate& t = k.placed;
    ASSERT_EQ(t.id, GetParam());
    ASSERT_TRUE(dialogs.count(t.id));
    const test::RcDialog& rc = dialogs.at(t.id);
    EXPECT_EQ(rc.x, t.x);
    EXPECT_EQ(rc.y, t.y);
    EXPECT_EQ(rc.width, t.width);
    EXPECT_EQ(rc.height, t.height);
    EXPECT_EQ(rc.fontFace, t.fontFace);
    EXPECT_EQ(rc.fontSize, t.fontSize);
    for (const char* flag : {"DS_MODALFRAME", "WS_POPUP", "WS_CAPTION"}) EXPECT_TRUE(Has(rc.style, flag)) << flag;
    EXPECT_EQ(Has(rc.style, "WS_SYSMENU"), k.closeBox);

    ASSERT_EQ(rc.controls.size(), t.controls.size());
    for (std::size_t i = 0; i < t.controls.size(); ++i) {
        const PlacedControl& c = t.controls[i];
        const test::RcControl& s = rc.controls[i];
        SCOPED_TRACE("control " + std::to_string(i) + " id " + std::to_string(c.id));
        EXPECT_EQ(s.id, c.id);
        EXPECT_EQ(s.kind, KindInScript(c.kind));
        EXPECT_EQ(s.text, c.text);
        EXPECT_EQ(s.x, c.x);
        EXPECT_EQ(s.y, c.y);
        EXPECT_EQ(s.w, c.width);
        EXPECT_EQ(s.h, c.height);
        EXPECT_EQ(Has(s.style, "BS_OWNERDRAW"), c.kind == ControlKind::OwnerDrawButton);
        EXPECT_EQ(Has(s.style, "SS_SUNKEN"), c.sunken);
        EXPECT_EQ(Has(s.style, "SS_LEFTNOWORDWRAP"), c.noWordWrap);
        EXPECT_EQ(Has(s.style, "SS_CENTERIMAGE"), c.centreVertically);
        EXPECT_EQ(Has(s.style, "WS_DISABLED"), c.disabled);
        EXPECT_FALSE(Has(s.style, "NOT WS_BORDER")) << "an EDITTEXT is bordered unless told otherwise";
    }
}

// The keys of the key table are the template's owner-drawn buttons, each
// once, and the template's keys are its keypad's in the table.
TEST_P(KeypadDialogResource, TheKeyTableNamesTheTemplatesOwnerDrawnButtons) {
    const KeypadDialogTemplate& k = GetParam() == 104 ? TransferDlgNewTemplate() : InputDlgTemplate();
    const Keypad keypad = GetParam() == 104 ? Keypad::Confirmation : Keypad::Input;
    std::set<int> ownerDrawn, keys;
    for (const PlacedControl& c : k.placed.controls)
        if (c.kind == ControlKind::OwnerDrawButton) ownerDrawn.insert(c.id);
    ASSERT_EQ(k.keys.size(), 11u);
    for (const KeypadKey& key : k.keys) {
        EXPECT_EQ(key.keypad, keypad) << key.controlId;
        keys.insert(key.controlId);
    }
    EXPECT_EQ(keys, ownerDrawn);
}

INSTANTIATE_TEST_SUITE_P(Templates, KeypadDialogResource, ::testing::Values(104, 201));

TEST(KeypadDialogResourceScript, CaptionsAsTheTemplatesHoldThem) {
    std::ifstream in(kScript);
    std::stringstream all;
    all << in.rdbuf();
    const std::string script = all.str();
    EXPECT_NE(script.find("201 DIALOGEX 0, 0, 134, 170\nSTYLE DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | "
                          "WS_SYSMENU\nCAPTION \"輸入資料\"\nFONT 10, \"System\""),
              std::string::npos);
    EXPECT_NE(script.find("104 DIALOGEX 100, 80, 260, 199\nSTYLE DS_MODALFRAME | DS_SETFONT | WS_POPUP | "
                          "WS_CAPTION\nCAPTION \"\"\nFONT 14, \"標楷體\""),
              std::string::npos);
}

TEST(KeypadDialogResourceScript, TablesHoldTheLayoutAndTheKeysBitmaps) {
    const PlacedDialogTemplate& t104 = TransferDlgNewTemplate().placed;
    const PlacedControl* entry = FindPlacedControl(t104, 216);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->centreVertically);
    const PlacedControl* nine = FindPlacedControl(t104, 226);
    ASSERT_NE(nine, nullptr);
    EXPECT_EQ(nine->x, 173);
    EXPECT_EQ(nine->y, 99);
    EXPECT_EQ(std::string(FindPlacedControl(t104, 215)->text), "清除重填");
    EXPECT_EQ(FindPlacedControl(t104, kStaticNoId), nullptr);
    const PlacedControl* edit = FindPlacedControl(InputDlgTemplate().placed, 201);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->kind, ControlKind::Edit);
    EXPECT_TRUE(edit->disabled);
    EXPECT_EQ(std::string(FindPlacedControl(InputDlgTemplate().placed, 1)->text), "確 認");

    const KeypadKey& seven104 = TransferDlgNewTemplate().keys[7];
    EXPECT_EQ(seven104.controlId, 224);
    EXPECT_EQ(seven104.digit, 7);
    EXPECT_EQ(seven104.normal, 739);
    EXPECT_EQ(ButtonBitmapsOf(seven104.normal).selected, 739);
    EXPECT_EQ(seven104.hot, 750);
    const KeypadKey& clear104 = TransferDlgNewTemplate().keys[10];
    EXPECT_EQ(clear104.controlId, 215);
    EXPECT_EQ(clear104.hot, 717);
    const KeypadKey& nine201 = InputDlgTemplate().keys[9];
    EXPECT_EQ(nine201.controlId, 211);
    EXPECT_EQ(nine201.normal, 141);
    EXPECT_EQ(nine201.hot, 152);
    const KeypadKey& clear201 = InputDlgTemplate().keys[10];
    EXPECT_EQ(clear201.controlId, 212);
    EXPECT_EQ(clear201.normal, 153);
    EXPECT_EQ(ButtonBitmapsOf(clear201.normal).selected, 153);
    EXPECT_EQ(clear201.hot, 154);
    for (const auto* k : {&TransferDlgNewTemplate(), &InputDlgTemplate()})
        for (const PlacedControl& c : k->placed.controls) {
            EXPECT_LE(c.x + c.width, k->placed.width) << c.id;
            EXPECT_LE(c.y + c.height, k->placed.height) << c.id;
        }
}

}  // namespace
}  // namespace kova
