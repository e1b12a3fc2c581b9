// The resource script of the reader dialogs against the templates' table:
// size, font, every static with its id and text, the sunken frame, no
// buttons, and the lines of the table as rows of the script (one height per
// line, lines top to bottom, the statics of a line left to right without
// overlap); for the application's templates every control of the script
// where the table places it, with its kind, text and frame.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "dialogs/ReaderDialogTemplates.h"
#include "tests/unit/RcScript.h"

namespace kova {
namespace {

using test::ParseDialogs;
using test::RcControl;
using test::RcDialog;

const RcControl* Find(const RcDialog& dialog, const StaticText& s) {
    for (const RcControl& c : dialog.controls)
        if (c.id == s.id && (s.id != kStaticNoId || c.text == s.text)) return &c;
    return nullptr;
}

TEST(ReaderDialogResource, ScriptMatchesTheTemplateTable) {
    const auto dialogs = ParseDialogs(KOVA_SOURCE_DIR "/resources/ReaderDialogs.rc");
    ASSERT_EQ(dialogs.size(), ReaderDialogTemplates().size());
    for (const ReaderDialogTemplate& t : ReaderDialogTemplates()) {
        SCOPED_TRACE("template " + std::to_string(t.id));
        ASSERT_TRUE(dialogs.count(t.id));
        const RcDialog& rc = dialogs.at(t.id);
        EXPECT_EQ(rc.width, t.width);
        EXPECT_EQ(rc.height, t.height);
        EXPECT_EQ(rc.fontFace, t.fontFace);
        EXPECT_EQ(rc.fontSize, t.fontSize);
        EXPECT_EQ(rc.controls.size(), t.statics.size() + t.placed.size()) << "the script has controls the table lacks";
        if (t.placed.empty()) {
            for (const RcControl& c : rc.controls) EXPECT_EQ(c.kind, "LTEXT") << "control " << c.id;
        }
        for (const StaticText& s : t.statics) {
            const RcControl* c = Find(rc, s);
            ASSERT_NE(c, nullptr) << "static " << s.id << " " << s.text;
            EXPECT_EQ(c->text, s.text) << "static " << s.id;
            EXPECT_EQ(c->style.find("SS_SUNKEN") != std::string::npos, s.sunken) << "static " << s.id;
            EXPECT_LE(c->x + c->w, t.width) << "static " << s.id;
            EXPECT_LE(c->y + c->h, t.height) << "static " << s.id;
        }
    }
}

TEST(ReaderDialogResource, TableLinesAreRowsOfTheScript) {
    const auto dialogs = ParseDialogs(KOVA_SOURCE_DIR "/resources/ReaderDialogs.rc");
    for (const ReaderDialogTemplate& t : ReaderDialogTemplates()) {
        SCOPED_TRACE("template " + std::to_string(t.id));
        const RcDialog& rc = dialogs.at(t.id);
        const RcControl* previous = nullptr;
        int previousLine = -1;
        for (const StaticText& s : t.statics) {
            const RcControl* c = Find(rc, s);
            ASSERT_NE(c, nullptr);
            if (previous && s.line == previousLine) {
                EXPECT_EQ(c->y, previous->y) << "static " << s.id << " leaves its line";
                EXPECT_GE(c->x, previous->x + previous->w) << "static " << s.id << " overlaps the one before";
            } else if (previous) {
                EXPECT_GE(c->y, previous->y + previous->h) << "line " << s.line << " is not below the one before";
            }
            previous = c;
            previousLine = s.line;
        }
    }
}

// The application's templates hold the whole layout: each control of the
// script is the table's, in the same order, of the same kind, with the same
// text, place and frame; only the first value (205) is sunken.
TEST(ReaderDialogResource, ApplicationTemplatesArePlacedAsTheTableSays) {
    const auto dialogs = ParseDialogs(KOVA_SOURCE_DIR "/resources/ReaderDialogs.rc");
    const std::map<ControlKind, std::string> kinds{
        {ControlKind::DefaultButton, "DEFPUSHBUTTON"}, {ControlKind::Button, "PUSHBUTTON"}, {ControlKind::Static, "LTEXT"}};
    std::set<int> placedTemplates;
    for (const ReaderDialogTemplate& t : ReaderDialogTemplates()) {
        if (t.placed.empty()) continue;
        placedTemplates.insert(t.id);
        SCOPED_TRACE("template " + std::to_string(t.id));
        EXPECT_TRUE(t.statics.empty());
        ASSERT_TRUE(dialogs.count(t.id));
        const RcDialog& rc = dialogs.at(t.id);
        ASSERT_EQ(rc.controls.size(), t.placed.size());
        for (std::size_t i = 0; i < t.placed.size(); ++i) {
            const PlacedControl& p = t.placed[i];
            const RcControl& c = rc.controls[i];
            SCOPED_TRACE("control " + std::to_string(p.id));
            EXPECT_EQ(c.kind, kinds.at(p.kind));
            EXPECT_EQ(c.id, p.id);
            EXPECT_EQ(c.text, p.text);
            EXPECT_EQ((std::vector<int>{c.x, c.y, c.w, c.h}), (std::vector<int>{p.x, p.y, p.width, p.height}));
            EXPECT_EQ(c.style.find("SS_SUNKEN") != std::string::npos, p.sunken);
            EXPECT_EQ(p.sunken, p.id == 205);
            EXPECT_EQ(c.style.find("SS_LEFTNOWORDWRAP") != std::string::npos, p.noWordWrap);
        }
    }
    EXPECT_EQ(placedTemplates, (std::set<int>{203, 204, 205, 206, 207, 208}));
}

}  // namespace
}  // namespace kova
