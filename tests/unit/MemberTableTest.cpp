#include <gtest/gtest.h>

#include <set>

#include "tests/unit/TestEngine.h"

namespace kova {
namespace {

using test::T;

TEST(MemberTable, Has157MembersInDispidOrder) {
    int methods = 0, gets = 0, puts = 0;
    std::int32_t lastDispid = 0;
    std::set<std::pair<std::int32_t, MemberKind>> seen;
    for (const Member& m : Members()) {
        (m.kind == MemberKind::Method ? methods : m.kind == MemberKind::Get ? gets : puts)++;
        EXPECT_GE(m.dispid, lastDispid) << m.name;
        EXPECT_NE(m.dispid, 19);
        EXPECT_NE(m.dispid, 103);
        EXPECT_TRUE(seen.insert({m.dispid, m.kind}).second) << m.name;
        EXPECT_NE(m.operation, nullptr);
        lastDispid = m.dispid;
    }
    EXPECT_EQ(methods, 28);
    EXPECT_EQ(gets, 85);
    EXPECT_EQ(puts, 44);
}

TEST(MemberTable, GetComesBeforePutOfTheSameDispid) {
    const auto members = Members();
    for (std::size_t i = 1; i < members.size(); ++i)
        if (members[i].dispid == members[i - 1].dispid) {
            EXPECT_EQ(members[i - 1].kind, MemberKind::Get);
            EXPECT_EQ(members[i].kind, MemberKind::Put);
        }
}

TEST(MemberTable, FiveMembersShareTheEmptyOperation) {
    std::set<Operation> empty;
    std::vector<std::string> names;
    for (const Member& m : Members())
        if (m.doesNothing) {
            empty.insert(m.operation);
            names.push_back(std::string(KindName(m.kind)) + " " + m.name);
        }
    EXPECT_EQ(empty.size(), 1u);
    EXPECT_EQ(names, (std::vector<std::string>{"method GetAtmCode", "put TACLog5", "get ID", "get CTelNo",
                                               "get ApplyType"}));
    EXPECT_EQ(FindMember("nono", MemberKind::Put)->operation, FindMember("lulu", MemberKind::Put)->operation);
}

TEST(Engine, FreshEngineHasTheDefaults) {
    test::TestEngine t;
    EXPECT_EQ(std::get<Text>(t.Call("GetComVersion", MemberKind::Method)).Utf8(), "1,0,0,1");
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(t.GetText(("AccountNo" + std::to_string(i)).c_str()), "0000000000000000");
        EXPECT_EQ(t.GetText(("AuthInBankNo" + std::to_string(i)).c_str()), "00000000");
        EXPECT_EQ(t.GetText(("AuthInAccountNo" + std::to_string(i)).c_str()), "0000000000000000");
        EXPECT_EQ(t.GetText(("aAccountNo" + std::to_string(i)).c_str()), "0000000000000000");
        EXPECT_EQ(t.GetText(("aAuthInAccountNo" + std::to_string(i)).c_str()), "000000000000000000000000");
    }
    EXPECT_EQ(t.GetText("aSetData"), "N");
    EXPECT_EQ(t.GetText("Value"), "");
    EXPECT_EQ(t.GetText("ValueTAC"), "");
    EXPECT_EQ(t.GetText("ReaderInsert"), "N");
    EXPECT_EQ(t.GetText("CardChange"), "N");
    EXPECT_EQ(t.GetText("ReaderName"), "");
    EXPECT_EQ(t.GetText("CardNo"), "");
    for (const char* n : {"AccountCount", "AuthInCount", "ReaderCount", "ReaderType"})
        EXPECT_EQ(std::get<std::int32_t>(t.Get(n)), 0) << n;
    for (const char* n : {"Reader0", "CardRemark", "IssuerBankNo", "MasterAccountNo", "shSW12", "TAC", "IccSeqNo",
                          "SessionTAC", "TACLog0", "EncOutAccountNo", "RandomNo", "EncID"})
        EXPECT_TRUE(std::get<Text>(t.Get(n)).IsNull()) << n;
    EXPECT_EQ(t.engine.RecvLength, 272u);
    EXPECT_EQ(t.engine.ActiveProtocol, 2u);
}

TEST(Engine, MembersThatDoNothingLeaveTheOutValueEmpty) {
    test::TestEngine t;
    t.Put("ID", T("A123456789012345"));
    t.Put("CTelNo", T("0212345678"));
    t.Put("ApplyType", std::int32_t{5});
    EXPECT_TRUE(std::holds_alternative<std::monostate>(t.Get("ID")));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(t.Get("CTelNo")));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(t.Get("ApplyType")));
    EXPECT_EQ(t.engine.ApplyType, 5);
    t.engine.MapResult(0x6A82);
    const Value atm = t.Call("GetAtmCode", MemberKind::Method, {T("1"), T("2"), T("3")});
    EXPECT_TRUE(std::holds_alternative<std::monostate>(atm));
    EXPECT_EQ(t.ErrorInfo(), "Other Error! (6a82)");
    t.Put("TACLog5", T("x"));
    EXPECT_TRUE(std::get<Text>(t.Get("TACLog5")).IsNull());
}

TEST(Engine, PutReaderTypeStoresAnyValue) {
    test::TestEngine t;
    t.Put("ReaderType", std::int32_t{7});
    EXPECT_EQ(std::get<std::int32_t>(t.Get("ReaderType")), 7);
}

TEST(Engine, TwoEnginesOverOneProcessStateShareIt) {
    test::TestEngine a;
    CardEngine second(a.card, a.dialogs, a.process);
    a.Put("ReaderName", T("Reader A"));
    Value v = Invoke(second, *FindMember("ReaderName", MemberKind::Get), {});
    EXPECT_EQ(std::get<Text>(v).Utf8(), "Reader A");
}

TEST(Engine, AnExceptionInsideAMemberBecomesAResultCode) {
    // The dispatcher catches what an operation throws; a method returning a
    // code reports the mapped internal error, never an exception.
    test::TestEngine t;
    Member thrower = *FindMember("ConnectDriver", MemberKind::Method);
    thrower.operation = [](CardEngine&, std::span<const Value>) -> Value { throw std::bad_alloc(); };
    const Value v = Invoke(t.engine, thrower, {});
    EXPECT_EQ(std::get<std::int32_t>(v), static_cast<std::int32_t>(0x80100006u));
    EXPECT_EQ(t.ErrorInfo(), "Not enough memory available to complete this command. (80100006)");
    Member getter = *FindMember("CardNo", MemberKind::Get);
    getter.operation = [](CardEngine&, std::span<const Value>) -> Value { throw std::runtime_error("x"); };
    EXPECT_TRUE(std::holds_alternative<std::monostate>(Invoke(t.engine, getter, {})));
}

}  // namespace
}  // namespace kova
