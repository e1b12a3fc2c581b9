#include <gtest/gtest.h>

#include "control/SlotShape.h"

namespace kova::control {
namespace {

TEST(DispatchFace, EveryMemberHasASlotShape) {
    ASSERT_EQ(Members().size(), kInterfaceMembers);
    for (const Member& m : Members()) EXPECT_TRUE(ShapeOf(m).has_value()) << KindName(m.kind) << " " << m.name;
}

TEST(DispatchFace, ShapesFollowTheSignature) {
    struct Case {
        const char* name;
        MemberKind kind;
        SlotShape shape;
    };
    const Case cases[] = {
        {"GetComVersion", MemberKind::Method, SlotShape::OutText},
        {"ConnectDriver", MemberKind::Method, SlotShape::OutLong},
        {"VerifyPIN", MemberKind::Method, SlotShape::Text1OutLong},
        {"ChangePIN", MemberKind::Method, SlotShape::Text2OutLong},
        {"GetAtmCode", MemberKind::Method, SlotShape::Text3OutLong},
        {"ErrorInfo", MemberKind::Get, SlotShape::OutText},
        {"ReaderCount", MemberKind::Get, SlotShape::OutLong},
        {"ReaderName", MemberKind::Put, SlotShape::InText},
        {"ApplyType", MemberKind::Put, SlotShape::InLong},
    };
    for (const Case& c : cases) EXPECT_EQ(ShapeOf(*FindMember(c.name, c.kind)), c.shape) << c.name;
}

}  // namespace
}  // namespace kova::control
