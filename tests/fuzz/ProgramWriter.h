// Writes fuzz programs step by step (the seed corpus, tests): the same
// encoding Program.cpp reads.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/MemberTable.h"
#include "tests/fuzz/Program.h"

namespace kova::fuzz {

class ProgramWriter {
public:
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

    // A text argument: one of the known texts (it must be one).
    struct Arg {
        enum class Kind { Known, Null, Empty, Int } kind;
        std::string text;
        std::int32_t number = 0;
    };
    static Arg K(const std::string& known) { return {Arg::Kind::Known, known}; }
    static Arg Null() { return {Arg::Kind::Null, {}}; }
    static Arg Empty() { return {Arg::Kind::Empty, {}}; }
    static Arg I(std::int32_t v) { return {Arg::Kind::Int, {}, v}; }

    ProgramWriter& Call(const char* name, MemberKind kind, std::vector<Arg> args = {}) {
        const Member* m = FindMember(name, kind);
        if (!m || m->dispid > 255) throw std::logic_error(std::string("no member ") + name);
        Op(Step::Call);
        U8(static_cast<std::uint8_t>(m->dispid));
        U8(static_cast<std::uint8_t>(kind));
        for (std::size_t i = 0; i < m->paramCount; ++i) {
            const Arg a = i < args.size() ? args[i] : Empty();
            if (m->params[i].type == ValueType::Int32) {
                U8(3);
                U32(static_cast<std::uint32_t>(a.number));
                continue;
            }
            switch (a.kind) {
                case Arg::Kind::Null: U8(static_cast<std::uint8_t>(TextForm::Null)); break;
                case Arg::Kind::Empty: U8(static_cast<std::uint8_t>(TextForm::Empty)); break;
                case Arg::Kind::Int:
                    U8(static_cast<std::uint8_t>(TextForm::Number));
                    U32(static_cast<std::uint32_t>(a.number));
                    break;
                case Arg::Kind::Known: U8(static_cast<std::uint8_t>(TextForm::Known)); U8(KnownIndex(a.text)); break;
            }
        }
        return *this;
    }
    ProgramWriter& Method(const char* name, std::vector<Arg> args = {}) {
        return Call(name, MemberKind::Method, std::move(args));
    }
    ProgramWriter& Put(const char* name, Arg value) { return Call(name, MemberKind::Put, {std::move(value)}); }
    ProgramWriter& Get(const char* name) { return Call(name, MemberKind::Get); }

    // The next command (of INS `ins`, 0 = any) on reader `reader`'s card is
    // answered with exactly `answer` (at most 32 bytes).
    ProgramWriter& AnswerRaw(std::uint8_t reader, int ins, const std::vector<std::uint8_t>& answer) {
        Op(Step::AnswerRaw);
        U8(ins < 0 ? 0 : 1);
        if (ins >= 0) U8(static_cast<std::uint8_t>(ins));
        U8(static_cast<std::uint8_t>(AnswerForm::Bytes));
        U8(static_cast<std::uint8_t>(answer.size()));
        U8(0);
        U8(0);
        for (std::uint8_t b : answer) U8(b);
        U8(reader);
        return *this;
    }
    ProgramWriter& AnswerStatus(std::uint8_t reader, std::uint16_t sw) {
        Op(Step::AnswerStatus);
        U8(0);
        U8(static_cast<std::uint8_t>(sw & 0xFF));
        U8(static_cast<std::uint8_t>(sw >> 8));
        U8(reader);
        return *this;
    }
    ProgramWriter& Pull(std::uint8_t reader) { return Op(Step::Pull).U8(reader); }
    ProgramWriter& Insert(std::uint8_t reader) { return Op(Step::Insert).U8(reader); }
    ProgramWriter& Swap(std::uint8_t reader, std::uint8_t card) { return Op(Step::Swap).U8(reader).U8(card); }
    // The next call of PC/SC function `function` (index in PcscFunctions)
    // answers the known code of index `code`.
    ProgramWriter& FailNext(std::uint8_t function, std::uint8_t code) {
        return Op(Step::FailNext).U8(function).U8(0).U8(code);
    }
    // The same with any code.
    ProgramWriter& FailNextWith(std::uint8_t function, std::int32_t code) {
        Op(Step::FailNext).U8(function).U8(3);
        U32(static_cast<std::uint32_t>(code));
        return *this;
    }
    // `count` more readers named `name` and a number (0: the reader
    // ReaderNames()[name.size() % 4] unplugged).
    ProgramWriter& AddReaders(std::uint8_t count, const std::string& name) {
        Op(Step::AddReaders).U8(count).U8(static_cast<std::uint8_t>(name.size()));
        for (char c : name) U8(static_cast<std::uint8_t>(c));
        return *this;
    }
    // Before the `nth` call of `function` the card leaves `reader`.
    ProgramWriter& PullBefore(std::uint8_t function, std::uint8_t nth, std::uint8_t reader) {
        return Op(Step::BeforeCall).U8(function).U8(nth).U8(0).U8(reader).U8(0);
    }
    // The second-generation reader's user: 0 confirm, 1 cancel, 2 time-out.
    ProgramWriter& ReaderUser(std::uint8_t reader, std::uint8_t kind, bool asDefault = false) {
        return Op(Step::ReaderUser).U8(reader).U8(static_cast<std::uint8_t>(kind | (asDefault ? 0x80 : 0))).U8(0).U8(0).U8(0).U8(0);
    }
    struct Act {
        UserAct what;
        std::uint8_t n;
    };
    ProgramWriter& DialogUser(const std::vector<Act>& acts) {
        Op(Step::DialogUser).U8(static_cast<std::uint8_t>(acts.size()));
        for (const Act& a : acts) U8(static_cast<std::uint8_t>(a.what)).U8(a.n);
        return *this;
    }
    ProgramWriter& Steer(std::uint8_t reader, std::uint8_t line) { return Op(Step::SteerLine).U8(reader).U8(line); }
    ProgramWriter& Os(std::uint8_t major) { return Op(Step::OsVersion).U8(major); }
    // The published session block: every byte `fill`.
    ProgramWriter& SharedBlockFilled(std::uint8_t fill) { return Op(Step::SharedBlock).U8(1).U8(fill); }

private:
    ProgramWriter& Op(Step s) { return U8(static_cast<std::uint8_t>(s)); }
    ProgramWriter& U8(std::uint8_t v) {
        bytes_.push_back(v);
        return *this;
    }
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    static std::uint8_t KnownIndex(const std::string& text) {
        const auto& known = KnownTexts();
        for (std::size_t i = 0; i < known.size(); ++i)
            if (known[i] == text) return static_cast<std::uint8_t>(i);
        throw std::logic_error("not a known text: " + text);
    }
    std::vector<std::uint8_t> bytes_;
};

}  // namespace kova::fuzz
