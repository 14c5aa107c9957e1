/*
 * Checks how a zone stream becomes an origin result, from the smallest step up: percent-decoding
 * and trimming, then a single address, then the whole stream with its text encodings, sections and
 * keys. ParseOriginFromUrl judges one address against the accepted hosts; ParseZoneIdentifier
 * finds the HostUrl and ReferrerUrl lines and combines what they yield. Neither sets a transport,
 * so the tests expect it empty. Helpers build well-formed input, and each case then changes one
 * detail, so that a refusal has a single cause.
 */
#include <gtest/gtest.h>

#include "origin_test_support.h"
#include "origin_zone.h"

namespace setupwright {
namespace {

using test::kOtherToken;
using test::kToken;

// The host used by most addresses stands second, so a match needs a search past the first entry.
const std::vector<std::string> kHosts = {"other.test", "dl.tallisk.test"};
const std::string kExe = "https://dl.tallisk.test/get/Tallisk-setup.exe";

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Writes a byte order mark and then one 16-bit unit per character, with a high byte of 0. "A"
// becomes 41 00 in little-endian order and 00 41 in big-endian order, so this is meant for ASCII
// text.
std::vector<uint8_t> Utf16(const std::string& text, bool littleEndian) {
    std::vector<uint8_t> bytes = littleEndian ? std::vector<uint8_t>{0xFF, 0xFE} : std::vector<uint8_t>{0xFE, 0xFF};
    for (const char c : text) {
        const auto unit = static_cast<uint8_t>(c);
        if (littleEndian) {
            bytes.push_back(unit);
            bytes.push_back(0);
        } else {
            bytes.push_back(0);
            bytes.push_back(unit);
        }
    }
    return bytes;
}

// The body has to end its own last line when a test appends another key or section after it.
std::string Zone(const std::string& body) { return "[ZoneTransfer]\r\nZoneId=3\r\n" + body; }

TEST(PercentDecode, DecodesEscapesAndPlusAndRefusesControlBytes) {
    struct Case {
        std::string text;
        bool ok;
        std::string decoded;
    };
    // Control bytes are refused both as escapes and in raw form, while bytes of 128 and above pass
    // through at this stage. Hex digits may be in either case: "%4a" and "%4A" are both 0x4A, the
    // letter J.
    const Case cases[] = {
        {"", true, ""},
        {"a%41b", true, "aAb"},
        {"%4a%4A", true, "JJ"},
        {"a+b", true, "a b"},
        {"%2B", true, "+"},
        {"%20", true, " "},
        {"%80\xC3", true, "\x80\xC3"},
        {"%", false, ""},
        {"ab%4", false, ""},
        {"%G1", false, ""},
        {"%1G", false, ""},
        {"%00", false, ""},
        {"%0A", false, ""},
        {"%7F", false, ""},
        {"%7f", false, ""},
        {"a\x01", false, ""},
        {"\x7F", false, ""},
    };
    for (const Case& c : cases) {
        // Old content must be replaced and not appended to; for the empty text the result has to
        // be empty as well. After a failure the content is not checked.
        std::string out = "stale";
        EXPECT_EQ(PercentDecode(c.text, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.decoded) << c.text;
        }
    }
}

TEST(NarrowStringHelpers, TrimAndLowerCase) {
    EXPECT_EQ(TrimBlanks(" \t\r\nab c\r\n\t "), "ab c");
    EXPECT_EQ(TrimBlanks(" \t "), "");
    // Vertical tab and form feed stay: blanks are space, tab, carriage return and line feed.
    EXPECT_EQ(TrimBlanks("\va\f"), "\va\f");
    // "@" and "[" are the direct neighbours of A to Z in ASCII, so a range that is off by one
    // would show here. The byte 0xC4 must stay as it is.
    EXPECT_EQ(ToLowerAscii("AbZ@[\xC4z"), "abz@[\xC4z");
}

TEST(OriginFromUrl, TableOfAddresses) {
    struct Case {
        std::string address;
        // True treats the address as a HostUrl, whose path must end in ".exe"; false treats it as
        // a ReferrerUrl, which may name a page.
        bool hostUrl;
        const char* status;
    };
    const std::string T = kToken;
    // An address without the "at" key gives no_token, but a second "at" is refused even with the
    // same value, and so is a broken escape in a parameter that has nothing to do with the token.
    // A plus sign decodes to a blank, so a token ending in one fails the rule. Capitals are
    // accepted in the host and in the extension, but not in the scheme or the key.
    const Case cases[] = {
        {"", true, "no_token"},
        {kExe, true, "no_token"},
        {kExe + "?", true, "no_token"},
        {kExe + "?at=" + T, true, "found"},
        {kExe + "?x=1&at=" + T + "&flag", true, "found"},
        {kExe + "?at=" + T + "&", true, "found"},
        {kExe + "?a%74=" + T, true, "found"},
        {kExe + "?AT=" + T, true, "no_token"},
        {kExe + "?at=" + T + "&at=" + T, true, "invalid_source"},
        {kExe + "?at=" + T.substr(0, 42), true, "invalid_source"},
        {kExe + "?at=" + T + "A", true, "invalid_source"},
        {kExe + "?at", true, "invalid_source"},
        {kExe + "?at=" + T.substr(0, 42) + "+", true, "invalid_source"},
        {kExe + "?x=%0A&at=" + T, true, "invalid_source"},
        {kExe + "?at=" + T + "&x=%0a", true, "invalid_source"},
        {kExe + "?at=" + T + "&x=%", true, "invalid_source"},
        {kExe + "?at=" + T + "&%zz", true, "invalid_source"},
        {"https://DL.Tallisk.TEST/get/x.exe?at=" + T, true, "found"},
        {"https://dl.tallisk.test/GET/SETUP.EXE?at=" + T, true, "found"},
        {"https://dl.tallisk.test/.exe", true, "no_token"},
        {"http://dl.tallisk.test/x.exe?at=" + T, true, "invalid_source"},
        {"HTTPS://dl.tallisk.test/x.exe?at=" + T, true, "invalid_source"},
        {kExe + "?at=" + T + "#top", true, "invalid_source"},
        {"https://dl.tallisk.test/a b.exe", true, "invalid_source"},
        {"https://dl.tallisk.test/a\\b.exe", true, "invalid_source"},
        {"https://dl.tallisk.test/a\tb.exe", true, "invalid_source"},
        {"https://dl.tallisk.test/a\x7F.exe", true, "invalid_source"},
        {"https://dl.tallisk.test", true, "invalid_source"},
        {"https://dl.tallisk.test?at=" + T, true, "invalid_source"},
        {"https://dl.tallisk.test:443/x.exe", true, "invalid_source"},
        {"https://user@dl.tallisk.test/x.exe", true, "invalid_source"},
        {"https://dl.tallisk.test./x.exe", true, "invalid_source"},
        {"https://tallisk.test/x.exe", true, "invalid_source"},
        {"https://elsewhere.test/x.exe?at=" + T, true, "invalid_source"},
        {"https://dl.tallisk.test/download?at=" + T, true, "invalid_source"},
        {"https://dl.tallisk.test/download?at=" + T, false, "found"},
        {"https://dl.tallisk.test/page?file=x.exe", true, "invalid_source"},
        {"https://dl.tallisk.test/x.exe/?at=" + T, true, "invalid_source"},
        {"https://other.test/?at=" + T, false, "found"},
    };
    for (const Case& c : cases) {
        const OriginResult r = ParseOriginFromUrl(c.address, kHosts, c.hostUrl);
        EXPECT_EQ(r.status, c.status) << c.address << (c.hostUrl ? " as HostUrl" : " as ReferrerUrl");
        if (r.status == "found") {
            EXPECT_EQ(r.token, kToken);
            EXPECT_EQ(r.transport, "");
        } else {
            EXPECT_EQ(r, OriginWithStatus(c.status));
        }
    }
}

TEST(OriginFromUrl, DecodesTheTokenBeforeTheRule) {
    std::string encoded = kToken;
    // The escape makes the text 45 characters long, and decoding brings it back to 43. Checking
    // the rule before decoding would refuse it for its length and the percent sign.
    encoded.replace(kToken.find('-'), 1, "%2D");
    EXPECT_EQ(ParseOriginFromUrl(kExe + "?at=" + encoded, kHosts, true), OriginFoundToken(kToken, ""));
}

TEST(OriginFromUrl, HostRulesAndLengthLimit) {
    // An entry holding an at sign is refused all the same; an empty entry matches only an empty host.
    EXPECT_EQ(ParseOriginFromUrl("https://a@b.test/x.exe", {"a@b.test"}, true).status, "invalid_source");
    // The status no_token shows that the host was accepted; a refused host would give
    // invalid_source.
    EXPECT_EQ(ParseOriginFromUrl("https:///x.exe", {""}, true).status, "no_token");
    EXPECT_EQ(ParseOriginFromUrl(kExe, {}, true).status, "invalid_source");
    // The host of the address is lowered before the comparison but the list entry is not, so an
    // entry with capitals does not match.
    EXPECT_EQ(ParseOriginFromUrl(kExe, {"DL.tallisk.test"}, true).status, "invalid_source");

    const std::string base = kExe + "?at=" + kToken + "&pad=";
    // Pads an address with a valid token to exactly 4096 characters, so that length alone decides:
    // 4096 is found, 4097 is refused.
    const std::string at4096 = base + std::string(4096 - base.size(), 'p');
    EXPECT_EQ(ParseOriginFromUrl(at4096, kHosts, true).status, "found");
    EXPECT_EQ(ParseOriginFromUrl(at4096 + "p", kHosts, true).status, "invalid_source");
}

TEST(ZoneIdentifier, TableOfStreams) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* status;
        std::string token;
    };
    const std::string T = kToken;
    const std::string host = "HostUrl=" + kExe + "?at=" + T + "\r\n";
    const std::string ref = "ReferrerUrl=https://dl.tallisk.test/page?at=";
    // HostUrl weighs more than ReferrerUrl: a malformed HostUrl refuses the stream even when the
    // referrer holds a good token, while a malformed referrer is ignored. Two different tokens are
    // a conflict. A repeated section or key is also a conflict, even with equal values, but keys
    // outside the [ZoneTransfer] section do not count. Section and key names must match in case.
    const Case cases[] = {
        {"well formed", Bytes(Zone(host)), "found", T},
        {"LF only, no final line end", Bytes("[ZoneTransfer]\nHostUrl=" + kExe + "?at=" + T), "found", T},
        {"UTF-8 mark", Bytes("\xEF\xBB\xBF" + Zone(host)), "found", T},
        {"UTF-16LE", Utf16(Zone(host), true), "found", T},
        {"UTF-16BE", Utf16(Zone(host), false), "found", T},
        {"blanks around key and value", Bytes("  [ZoneTransfer]  \r\n\t HostUrl \t=  " + kExe + "?at=" + T + " \r\n"),
         "found", T},
        {"no query", Bytes(Zone("HostUrl=" + kExe + "\r\n")), "no_token", ""},
        {"no keys", Bytes(Zone("")), "no_token", ""},
        {"referrer adds the token", Bytes(Zone("HostUrl=" + kExe + "\r\n" + ref + T + "\r\n")), "found", T},
        {"referrer without HostUrl", Bytes(Zone(ref + T + "\r\n")), "found", T},
        {"referrer agrees", Bytes(Zone(host + ref + T + "\r\n")), "found", T},
        {"referrer differs", Bytes(Zone(host + ref + kOtherToken + "\r\n")), "conflict", ""},
        {"malformed referrer", Bytes(Zone(host + "ReferrerUrl=http://x/\r\n")), "found", T},
        {"malformed referrer, no token", Bytes(Zone("HostUrl=" + kExe + "\r\nReferrerUrl=http://x/\r\n")), "no_token",
         ""},
        {"malformed HostUrl", Bytes(Zone("HostUrl=http://dl.tallisk.test/x.exe\r\n" + ref + T + "\r\n")),
         "invalid_source", ""},
        {"HostUrl names a page", Bytes(Zone("HostUrl=https://dl.tallisk.test/get?at=" + T + "\r\n")), "invalid_source",
         ""},
        {"two sections", Bytes(Zone(host) + "[ZoneTransfer]\r\n"), "conflict", ""},
        {"HostUrl twice, same value", Bytes(Zone(host + host)), "conflict", ""},
        {"HostUrl empty then set", Bytes(Zone("HostUrl=\r\n" + host)), "conflict", ""},
        {"ReferrerUrl twice", Bytes(Zone(ref + T + "\r\n" + ref + T + "\r\n")), "conflict", ""},
        {"keys in another section", Bytes(Zone(host) + "[Other]\r\nHostUrl=x\r\nHostUrl=y\r\n"), "found", T},
        {"keys before the section", Bytes("HostUrl=x\r\nHostUrl=y\r\n" + Zone(host)), "found", T},
        {"section left and entered again", Bytes(Zone("") + "[Other]\r\n[ZoneTransfer]\r\n"), "conflict", ""},
        {"key in another case", Bytes(Zone("hosturl=" + kExe + "?at=" + T + "\r\n")), "no_token", ""},
        {"section in another case", Bytes("[zonetransfer]\r\n" + host), "invalid_source", ""},
        {"section with a tail", Bytes("[ZoneTransfer]x\r\n" + host), "invalid_source", ""},
        {"no section", Bytes("[Other]\r\n" + host), "invalid_source", ""},
        {"empty", {}, "invalid_source", ""},
        {"only the UTF-16 mark", {0xFF, 0xFE}, "invalid_source", ""},
        {"only the UTF-8 mark", {0xEF, 0xBB, 0xBF}, "invalid_source", ""},
    };
    for (const Case& c : cases) {
        const OriginResult r = ParseZoneIdentifier(c.bytes, kHosts);
        EXPECT_EQ(r.status, c.status) << c.what;
        // Checked for each status, so a refused or conflicting stream must not hand out a token.
        EXPECT_EQ(r.token, c.token) << c.what;
        EXPECT_EQ(r.transport, "") << c.what;
    }
}

TEST(ZoneIdentifier, RefusesBytesOutsideAsciiAnywhere) {
    const std::string good = Zone("HostUrl=" + kExe + "?at=" + kToken + "\r\n");
    std::vector<uint8_t> odd = Utf16(good, true);
    // One extra byte leaves half a unit at the end. The text before it is complete and valid, so
    // the odd length is the sole reason for the refusal.
    odd.push_back(0x41);
    EXPECT_EQ(ParseZoneIdentifier(odd, kHosts).status, "invalid_source") << "odd UTF-16";

    // A skipped key still counts: UTF-16 units above 127 or of 0, 8-bit bytes of 128 or more or 0.
    std::vector<uint8_t> wide = Utf16(good + "Note=x\r\n", true);
    // The low byte of 0x0141 is 0x41, the letter A, so a decoder that drops the high byte would
    // wrongly accept it. 0xFEFF is the byte order mark, which is legal at the start but not inside
    // the text.
    for (const uint16_t unit : {0x00E9, 0x0000, 0x0141, 0xFEFF}) {
        // The text ends in "x", carriage return and line feed, three units or 6 bytes, so these
        // two positions are the low and high byte of the "x".
        wide[wide.size() - 6] = static_cast<uint8_t>(unit & 0xFF);
        wide[wide.size() - 5] = static_cast<uint8_t>(unit >> 8);
        EXPECT_EQ(ParseZoneIdentifier(wide, kHosts).status, "invalid_source") << unit;
    }
    for (const char byte : {'\xE9', '\x80', '\0'}) {
        std::vector<uint8_t> narrow = Bytes(good + "Note=x\r\n");
        // In 8-bit text the same "x" stands 3 bytes before the end.
        narrow[narrow.size() - 3] = static_cast<uint8_t>(byte);
        EXPECT_EQ(ParseZoneIdentifier(narrow, kHosts).status, "invalid_source") << int(byte);
    }
}

TEST(ZoneIdentifier, SizeLimitAt16KiB) {
    // The padding goes into a key the parser skips, on a line of its own, so it changes the size
    // and nothing else. 16384 bytes are accepted and 16385 are refused, although both streams hold
    // a valid token.
    const std::string body = Zone("HostUrl=" + kExe + "?at=" + kToken + "\r\n") + "Pad=";
    const std::string at16k = body + std::string(16384 - body.size(), 'p');
    EXPECT_EQ(ParseZoneIdentifier(Bytes(at16k), kHosts).status, "found");
    EXPECT_EQ(ParseZoneIdentifier(Bytes(at16k + "p"), kHosts).status, "invalid_source");
}

}  // namespace
}  // namespace setupwright
