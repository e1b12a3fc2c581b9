#include "control/SlotShape.h"

namespace kova::control {

std::optional<SlotShape> ShapeOf(const Member& m) {
    if (m.kind == MemberKind::Put) return m.result == ValueType::Int32 ? SlotShape::InLong : SlotShape::InText;
    for (std::size_t i = 0; i < m.paramCount; ++i)
        if (m.params[i].type != ValueType::String) return std::nullopt;
    if (m.result == ValueType::String) return m.paramCount == 0 ? std::optional(SlotShape::OutText) : std::nullopt;
    constexpr SlotShape kByCount[] = {SlotShape::OutLong, SlotShape::Text1OutLong, SlotShape::Text2OutLong,
                                      SlotShape::Text3OutLong};
    if (m.paramCount >= std::size(kByCount)) return std::nullopt;
    return kByCount[m.paramCount];
}

}  // namespace kova::control
