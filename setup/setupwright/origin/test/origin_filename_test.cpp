/*
 * Checks how the name of a downloaded installer is turned into an origin result. A name is put
 * together from a prefix, a label, the separator "--at-", a token and an ending, then goes through
 * ParseOriginFromFileName. The status keeps three outcomes apart: found, no_token for an ordinary
 * name that carries no separator, and invalid_source for a name that is refused. The tests share
 * constants but no changing state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "origin_filename.h"
#include "origin_test_support.h"

namespace setupwright {
namespace {

using test::kDisplayPrefix;
using test::kToken;
using test::WidenAscii;

// The label, separator, token and ending must be ASCII, since they are widened together; the
// prefix is already UTF-16. Prefix "Other-", label "web" and ending ".exe" give "Other-web--at-",
// the token, then ".exe".
std::u16string Named(const std::u16string& prefix, const std::string& label, const std::string& token,
                     const std::string& ending) {
    return prefix + WidenAscii(label + "--at-" + token + ending);
}

TEST(OriginFromFileName, TableOfNames) {
    struct Case {
        const char* what;
        std::u16string name;
        const char* status;
    };
    const std::string T = kToken;
    const std::string label64(64, 'a');
    // Once the separator is present, a fault in any part gives invalid_source instead of no_token.
    // The last three names hold no separator and are still refused, because of the colon,
    // backslash or slash in them. Limits are tested from both sides: labels of 64 and 65, copy
    // numbers 999999 and 1000000.
    const Case cases[] = {
        {"plain", Named(kDisplayPrefix, "web", T, ".exe"), "found"},
        {"second prefix", Named(u"AI-Brinmoor-", "web_2-x", T, ".exe"), "found"},
        {"copy 1", Named(kDisplayPrefix, "web", T, " (1).exe"), "found"},
        {"copy 999999", Named(kDisplayPrefix, "web", T, " (999999).exe"), "found"},
        {"label of 64", Named(kDisplayPrefix, label64, T, ".exe"), "found"},
        {"longest accepted name", Named(u"AI-Brinmoor-", label64, T, " (999999).exe"), "found"},
        {"release name", u"Tallisk-0.1.94.exe", "no_token"},
        {"odd name without separator", u"(((setup)))", "no_token"},
        {"empty", u"", "no_token"},
        {"prefix of another product", Named(u"Other-", "web", T, ".exe"), "invalid_source"},
        {"prefix in another case", Named(u"tallisk-", "web", T, ".exe"), "invalid_source"},
        {"empty label", Named(kDisplayPrefix, "", T, ".exe"), "invalid_source"},
        // The separator's first occurrence starts at the prefix's own hyphen.
        {"separator overlaps the prefix",
         kDisplayPrefix.substr(0, kDisplayPrefix.size() - 1) + WidenAscii("--at-" + T + ".exe"), "invalid_source"},
        {"label of 65", Named(kDisplayPrefix, label64 + "a", T, ".exe"), "invalid_source"},
        {"capital in label", Named(kDisplayPrefix, "Web", T, ".exe"), "invalid_source"},
        {"dot in label", Named(kDisplayPrefix, "w.b", T, ".exe"), "invalid_source"},
        {"copy 0", Named(kDisplayPrefix, "web", T, " (0).exe"), "invalid_source"},
        {"copy 01", Named(kDisplayPrefix, "web", T, " (01).exe"), "invalid_source"},
        {"copy 1000000", Named(kDisplayPrefix, "web", T, " (1000000).exe"), "invalid_source"},
        {"copy without blank", Named(kDisplayPrefix, "web", T, "(1).exe"), "invalid_source"},
        {"capital extension", Named(kDisplayPrefix, "web", T, ".EXE"), "invalid_source"},
        {"capital extension with copy", Named(kDisplayPrefix, "web", T, " (2).EXE"), "invalid_source"},
        {"other extension", Named(kDisplayPrefix, "web", T, ".msi"), "invalid_source"},
        {"nothing after token", Named(kDisplayPrefix, "web", T, ""), "invalid_source"},
        {"token with plus", Named(kDisplayPrefix, "web", T.substr(0, 42) + "+", ".exe"), "invalid_source"},
        {"token one short", Named(kDisplayPrefix, "web", T.substr(0, 42), ".exe"), "invalid_source"},
        {"token one short, ending starts inside it", Named(kDisplayPrefix, "web", T.substr(0, 42), " (1).exe"),
         "invalid_source"},
        {"colon", u"Tallisk-0.1.94.exe:Zone.Identifier", "invalid_source"},
        {"backslash", u"a\\Tallisk.exe", "invalid_source"},
        {"slash", u"a/Tallisk.exe", "invalid_source"},
    };
    for (const Case& c : cases) {
        const OriginResult r = ParseOriginFromFileName(c.name);
        EXPECT_EQ(r.status, c.status) << c.what;
        if (r.status == "found") {
            EXPECT_EQ(r.token, kToken) << c.what;
            EXPECT_EQ(r.transport, "filename") << c.what;
        } else {
            // Comparing the whole result also catches a token or transport left behind by a
            // refused name.
            EXPECT_EQ(r, OriginWithStatus(c.status)) << c.what;
        }
    }
    // 12 units of prefix, 64 of label, 5 of separator, 43 of token and 13 of ending make 137.
    EXPECT_EQ(Named(u"AI-Brinmoor-", label64, T, " (999999).exe").size(), 137u);
}

TEST(OriginFromFileName, TokenUnitsAboveAsciiAreRefused) {
    for (const char16_t unit : {u'\u00C0', u'\uFF21', u'\u4E2D', u'\u0141'}) {
        std::u16string name = Named(kDisplayPrefix, "web", kToken, ".exe");
        // "web" and "--at-" take 8 units after the prefix, so this overwrites the sixth unit of
        // the token. Cut to their low byte, U+4E2D and U+0141 would become "-" and "A", both legal
        // in a token, so the check has to look at full 16-bit units.
        name[kDisplayPrefix.size() + 8 + 5] = unit;
        EXPECT_EQ(ParseOriginFromFileName(name).status, "invalid_source") << int(unit);
    }
}

TEST(OriginFromFileName, LengthLimitAt255Units) {
    // No accepted name reaches 255 units, so the limit shows on names without a separator.
    const std::u16string name255 = std::u16string(251, u'x') + u".exe";
    // 251 letters and the 4 units of ".exe" make 255, which still gets the ordinary answer; one
    // more in front makes 256 and is refused.
    EXPECT_EQ(ParseOriginFromFileName(name255).status, "no_token");
    EXPECT_EQ(ParseOriginFromFileName(u"x" + name255).status, "invalid_source");
}

}  // namespace
}  // namespace setupwright
