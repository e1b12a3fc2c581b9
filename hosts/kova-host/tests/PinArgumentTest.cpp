// The host's copies of a PIN argument (the converted script value, the
// argument vector) are wiped when the call is over: no block freed during the
// call holds the PIN's wide text.
#include <gtest/gtest.h>

#include <duktape.h>

#include <string>

#include "engine/ModuleEngine.h"
#include "hosts/kova-host/ControlObject.h"
#include "platform/memory/InMemoryCardLayer.h"
#include "platform/memory/ScriptedDialogLayer.h"
#include "tests/unit/FreedMemoryWatch.h"

namespace kova::host {
namespace {

using test::FreedMemoryWatch;

class PinArgumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process's engine, as kova-host makes it; no reader, so a PIN
        // that passes the length check fails at the exchange.
        static InMemoryCardLayer card;
        static ScriptedDialogLayer dialogs;
        InstallModuleEngine(card, dialogs);
        ASSERT_NE(ctx_, nullptr);
        DefineActiveXObject(ctx_);
    }
    void TearDown() override { duk_destroy_heap(ctx_); }

    // Runs `script` while watching for `pin`; returns the script's value.
    std::string Run(const char* script, std::u16string_view pin, bool& seen) {
        std::string value;
        {
            FreedMemoryWatch watch(pin);
            const bool failed = duk_peval_string(ctx_, script) != 0;
            seen = watch.Seen();
            if (failed) return "error";
        }
        value = duk_safe_to_string(ctx_, -1);
        duk_pop(ctx_);
        return value;
    }

    duk_context* ctx_ = duk_create_heap_default();
};

TEST_F(PinArgumentTest, NoCopyOfAPinArgumentIsLeftInFreedMemory) {
    struct Case {
        const char* script;
        const char16_t* pin;
        const char* result;  // 80100003, no card handle: the call reached the engine
    };
    const Case cases[] = {
        // The six-digit PIN fits inside the string object: it sat in the
        // argument vector's block.
        {"new ActiveXObject('KOVA_RUV.KOVACVS').VerifyPIN('135792')", u"135792", "-2146435069"},
        {"new ActiveXObject('KOVA_RUV.KOVACVS').VerifyPIN(135792)", u"135792", "-2146435069"},
        {"new ActiveXObject('KOVA_RUV.KOVACVS').VerifyPIN('13579246801357924')", u"13579246801357924", "6002"},
        // Two arguments: the vector once grew and freed its first block.
        {"new ActiveXObject('KOVA_RUV.KOVACVS').ChangePIN('135792', '246801')", u"135792", "-2146435069"},
        {"new ActiveXObject('KOVA_RUV.KOVACVS').ChangePIN('135792', '246801')", u"246801", "-2146435069"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        bool seen = true;
        EXPECT_EQ(Run(c.script, c.pin, seen), c.result);
        EXPECT_FALSE(seen);
    }
}

}  // namespace
}  // namespace kova::host
