#include "engine/MemberTable.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/CardEngine.h"

namespace kova {
namespace {

using Args = std::span<const Value>;

// Argument i as the operation's parameter type, read in place; a missing or
// mistyped argument is the type's empty value. Made in the call's own
// expression, it lives until the operation returns.
template <typename T>
class Arg {
public:
    Arg(Args args, std::size_t i) : value_(i < args.size() ? std::get_if<T>(&args[i]) : nullptr) {}
    const T& Get() const { return value_ ? *value_ : kEmpty; }

private:
    static inline const T kEmpty{};
    const T* value_;
};

// A PIN may come as a PinText (the hosts) or as a Text; the Text is copied
// into a PinText, which wipes its copy when the call is over.
template <>
class Arg<PinText> {
public:
    Arg(Args args, std::size_t i) {
        if (i >= args.size()) return;
        if (const auto* pin = std::get_if<PinText>(&args[i])) {
            value_ = pin;
        } else if (const auto* text = std::get_if<Text>(&args[i])) {
            copy_ = PinText(*text);
        }
    }
    Arg(const Arg&) = delete;
    Arg& operator=(const Arg&) = delete;
    const PinText& Get() const { return value_ ? *value_ : copy_; }

private:
    const PinText* value_ = nullptr;
    PinText copy_;
};

Value ToValue(const Text& t) { return t; }
Value ToValue(std::int32_t v) { return v; }
Value ToValue(bool flag) { return Text::Ascii(flag ? "Y" : "N"); }

// Binds an engine member function, its arguments taken from the call.
template <auto Fn>
struct MethodOf;

template <typename R, typename... A, R (CardEngine::*Fn)(A...)>
struct MethodOf<Fn> {
    static Value Call(CardEngine& engine, Args args) { return Expand(engine, args, std::index_sequence_for<A...>{}); }

private:
    template <std::size_t... I>
    static Value Expand(CardEngine& engine, Args args, std::index_sequence<I...>) {
        if constexpr (std::is_void_v<R>) {
            (engine.*Fn)(Arg<std::decay_t<A>>(args, I).Get()...);
            return {};
        } else {
            return ToValue((engine.*Fn)(Arg<std::decay_t<A>>(args, I).Get()...));
        }
    }
};

template <auto Field>
Value GetField(CardEngine& engine, Args) {
    return ToValue(engine.*Field);
}

template <auto ArrayField, std::size_t I>
Value GetSlot(CardEngine& engine, Args) {
    return ToValue((engine.*ArrayField)[I]);
}

template <std::size_t I>
Value PutAAccountNo(CardEngine& engine, Args args) {
    engine.PutAAccountNo(I, Arg<Text>(args, 0).Get());
    return {};
}

template <std::size_t I>
Value PutAAuthInAccountNo(CardEngine& engine, Args args) {
    engine.PutAAuthInAccountNo(I, Arg<Text>(args, 0).Get());
    return {};
}

Value GetReaderName(CardEngine& engine, Args) { return engine.Process().ReaderName; }
Value GetCardNo(CardEngine& engine, Args) { return engine.Process().CardNo; }

// The one empty operation of GetAtmCode, put TACLog5, get ID, get CTelNo and
// get ApplyType: it reads and changes nothing and leaves the out-value alone.
Value Nothing(CardEngine& engine, Args) {
    engine.DoNothing();
    return {};
}

// A PIN parameter of a method.
Param PinParam(const char* name) { return {name, ValueType::String, true}; }

Member MethodRow(std::int32_t dispid, const char* name, ValueType result, Operation op,
                 std::initializer_list<Param> params = {}) {
    Member m{dispid, name, MemberKind::Method, {}, static_cast<std::uint8_t>(params.size()), result, op, op == &Nothing};
    std::copy(params.begin(), params.end(), m.params.begin());
    return m;
}

Member GetRow(std::int32_t dispid, const char* name, ValueType result, Operation op) {
    return {dispid, name, MemberKind::Get, {}, 0, result, op, op == &Nothing};
}

Member PutRow(std::int32_t dispid, const char* name, ValueType type, Operation op) {
    return {dispid, name, MemberKind::Put, {{{"newVal", type}}}, 1, type, op, op == &Nothing};
}

const std::vector<Member>& Table() {
    static const std::vector<Member> members = {
        MethodRow(1, "GetComVersion", ValueType::String, &MethodOf<&CardEngine::GetComVersion>::Call),
        MethodRow(2, "ConnectDriver", ValueType::Int32, &MethodOf<&CardEngine::ConnectDriver>::Call),
        MethodRow(3, "DisconnectDriver", ValueType::Int32, &MethodOf<&CardEngine::DisconnectDriver>::Call),
        MethodRow(4, "ListReadersName", ValueType::Int32, &MethodOf<&CardEngine::ListReadersName>::Call),
        MethodRow(5, "CheckCardInsert", ValueType::Int32, &MethodOf<&CardEngine::CheckCardInsert>::Call),
        MethodRow(6, "ConnectCard", ValueType::Int32, &MethodOf<&CardEngine::ConnectCard>::Call),
        MethodRow(7, "DisconnectCard", ValueType::Int32, &MethodOf<&CardEngine::DisconnectCard>::Call),
        MethodRow(8, "CheckCardChange", ValueType::Int32, &MethodOf<&CardEngine::CheckCardChange>::Call),
        MethodRow(9, "ReadBasicData", ValueType::Int32, &MethodOf<&CardEngine::ReadBasicData>::Call),
        MethodRow(10, "ReadAuthInAcctNo", ValueType::Int32, &MethodOf<&CardEngine::ReadAuthInAcctNo>::Call),
        MethodRow(11, "SetReaderType", ValueType::Int32, &MethodOf<&CardEngine::SetReaderType>::Call, {{"ReaderType", ValueType::String}}),
        MethodRow(12, "VerifyPIN", ValueType::Int32, &MethodOf<&CardEngine::VerifyPIN>::Call, {PinParam("PIN")}),
        MethodRow(13, "ChangePIN", ValueType::Int32, &MethodOf<&CardEngine::ChangePIN>::Call, {PinParam("oldPIN"), PinParam("newPIN")}),
        MethodRow(14, "DoLoginTAC", ValueType::Int32, &MethodOf<&CardEngine::DoLoginTAC>::Call),
        MethodRow(15, "DoInquiryTAC", ValueType::Int32, &MethodOf<&CardEngine::DoInquiryTAC>::Call, {PinParam("PIN")}),
        MethodRow(16, "DoTransferTAC", ValueType::Int32, &MethodOf<&CardEngine::DoTransferTAC>::Call, {PinParam("PIN")}),
        MethodRow(17, "DoPayTaxTAC", ValueType::Int32, &MethodOf<&CardEngine::DoPayTaxTAC>::Call, {PinParam("PIN")}),
        MethodRow(18, "DoPayFeeTAC", ValueType::Int32, &MethodOf<&CardEngine::DoPayFeeTAC>::Call, {PinParam("PIN")}),
        MethodRow(20, "ReadTACLog", ValueType::Int32, &MethodOf<&CardEngine::ReadTACLog>::Call),
        MethodRow(21, "GetAtmCode", ValueType::Int32, &Nothing, {{"wkInAccountNo", ValueType::String}, {"wkAmount", ValueType::String}, {"wkSessionKey", ValueType::String}}),
        GetRow(22, "ErrorInfo", ValueType::String, &MethodOf<&CardEngine::GetErrorInfo>::Call),
        GetRow(23, "ReaderCount", ValueType::Int32, &GetField<&CardEngine::ReaderCount>),
        GetRow(24, "Reader0", ValueType::String, &GetSlot<&CardEngine::Reader, 0>),
        GetRow(25, "Reader1", ValueType::String, &GetSlot<&CardEngine::Reader, 1>),
        GetRow(26, "Reader2", ValueType::String, &GetSlot<&CardEngine::Reader, 2>),
        GetRow(27, "Reader3", ValueType::String, &GetSlot<&CardEngine::Reader, 3>),
        GetRow(28, "Reader4", ValueType::String, &GetSlot<&CardEngine::Reader, 4>),
        GetRow(29, "Reader5", ValueType::String, &GetSlot<&CardEngine::Reader, 5>),
        GetRow(30, "Reader6", ValueType::String, &GetSlot<&CardEngine::Reader, 6>),
        GetRow(31, "Reader7", ValueType::String, &GetSlot<&CardEngine::Reader, 7>),
        GetRow(32, "Reader8", ValueType::String, &GetSlot<&CardEngine::Reader, 8>),
        GetRow(33, "Reader9", ValueType::String, &GetSlot<&CardEngine::Reader, 9>),
        GetRow(34, "ReaderName", ValueType::String, &GetReaderName),
        PutRow(34, "ReaderName", ValueType::String, &MethodOf<&CardEngine::PutReaderName>::Call),
        GetRow(35, "ReaderType", ValueType::Int32, &GetField<&CardEngine::ReaderType>),
        PutRow(35, "ReaderType", ValueType::Int32, &MethodOf<&CardEngine::PutReaderType>::Call),
        GetRow(36, "ReaderInsert", ValueType::String, &GetField<&CardEngine::ReaderInsert>),
        PutRow(36, "ReaderInsert", ValueType::String, &MethodOf<&CardEngine::PutReaderInsert>::Call),
        GetRow(37, "CardChange", ValueType::String, &GetField<&CardEngine::CardChange>),
        GetRow(38, "shSW12", ValueType::String, &GetField<&CardEngine::shSW12>),
        GetRow(39, "IssuerBankNo", ValueType::String, &GetField<&CardEngine::IssuerBankNo>),
        GetRow(40, "CardRemark", ValueType::String, &GetField<&CardEngine::CardRemark>),
        GetRow(41, "AccountNo0", ValueType::String, &GetSlot<&CardEngine::AccountNoSlot, 0>),
        GetRow(42, "AccountNo1", ValueType::String, &GetSlot<&CardEngine::AccountNoSlot, 1>),
        GetRow(43, "AccountNo2", ValueType::String, &GetSlot<&CardEngine::AccountNoSlot, 2>),
        GetRow(44, "AccountNo3", ValueType::String, &GetSlot<&CardEngine::AccountNoSlot, 3>),
        GetRow(45, "AccountNo4", ValueType::String, &GetSlot<&CardEngine::AccountNoSlot, 4>),
        GetRow(46, "AccountNo5", ValueType::String, &GetSlot<&CardEngine::AccountNoSlot, 5>),
        GetRow(47, "AccountNo6", ValueType::String, &GetSlot<&CardEngine::AccountNoSlot, 6>),
        GetRow(48, "AccountNo7", ValueType::String, &GetSlot<&CardEngine::AccountNoSlot, 7>),
        GetRow(49, "CardNo", ValueType::String, &GetCardNo),
        GetRow(50, "AuthInBankNo0", ValueType::String, &GetSlot<&CardEngine::AuthInBankNo, 0>),
        GetRow(51, "AuthInBankNo1", ValueType::String, &GetSlot<&CardEngine::AuthInBankNo, 1>),
        GetRow(52, "AuthInBankNo2", ValueType::String, &GetSlot<&CardEngine::AuthInBankNo, 2>),
        GetRow(53, "AuthInBankNo3", ValueType::String, &GetSlot<&CardEngine::AuthInBankNo, 3>),
        GetRow(54, "AuthInBankNo4", ValueType::String, &GetSlot<&CardEngine::AuthInBankNo, 4>),
        GetRow(55, "AuthInBankNo5", ValueType::String, &GetSlot<&CardEngine::AuthInBankNo, 5>),
        GetRow(56, "AuthInBankNo6", ValueType::String, &GetSlot<&CardEngine::AuthInBankNo, 6>),
        GetRow(57, "AuthInBankNo7", ValueType::String, &GetSlot<&CardEngine::AuthInBankNo, 7>),
        GetRow(58, "AuthInAccountNo0", ValueType::String, &GetSlot<&CardEngine::AuthInAccountNo, 0>),
        GetRow(59, "AuthInAccountNo1", ValueType::String, &GetSlot<&CardEngine::AuthInAccountNo, 1>),
        GetRow(60, "AuthInAccountNo2", ValueType::String, &GetSlot<&CardEngine::AuthInAccountNo, 2>),
        GetRow(61, "AuthInAccountNo3", ValueType::String, &GetSlot<&CardEngine::AuthInAccountNo, 3>),
        GetRow(62, "AuthInAccountNo4", ValueType::String, &GetSlot<&CardEngine::AuthInAccountNo, 4>),
        GetRow(63, "AuthInAccountNo5", ValueType::String, &GetSlot<&CardEngine::AuthInAccountNo, 5>),
        GetRow(64, "AuthInAccountNo6", ValueType::String, &GetSlot<&CardEngine::AuthInAccountNo, 6>),
        GetRow(65, "AuthInAccountNo7", ValueType::String, &GetSlot<&CardEngine::AuthInAccountNo, 7>),
        GetRow(66, "AuthInCount", ValueType::Int32, &GetField<&CardEngine::AuthInCount>),
        PutRow(67, "SessionKey", ValueType::String, &MethodOf<&CardEngine::PutSessionKey>::Call),
        GetRow(68, "SessionTAC", ValueType::String, &GetField<&CardEngine::SessionTAC>),
        GetRow(69, "AccountCount", ValueType::Int32, &GetField<&CardEngine::AccountCount>),
        PutRow(70, "PCode", ValueType::String, &MethodOf<&CardEngine::PutPCode>::Call),
        PutRow(71, "FdId", ValueType::String, &MethodOf<&CardEngine::PutFdId>::Call),
        PutRow(72, "FdChkCode", ValueType::String, &MethodOf<&CardEngine::PutFdChkCode>::Call),
        PutRow(73, "AccountNo", ValueType::String, &MethodOf<&CardEngine::PutAccountNo>::Call),
        PutRow(74, "Amount", ValueType::String, &MethodOf<&CardEngine::PutAmount>::Call),
        PutRow(75, "InBankNo", ValueType::String, &MethodOf<&CardEngine::PutInBankNo>::Call),
        PutRow(76, "ServerDateTime", ValueType::String, &MethodOf<&CardEngine::PutServerDateTime>::Call),
        PutRow(77, "InAccountNo", ValueType::String, &MethodOf<&CardEngine::PutInAccountNo>::Call),
        PutRow(78, "AgentBankNo", ValueType::String, &MethodOf<&CardEngine::PutAgentBankNo>::Call),
        GetRow(79, "IccSeqNo", ValueType::String, &GetField<&CardEngine::IccSeqNo>),
        GetRow(80, "TAC", ValueType::String, &GetField<&CardEngine::TAC>),
        PutRow(81, "FeeName", ValueType::String, &MethodOf<&CardEngine::PutFeeName>::Call),
        PutRow(82, "FeeType", ValueType::String, &MethodOf<&CardEngine::PutFeeType>::Call),
        GetRow(83, "TACLog0", ValueType::String, &GetSlot<&CardEngine::TACLog, 0>),
        GetRow(84, "TACLog1", ValueType::String, &GetSlot<&CardEngine::TACLog, 1>),
        GetRow(85, "TACLog2", ValueType::String, &GetSlot<&CardEngine::TACLog, 2>),
        GetRow(86, "TACLog3", ValueType::String, &GetSlot<&CardEngine::TACLog, 3>),
        GetRow(87, "TACLog4", ValueType::String, &GetSlot<&CardEngine::TACLog, 4>),
        GetRow(88, "TACLog5", ValueType::String, &GetSlot<&CardEngine::TACLog, 5>),
        PutRow(88, "TACLog5", ValueType::String, &Nothing),
        GetRow(89, "TACLog6", ValueType::String, &GetSlot<&CardEngine::TACLog, 6>),
        GetRow(90, "TACLog7", ValueType::String, &GetSlot<&CardEngine::TACLog, 7>),
        GetRow(91, "TACLog8", ValueType::String, &GetSlot<&CardEngine::TACLog, 8>),
        GetRow(92, "TACLog9", ValueType::String, &GetSlot<&CardEngine::TACLog, 9>),
        PutRow(93, "Kind", ValueType::String, &MethodOf<&CardEngine::PutKind>::Call),
        PutRow(94, "AccountName", ValueType::String, &MethodOf<&CardEngine::PutAccountName>::Call),
        MethodRow(95, "DoPayMoneyTAC", ValueType::Int32, &MethodOf<&CardEngine::DoPayMoneyTAC>::Call, {PinParam("PIN")}),
        PutRow(96, "MerchantId", ValueType::String, &MethodOf<&CardEngine::PutMerchantId>::Call),
        PutRow(97, "nono", ValueType::String, &MethodOf<&CardEngine::PutNono>::Call),
        GetRow(98, "MasterAccountNo", ValueType::String, &GetField<&CardEngine::MasterAccountNo>),
        GetRow(99, "EncOutAccountNo", ValueType::String, &GetField<&CardEngine::EncOutAccountNo>),
        MethodRow(100, "DoActiveTAC", ValueType::Int32, &MethodOf<&CardEngine::DoActiveTAC>::Call),
        GetRow(101, "RandomNo", ValueType::String, &GetField<&CardEngine::RandomNo>),
        MethodRow(102, "SetCardActive", ValueType::Int32, &MethodOf<&CardEngine::SetCardActive>::Call),
        PutRow(104, "aPIN", ValueType::String, &MethodOf<&CardEngine::PutAPIN>::Call),
        PutRow(105, "Key", ValueType::String, &MethodOf<&CardEngine::PutKey>::Call),
        MethodRow(106, "DoApplyTAC", ValueType::Int32, &MethodOf<&CardEngine::DoApplyTAC>::Call, {PinParam("PIN")}),
        GetRow(107, "ID", ValueType::String, &Nothing),
        PutRow(107, "ID", ValueType::String, &MethodOf<&CardEngine::PutID>::Call),
        GetRow(108, "CTelNo", ValueType::String, &Nothing),
        PutRow(108, "CTelNo", ValueType::String, &MethodOf<&CardEngine::PutCTelNo>::Call),
        GetRow(109, "ApplyType", ValueType::Int32, &Nothing),
        PutRow(109, "ApplyType", ValueType::Int32, &MethodOf<&CardEngine::PutApplyType>::Call),
        GetRow(110, "EncID", ValueType::String, &GetField<&CardEngine::EncID>),
        MethodRow(111, "DoInput", ValueType::Int32, &MethodOf<&CardEngine::DoInput>::Call),
        GetRow(112, "Value", ValueType::String, &GetField<&CardEngine::Value>),
        GetRow(113, "ValueTAC", ValueType::String, &GetField<&CardEngine::ValueTAC>),
        GetRow(114, "aSetData", ValueType::String, &GetField<&CardEngine::aSetData>),
        PutRow(114, "aSetData", ValueType::String, &MethodOf<&CardEngine::PutASetData>::Call),
        GetRow(115, "aAccountNo0", ValueType::String, &GetSlot<&CardEngine::aAccountNo, 0>),
        PutRow(115, "aAccountNo0", ValueType::String, &PutAAccountNo<0>),
        GetRow(116, "aAccountNo1", ValueType::String, &GetSlot<&CardEngine::aAccountNo, 1>),
        PutRow(116, "aAccountNo1", ValueType::String, &PutAAccountNo<1>),
        GetRow(117, "aAccountNo2", ValueType::String, &GetSlot<&CardEngine::aAccountNo, 2>),
        PutRow(117, "aAccountNo2", ValueType::String, &PutAAccountNo<2>),
        GetRow(118, "aAccountNo3", ValueType::String, &GetSlot<&CardEngine::aAccountNo, 3>),
        PutRow(118, "aAccountNo3", ValueType::String, &PutAAccountNo<3>),
        GetRow(119, "aAccountNo4", ValueType::String, &GetSlot<&CardEngine::aAccountNo, 4>),
        PutRow(119, "aAccountNo4", ValueType::String, &PutAAccountNo<4>),
        GetRow(120, "aAccountNo5", ValueType::String, &GetSlot<&CardEngine::aAccountNo, 5>),
        PutRow(120, "aAccountNo5", ValueType::String, &PutAAccountNo<5>),
        GetRow(121, "aAccountNo6", ValueType::String, &GetSlot<&CardEngine::aAccountNo, 6>),
        PutRow(121, "aAccountNo6", ValueType::String, &PutAAccountNo<6>),
        GetRow(122, "aAccountNo7", ValueType::String, &GetSlot<&CardEngine::aAccountNo, 7>),
        PutRow(122, "aAccountNo7", ValueType::String, &PutAAccountNo<7>),
        GetRow(123, "aAuthInAccountNo0", ValueType::String, &GetSlot<&CardEngine::aAuthInAccountNo, 0>),
        PutRow(123, "aAuthInAccountNo0", ValueType::String, &PutAAuthInAccountNo<0>),
        GetRow(124, "aAuthInAccountNo1", ValueType::String, &GetSlot<&CardEngine::aAuthInAccountNo, 1>),
        PutRow(124, "aAuthInAccountNo1", ValueType::String, &PutAAuthInAccountNo<1>),
        GetRow(125, "aAuthInAccountNo2", ValueType::String, &GetSlot<&CardEngine::aAuthInAccountNo, 2>),
        PutRow(125, "aAuthInAccountNo2", ValueType::String, &PutAAuthInAccountNo<2>),
        GetRow(126, "aAuthInAccountNo3", ValueType::String, &GetSlot<&CardEngine::aAuthInAccountNo, 3>),
        PutRow(126, "aAuthInAccountNo3", ValueType::String, &PutAAuthInAccountNo<3>),
        GetRow(127, "aAuthInAccountNo4", ValueType::String, &GetSlot<&CardEngine::aAuthInAccountNo, 4>),
        PutRow(127, "aAuthInAccountNo4", ValueType::String, &PutAAuthInAccountNo<4>),
        GetRow(128, "aAuthInAccountNo5", ValueType::String, &GetSlot<&CardEngine::aAuthInAccountNo, 5>),
        PutRow(128, "aAuthInAccountNo5", ValueType::String, &PutAAuthInAccountNo<5>),
        GetRow(129, "aAuthInAccountNo6", ValueType::String, &GetSlot<&CardEngine::aAuthInAccountNo, 6>),
        PutRow(129, "aAuthInAccountNo6", ValueType::String, &PutAAuthInAccountNo<6>),
        GetRow(130, "aAuthInAccountNo7", ValueType::String, &GetSlot<&CardEngine::aAuthInAccountNo, 7>),
        PutRow(130, "aAuthInAccountNo7", ValueType::String, &PutAAuthInAccountNo<7>),
        MethodRow(131, "SetPinActive", ValueType::Int32, &MethodOf<&CardEngine::SetPinActive>::Call),
        MethodRow(132, "SetCardData", ValueType::Int32, &MethodOf<&CardEngine::SetCardData>::Call),
        MethodRow(133, "DoNBTransferTAC", ValueType::Int32, &MethodOf<&CardEngine::DoNBTransferTAC>::Call, {PinParam("PIN")}),
        PutRow(134, "IdNo", ValueType::String, &MethodOf<&CardEngine::PutIdNo>::Call),
        PutRow(135, "lulu", ValueType::String, &MethodOf<&CardEngine::PutNono>::Call),
    };
    return members;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::span<const Member> Members() { return Table(); }

const char* KindName(MemberKind kind) {
    switch (kind) {
        case MemberKind::Method: return "method";
        case MemberKind::Get: return "get";
        case MemberKind::Put: return "put";
    }
    return "?";
}

const Member* FindMember(std::string_view name, MemberKind kind) {
    for (const auto& m : Table())
        if (m.kind == kind && SameName(m.name, name)) return &m;
    return nullptr;
}

const Member* FindMember(std::int32_t dispid, MemberKind kind) {
    for (const auto& m : Table())
        if (m.kind == kind && m.dispid == dispid) return &m;
    return nullptr;
}

Value Invoke(CardEngine& engine, const Member& member, std::span<const Value> args) {
    std::int32_t failure = scard::kInternalError;
    try {
        return member.operation(engine, args);
    } catch (const std::bad_alloc&) {
        failure = scard::kNoMemory;
    } catch (...) {
        failure = scard::kInternalError;
    }
    if (member.kind != MemberKind::Method || member.result != ValueType::Int32) return {};
    try {
        return engine.MapResult(failure);
    } catch (...) {
        return failure;
    }
}

}  // namespace kova
