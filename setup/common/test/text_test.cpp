#include "text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace setup {
namespace {

TEST(Text, CaseFoldingCoversAToZOnly) {
    EXPECT_TRUE(EqualsIgnoreCase(u"C:\\Program Files", u"c:\\PROGRAM FILES"));
    EXPECT_FALSE(EqualsIgnoreCase(u"Ä", u"ä"));  // as _wcsicmp in the C locale
    EXPECT_FALSE(EqualsIgnoreCase(u"ab", u"abc"));
    EXPECT_TRUE(StartsWithIgnoreCase(u"C:\\Users\\U\\AppData", u"c:\\users"));
    // The prefix is longer than the text, so the length check has to answer before anything is cut
    // out.
    EXPECT_FALSE(StartsWithIgnoreCase(u"C:", u"C:\\"));
    EXPECT_TRUE(EndsWithIgnoreCase(u"Tallisk-0.1.94.MSI", u".msi"));
}

// Drive letters are A-Z and a-z, both ends of both ranges included and the characters just outside them not.
TEST(Text, DriveForm) {
    struct Case {
        const char16_t* path;
        bool drive;
    } cases[] = {
        {u"C:\\", true},           {u"d:/Apps", true},
        {u"Z:\\proc", true},       {u"C:", false},
        {u"C:x", false},           {u"\\\\server\\share", false},
        {u"relative\\dir", false}, {u"", false},
        {u"Ｄ:\\Apps", false},  // full-width D: a letter to the Windows runtime, no drive
        {u"中:\\x", false},        {u"1:\\x", false},
        {u"::\\x", false},         {u"A:\\", true},
        {u"Z:\\", true},           {u"a:\\", true},
        {u"z:\\", true},           {u"@:\\", false},
        {u"[:\\", false},          {u"`:\\", false},
        {u"{:\\", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsDriveForm(c.path), c.drive) << std::u16string(c.path).size();
}

TEST(Text, Decimals) {
    EXPECT_EQ(Decimal(0), u"0");
    // Above 2147483647, so it would come out negative if it passed through a signed 32-bit
    // integer.
    EXPECT_EQ(Decimal(2148204800u), u"2148204800");
    // The longest result possible: 20 digits, which fills the digit buffer of Decimal exactly.
    EXPECT_EQ(Decimal(std::numeric_limits<uint64_t>::max()), u"18446744073709551615");
    EXPECT_EQ(SignedDecimal(-1603), u"-1603");
    // The one value whose positive counterpart does not fit an int64_t.
    EXPECT_EQ(SignedDecimal(std::numeric_limits<int64_t>::min()), u"-9223372036854775808");
    EXPECT_EQ(WidenAscii("event=x"), u"event=x");
}

}  // namespace
}  // namespace setup
