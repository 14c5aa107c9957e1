/*
 * Checks the token rule, the splitting of the host list and the starting value of the current
 * origin. These are the ground the origin readers build on: hosts decide which addresses count,
 * and the rule decides which tokens do.
 */
#include <gtest/gtest.h>

#include "origin_result.h"
#include "origin_test_support.h"

namespace setupwright {
namespace {

using test::kToken;

TEST(OriginTokenRule, AcceptsOnlyFortyThreeBase64UrlBytes) {
    struct Case {
        std::string text;
        bool valid;
    };
    // Most refused texts keep 43 bytes and spoil just the last, so length cannot be the reason.
    // The zero byte needs std::string(1, '\0'), because a "\0" literal would append nothing.
    const Case cases[] = {
        {kToken, true},
        {std::string(43, '-'), true},
        {std::string(43, '_'), true},
        {kToken.substr(0, 42), false},
        {kToken + "A", false},
        {"", false},
        {kToken.substr(0, 42) + "+", false},
        {kToken.substr(0, 42) + "/", false},
        {kToken.substr(0, 42) + "=", false},
        {kToken.substr(0, 42) + ".", false},
        {kToken.substr(0, 42) + " ", false},
        {kToken.substr(0, 42) + std::string(1, '\0'), false},
        {kToken.substr(0, 42) + "\xC3", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidOriginToken(c.text), c.valid) << c.text;
}

TEST(AcceptedDownloadHosts, CutsAtEveryCommaKeepingEntriesAsWritten) {
    using Hosts = std::vector<std::string>;
    EXPECT_EQ(SplitAcceptedDownloadHosts(""), Hosts{});
    EXPECT_EQ(SplitAcceptedDownloadHosts("a.test"), Hosts{"a.test"});
    EXPECT_EQ(SplitAcceptedDownloadHosts("a.test,,B.test"), (Hosts{"a.test", "", "B.test"}));
    EXPECT_EQ(SplitAcceptedDownloadHosts("a.test,"), Hosts{"a.test"});
    EXPECT_EQ(SplitAcceptedDownloadHosts(" a.test , b"), (Hosts{" a.test ", " b"}));
    // A comma closes an entry, and a rest is added only when it is not empty: one comma gives one
    // empty entry, two give two.
    EXPECT_EQ(SplitAcceptedDownloadHosts(","), Hosts{""});
    EXPECT_EQ(SplitAcceptedDownloadHosts(",,"), (Hosts{"", ""}));
}

TEST(CurrentOriginRecord, StartsAsNoStreamWithoutToken) {
    EXPECT_EQ(CurrentOrigin, OriginWithStatus("no_stream"));
    EXPECT_FALSE(LoadAcceptedDownloadHosts().empty());
}

}  // namespace
}  // namespace setupwright
