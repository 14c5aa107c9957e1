/*
 * Tests the quoting of command line arguments in two ways: against a table of expected texts, and
 * on Windows by letting the system's own splitter take the quoted text apart again. Both tests run
 * over the same table, so a new row is covered by both.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include "wide.h"
#endif

namespace setup {
namespace {

struct QuoteCase {
    const char16_t* value;
    const char16_t* quoted;
};

// Backslashes are doubled just where a quote follows them. "C:\" therefore ends in two, since a
// single one would escape the closing quote, while those inside a server path stay as they are.
const QuoteCase kQuoteCases[] = {
    {u"C:\\Program Files\\BrinmoorWindows", u"\"C:\\Program Files\\BrinmoorWindows\""},
    {u"C:\\", u"\"C:\\\\\""},
    {u"", u"\"\""},
    {u"plain", u"\"plain\""},
    {u"say \"hi\"", u"\"say \\\"hi\\\"\""},
    {u"a\\\\\"b", u"\"a\\\\\\\\\\\"b\""},  // two backslashes before a quote: doubled, plus one for the quote
    {u"ends\\\\", u"\"ends\\\\\\\\\""},
    {u"\\\\server\\share", u"\"\\\\server\\share\""},
    {u"中文 目录", u"\"中文 目录\""},
};

TEST(QuoteCommandLineArg, Cases) {
    for (const QuoteCase& c : kQuoteCases)
        EXPECT_EQ(QuoteCommandLineArg(c.value), c.quoted) << std::u16string(c.value).size();
}

#ifdef _WIN32
// The system's splitter gives back exactly what was quoted.
TEST(QuoteCommandLineArg, CommandLineToArgvWReversesIt) {
    std::u16string line = u"program.exe";
    for (const QuoteCase& c : kQuoteCases) line += u" " + QuoteCommandLineArg(c.value);
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(Wide(line), &count);
    ASSERT_NE(args, nullptr);
    // One more than the cases, because the program name is argument 0; case i comes back as
    // argument i + 1.
    ASSERT_EQ(count, static_cast<int>(std::size(kQuoteCases)) + 1);
    for (size_t i = 0; i < std::size(kQuoteCases); ++i) EXPECT_EQ(FromWide(args[i + 1]), kQuoteCases[i].value) << i;
    LocalFree(args);
}
#endif

}  // namespace
}  // namespace setup
