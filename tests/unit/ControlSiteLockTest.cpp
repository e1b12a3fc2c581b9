#include <gtest/gtest.h>

#include "control/Origin.h"
#include "control/SafetyOptions.h"
#include "kova_settings.h"

namespace kova::control {
namespace {

const std::vector<Origin> kAllowed = ParseAllowList("https://webatm.bank.example; http://localhost:8080");

TEST(SiteLock, PagesOfAnAllowedOriginPass) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://webatm.bank.example/", true},
        {"https://webatm.bank.example", true},
        {"HTTPS://WebATM.Bank.Example/atm/login.asp?x=1#top", true},
        {"https://webatm.bank.example:443/x", true},
        {"https://user:pw@webatm.bank.example/", true},
        {"http://localhost:8080/test.html", true},
        // Another scheme, host or port is another origin.
        {"http://webatm.bank.example/", false},
        {"https://webatm.bank.example:8443/", false},
        {"http://localhost/test.html", false},
        {"https://evil.example/", false},
        {"https://webatm.bank.example.evil.example/", false},
        {"https://evil.example/?https://webatm.bank.example/", false},
        {"https://evil.example/https://webatm.bank.example", false},
        // The host is what follows the last '@'; a backslash ends the authority.
        {"https://webatm.bank.example@evil.example/", false},
        {"https://evil.example\\@webatm.bank.example/", false},
        {"https://evil.example#@webatm.bank.example/", false},
        // Not a hierarchical URL with a plain host.
        {"https://%77ebatm.bank.example/", false},
        {"https://webatm.bank.example:0/", false},
        {"https://webatm.bank.example:99999/", false},
        {"https://webatm.bank.example:44x3/", false},
        {"file:///C:/pages/atm.html", false},
        {"about:blank", false},
        {"javascript:alert(1)", false},
        {"webatm.bank.example", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsAllowedPage(c.url, kAllowed), c.allowed) << c.url;
}

TEST(SiteLock, Ipv6LiteralsKeepTheirBrackets) {
    const auto list = ParseAllowList("http://[::1]:8080");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], (Origin{"http", "[::1]", 8080}));
    EXPECT_TRUE(IsAllowedPage("http://[::1]:8080/x", list));
    EXPECT_FALSE(IsAllowedPage("http://[::1]/x", list));
    EXPECT_FALSE(IsAllowedPage("http://[::1/x", list));
}

TEST(SiteLock, TheBuildsAllowListParses) {
    EXPECT_FALSE(ParseAllowList(settings::kSiteAllowList).empty()) << settings::kSiteAllowList;
    EXPECT_TRUE(ParseAllowList("not an origin;;ftp://x").empty());
}

TEST(SafetyOptions, AnswersPerInterfaceOnAnAllowedSite) {
    SafetyOptions s;
    struct Case {
        SafetyTarget target;
        SafetyAnswer answer;
    };
    const Case before[] = {
        {SafetyTarget::Dispatch, {kSafeForUntrustedCaller, 0, kHrOk}},
        {SafetyTarget::Persistence, {kSafeForUntrustedData, 0, kHrOk}},
        {SafetyTarget::OtherImplemented, {0, 0, kHrFail}},
        {SafetyTarget::NotImplemented, {0, 0, kHrNoInterface}},
    };
    for (const Case& c : before) {
        const SafetyAnswer a = s.Get(c.target, true);
        EXPECT_EQ(a.supported, c.answer.supported);
        EXPECT_EQ(a.enabled, c.answer.enabled);
        EXPECT_EQ(a.result, c.answer.result);
    }
    EXPECT_EQ(s.Set(SafetyTarget::Dispatch, true, kSafeForUntrustedCaller, kSafeForUntrustedCaller), kHrOk);
    EXPECT_EQ(s.Get(SafetyTarget::Dispatch, true).enabled, kSafeForUntrustedCaller);
    EXPECT_EQ(s.Get(SafetyTarget::Persistence, true).enabled, 0u);
    EXPECT_EQ(s.Set(SafetyTarget::Persistence, true, kSafeForUntrustedData, kSafeForUntrustedData), kHrOk);
    EXPECT_EQ(s.Get(SafetyTarget::Persistence, true).enabled, kSafeForUntrustedData);
    // Clearing through the mask.
    EXPECT_EQ(s.Set(SafetyTarget::Dispatch, true, kSafeForUntrustedCaller, 0), kHrOk);
    EXPECT_EQ(s.Get(SafetyTarget::Dispatch, true).enabled, 0u);
}

TEST(SafetyOptions, UnsupportedBitsAndInterfacesFailWithoutChange) {
    SafetyOptions s;
    EXPECT_EQ(s.Set(SafetyTarget::Dispatch, true, kSafeForUntrustedCaller | kSafeForUntrustedData, 3), kHrFail);
    EXPECT_EQ(s.Get(SafetyTarget::Dispatch, true).enabled, 0u);
    EXPECT_EQ(s.Set(SafetyTarget::Persistence, true, kSafeForUntrustedCaller, 1), kHrFail);
    EXPECT_EQ(s.Set(SafetyTarget::OtherImplemented, true, kSafeForUntrustedCaller, 1), kHrFail);
    EXPECT_EQ(s.Set(SafetyTarget::NotImplemented, true, kSafeForUntrustedCaller, 1), kHrNoInterface);
}

TEST(SafetyOptions, AForeignSiteGetsNoSafeOptions) {
    SafetyOptions s;
    ASSERT_EQ(s.Set(SafetyTarget::Dispatch, true, kSafeForUntrustedCaller, kSafeForUntrustedCaller), kHrOk);
    for (SafetyTarget t : {SafetyTarget::Dispatch, SafetyTarget::Persistence, SafetyTarget::OtherImplemented}) {
        const SafetyAnswer a = s.Get(t, false);
        EXPECT_EQ(a.supported, 0u);
        EXPECT_EQ(a.enabled, 0u);
        EXPECT_EQ(a.result, kHrFail);
        EXPECT_EQ(s.Set(t, false, kSafeForUntrustedCaller, kSafeForUntrustedCaller), kHrFail);
    }
    EXPECT_EQ(s.Get(SafetyTarget::NotImplemented, false).result, kHrNoInterface);
}

}  // namespace
}  // namespace kova::control
