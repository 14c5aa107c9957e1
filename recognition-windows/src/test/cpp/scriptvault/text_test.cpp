/*
 * Runs a table of UTF-8 inputs through the conversion to modified UTF-8, in which a four-byte
 * sequence becomes a surrogate pair of three bytes per half. One parameterised test feeds a row to
 * both toModifiedUtf8 and isModifiedUtf8AsIs, so the converter and its check are held to the same
 * expected text. Malformed input is expected back unchanged.
 */
#include "scriptvault/text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace scriptvault {
namespace {

struct TextCase {
    const char* what;
    std::string in;
    std::string out;
};

// Printed by name: the default printer would dump the strings' object bytes, unused buffer space included.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.what; }

class ModifiedUtf8 : public ::testing::TestWithParam<TextCase> {};

TEST_P(ModifiedUtf8, ConvertsOnlyFourByteSequencesAndStopsAtZero) {
    const TextCase& c = GetParam();
    EXPECT_EQ(c.out, toModifiedUtf8(c.in.data(), c.in.size())) << c.what;
    // The check must say yes exactly when conversion equals the input up to its first zero.
    // Without a zero, find gives npos and substr takes the whole string; for the row cut at the
    // zero, "ab" equals "ab", so yes is expected.
    EXPECT_EQ(c.in.substr(0, c.in.find('\0')) == c.out, isModifiedUtf8AsIs(c.in.data(), c.in.size())) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ModifiedUtf8,
    ::testing::Values(TextCase{"ascii", "plain text", "plain text"},
                      TextCase{"two and three bytes", "\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC"},
                      TextCase{"emoji U+1F600", "a\xF0\x9F\x98\x80z", "a\xED\xA0\xBD\xED\xB8\x80z"},
                      TextCase{"first plane U+10000", "\xF0\x90\x80\x80", "\xED\xA0\x80\xED\xB0\x80"},
                      TextCase{"last code point U+10FFFF", "\xF4\x8F\xBF\xBF", "\xED\xAF\xBF\xED\xBF\xBF"},
                      TextCase{"cut at the zero byte", std::string("ab\0\xF0\x9F\x98\x80", 7), "ab"},
                      TextCase{"truncated sequence kept", "x\xF0\x9F\x98", "x\xF0\x9F\x98"},
                      TextCase{"overlong four bytes kept", "\xF0\x8F\xBF\xBF", "\xF0\x8F\xBF\xBF"},
                      TextCase{"beyond U+10FFFF kept", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},
                      TextCase{"two emoji in a row", "\xF0\x9F\x98\x80\xF0\x9F\x98\x81",
                               "\xED\xA0\xBD\xED\xB8\x80\xED\xA0\xBD\xED\xB8\x81"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace scriptvault
