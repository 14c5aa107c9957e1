/*
 * Pins the values other code relies on in the install context: the window message numbers, the
 * fresh state of the progress fields, the sorting of result codes and the scope words. The tests
 * need no installer and no files.
 */
#include "install_context.h"

#include <gtest/gtest.h>

namespace setup {
namespace {

#ifdef _WIN32
static_assert(kProgressMessage == WM_APP + 1);
static_assert(kResultMessage == WM_APP + 2);
#endif
// The decimal form of 0x800B0100, which is TRUST_E_NOSIGNATURE.
static_assert(result::kNotSigned == 2148204800u);

TEST(InstallContext, EveryRunStartsFromFreshProgress) {
    InstallContext context;
    context.progressTotal = 700;
    context.progressCurrent = 650;
    context.progressBackward = 1;
    context.displayedProgress = 93;
    context.resultCode = 1603;
    ResetRunProgress(context);
    // The fresh total is 1 and not 0, so current divided by total gives 0 instead of dividing by
    // zero.
    EXPECT_EQ(context.progressTotal, 1);
    EXPECT_EQ(context.progressCurrent, 0);
    EXPECT_EQ(context.progressBackward, 0);
    EXPECT_EQ(context.displayedProgress, 0);
    EXPECT_EQ(context.resultCode, 0);
}

TEST(InstallContext, ResultClasses) {
    for (uint32_t code : {0u, 1641u, 3010u}) EXPECT_TRUE(IsSuccessResult(code)) << code;
    // The cancel codes 1223 and 1602 stand here too: a cancelled run is no success.
    for (uint32_t code : {1223u, 1602u, 1603u, 1638u, 87u, result::kNotSigned})
        EXPECT_FALSE(IsSuccessResult(code)) << code;
    EXPECT_TRUE(IsCancelResult(1223));
    EXPECT_TRUE(IsCancelResult(1602));
    EXPECT_FALSE(IsCancelResult(1603));
    EXPECT_EQ(std::u16string(ScopeWord(InstallScope::AllUsers)), u"all_users");
    EXPECT_EQ(std::u16string(ScopeWord(InstallScope::CurrentUser)), u"current_user");
}

}  // namespace
}  // namespace setup
