/*
 * Pins down the pure text rules behind a window record: the "hwnd:" id in both directions, which
 * titles count as blank, how broken UTF-16 is repaired and how a path is cut to its file name. The
 * id tests drive a table in which the expected outcome selects either a value comparison or an
 * exact exception type and message. No window system is involved, so these rules can be checked on
 * platforms other than Windows.
 */
#include "glassgrab/window_id.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "glassgrab/errors.h"

namespace glassgrab {
namespace {

// Zero still gets one digit, and the full 64-bit range fits in 16 digits. The last check confirms
// that parsing undoes formatting.
TEST(WindowId, FormatIsUpperCaseHexWithoutLeadingZeros) {
    EXPECT_EQ("hwnd:1A0B2C", FormatWindowId(0x1A0B2C));
    EXPECT_EQ("hwnd:0", FormatWindowId(0));
    EXPECT_EQ("hwnd:FFFFFFFFFFFFFFFF", FormatWindowId(UINT64_MAX));
    EXPECT_EQ(0x1A0B2Cu, ParseWindowIdValue(FormatWindowId(0x1A0B2C)));
}

// The three failures are told apart by exception type as well as message: runtime_error,
// invalid_argument and out_of_range, in this order.
enum class Outcome { Value, BadPrefix, NoDigits, OutOfRange };

// The value is compared only for Outcome::Value; the failing rows carry a 0 that is not read.
struct ParseRow {
    const char* id;
    Outcome outcome;
    uint64_t value;
};

// Passes only if parsing throws Error, or a type derived from it, with exactly this message. An
// unrelated exception type escapes the catch and fails the test.
template <class Error>
void expectError(const char* id, const char* message) {
    try {
        ParseWindowIdValue(id);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(message, e.what());
    }
}

// After the case-sensitive "hwnd:" prefix, leading white space, a sign and "0x" are accepted, and
// parsing stops at the first non-digit, so "1A2Bxyz" gives 0x1A2B. A minus negates in unsigned
// arithmetic: "-1" becomes 2^64 - 1. Range is judged by value and not by length: nineteen digits
// ending in 1 give 1, while a 1 followed by sixteen zeros is 2^64 and no longer fits.
TEST(WindowId, ParseFollowsStrtoullBase16) {
    const ParseRow rows[] = {
        {"", Outcome::BadPrefix, 0},
        {"hwnd", Outcome::BadPrefix, 0},
        {"HWND:1A2B", Outcome::BadPrefix, 0},
        {"hwnd1A2B", Outcome::BadPrefix, 0},
        {"hwnd:", Outcome::NoDigits, 0},
        {"hwnd:zz", Outcome::NoDigits, 0},
        {"hwnd:   ", Outcome::NoDigits, 0},
        {"hwnd:-", Outcome::NoDigits, 0},
        {"hwnd:1A2B", Outcome::Value, 0x1A2B},
        {"hwnd:1a2b", Outcome::Value, 0x1A2B},
        {"hwnd:0x1A2B", Outcome::Value, 0x1A2B},
        {"hwnd:0X1A2B", Outcome::Value, 0x1A2B},
        {"hwnd:1A2Bxyz", Outcome::Value, 0x1A2B},
        {"hwnd: \t\n1A2B", Outcome::Value, 0x1A2B},
        {"hwnd:+1A2B", Outcome::Value, 0x1A2B},
        {"hwnd:-1", Outcome::Value, UINT64_MAX},
        {"hwnd:0x", Outcome::Value, 0},  // the "0" is the number when no digit follows "0x"
        {"hwnd:0xg", Outcome::Value, 0},
        {"hwnd:0", Outcome::Value, 0},
        {"hwnd:FFFFFFFFFFFFFFFF", Outcome::Value, UINT64_MAX},
        {"hwnd:0000000000000000001", Outcome::Value, 1},
        {"hwnd:10000000000000000", Outcome::OutOfRange, 0},
        {"hwnd:-10000000000000000", Outcome::OutOfRange, 0},
    };
    for (const ParseRow& row : rows) {
        SCOPED_TRACE(row.id);
        switch (row.outcome) {
            case Outcome::Value:
                EXPECT_EQ(row.value, ParseWindowIdValue(row.id));
                break;
            case Outcome::BadPrefix:
                expectError<std::runtime_error>(row.id, kInvalidWindowId);
                break;
            case Outcome::NoDigits:
                expectError<std::invalid_argument>(row.id, "invalid stoull argument");
                break;
            case Outcome::OutOfRange:
                expectError<std::out_of_range>(row.id, "stoull argument out of range");
                break;
        }
    }
}

// One non-blank unit anywhere is enough to make the title count, and an empty title is blank. The
// failure message prints the first unit as a number, since these characters would be invisible.
TEST(WindowTitle, BlankMeansEveryUnitIsWindowsWhiteSpace) {
    const struct {
        std::u16string title;
        bool blank;
    } rows[] = {
        {u"", true},
        {u" \t", true},
        {u"\r\n\v\f", true},
        {u"\u00A0", true},  // no-break space: blank for the Windows runtime, not for glibc
        {u"\u2003", true},  // em space
        {u"\u3000", true},  // ideographic space
        {u"\u1680\u200A\u2028\u2029\u202F\u205F", true},
        {u"\u0085", false},  // next line: not white space there
        {u"\u200B", false},  // zero-width space
        {u"\uFEFF", false},
        {u"  a  ", false},
        {u"\u3000\u5361", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.blank, IsBlankTitle(row.title)) << int(row.title.empty() ? 0 : row.title[0]);
    }
}

// Each unpaired unit becomes one U+FFFD, so the length in units stays the same. With two highs
// before a low, only the second high pairs up and the first is replaced. Some literals are split
// in two because a hex escape would otherwise swallow a following "a" or "b" as another digit.
TEST(WindowTitle, UnpairedSurrogatesBecomeTheReplacementCharacter) {
    struct Case {
        const char* what;
        std::u16string in;
        std::u16string out;
    } cases[] = {
        {"plain", u"Table 1", u"Table 1"},
        {"pair kept", u"a\U0001F0A1b", u"a\U0001F0A1b"},
        {"two pairs", u"\U0001F600\U0001F601", u"\U0001F600\U0001F601"},
        {"lone high in the middle",
         u"a\xD83D"
         u"b",
         u"a\uFFFDb"},
        {"lone high at the end", u"a\xD83D", u"a\xFFFD"},
        {"lone low",
         u"\xDE00"
         u"a",
         u"\uFFFDa"},
        {"low before high", u"\xDE00\xD83D", u"\xFFFD\xFFFD"},
        {"two highs then a low", u"\xD83D\xD83D\xDE00", u"\xFFFD\U0001F600"},
        {"empty", u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReplaceUnpairedSurrogates(c.in), c.out);
    }
}

// Both slash kinds count, whichever comes last. A path with no separator is returned whole, and
// one ending in a separator gives an empty name.
TEST(WindowTitle, ExecutableNameIsAfterTheLastSeparator) {
    EXPECT_EQ(u"game.exe", ExecutableNameFromPath(u"C:\\Program Files\\Game\\game.exe"));
    EXPECT_EQ(u"game.exe", ExecutableNameFromPath(u"C:/Program Files/Game/game.exe"));
    EXPECT_EQ(u"game.exe", ExecutableNameFromPath(u"C:\\a/b\\game.exe"));
    EXPECT_EQ(u"game.exe", ExecutableNameFromPath(u"game.exe"));
    EXPECT_EQ(u"", ExecutableNameFromPath(u"C:\\dir\\"));
}

}  // namespace
}  // namespace glassgrab
