// The development package installed and removed by the machine's Windows Installer (Wine's msi.dll): the
// package held while it installs, progress through the handler, the postcondition, and the removal.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "event_log.h"
#include "install_postcondition.h"
#include "installed_products.h"
#include "msi_install.h"
#include "payload.h"
#include "posted_messages.h"
#include "product.h"
#include "wide.h"
#include "wine_msi.h"

namespace setup {
namespace {

using test::TakePostedProgress;

// Walks a list taken before the first removal, so removing products does not disturb the loop.
// Results are ignored here; the caller checks that the list is empty afterwards.
void RemoveAll(const MsiApi& msi) {
    for (const InstalledProduct& product : EnumerateInstalledProducts(msi)) {
        msi.ConfigureProductEx(Wide(product.productCode), 0, INSTALLSTATE_ABSENT, L"REBOOT=ReallySuppress");
    }
}

// The steps build on each other: clean machine, extract, hold and verify, install, check, remove.
// An ASSERT ends the test at once, so a failure midway can leave the product installed, which is
// why the test begins with RemoveAll.
TEST(InstallUnderWine, DevelopmentPackageInstallsHeldAndIsRemoved) {
    const MsiApi& msi = test::WineFilteredMsiApi();
    ASSERT_TRUE(SystemMsiApiLoaded());
    RemoveAll(msi);  // what an earlier, interrupted run may have left
    ASSERT_TRUE(EnumerateInstalledProducts(msi).empty());

    InstallContext context;
    context.installDir = u"C:\\Apps\\BrinmoorWindows";
    // The empty name selects the default package name. Both paths go into the context, where
    // RemoveExtractedPayload finds them at the end.
    ASSERT_TRUE(ExtractPayload(u"", context.tempDir, context.payloadPath, nullptr));
    uint32_t status = 1;
    {
        // The hold must outlive RunPerUserInstall and end before RemoveExtractedPayload: it denies
        // delete sharing, so the package could not be deleted while held. The block sets that
        // lifetime.
        auto hold = HoldAndVerifyPayload(context.payloadPath, &status);
        ASSERT_TRUE(hold.has_value()) << status;

        const std::u16string log = MsiInstallLogPath();
        ASSERT_FALSE(log.empty());
        ASSERT_TRUE(EnsureLogFolder());
        // With an old log gone, the existence test after the run proves that this run wrote one.
        DeleteFileW(Wide(log));
        EXPECT_EQ(msi.EnableLog(INSTALLLOGMODE_VERBOSE, Wide(log), INSTALLLOGATTRIBUTES_FLUSHEACHLINE), 0u);
        // Empties the queue, so the values taken after the run belong to this installation.
        TakePostedProgress();
        // Per user asked; Wine's installer ignores MSIINSTALLPERUSER and installs per machine.
        EXPECT_EQ(RunPerUserInstall(msi, context, context.payloadPath), 0u);
        const std::vector<int32_t> progress = TakePostedProgress();
        ASSERT_FALSE(progress.empty());
        for (int32_t value : progress) {
            EXPECT_GE(value, 12);
            EXPECT_LE(value, 95);
        }
        EXPECT_NE(GetFileAttributesW(Wide(log)), INVALID_FILE_ATTRIBUTES);
        // A null file name turns logging off again for this process.
        msi.EnableLog(0, nullptr, 0);
    }

    const auto installed = EnumerateInstalledProducts(msi);
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed[0].context, MSIINSTALLCONTEXT_MACHINE);
    EXPECT_EQ(installed[0].versionString, u"0.1.94");
    EXPECT_EQ(installed[0].installLocation, u"C:\\Apps\\BrinmoorWindows");
    // No count can be -1, so the values checked below must have been written by the call.
    int32_t current = -1, legacy = -1, branded = -1;
    // Asked for AllUsers because the product was registered per machine. The lower-case letters
    // and the trailing backslash must not matter for the folder comparison.
    EXPECT_TRUE(CheckInstallPostcondition(msi, InstallScope::AllUsers, u"c:\\apps\\BrinmoorWindows\\", current, legacy,
                                          branded));
    EXPECT_EQ(current, 1);
    EXPECT_EQ(legacy, 0);
    EXPECT_EQ(branded, 1);
    EXPECT_TRUE(BrandedKeyBelongsTo(HKEY_LOCAL_MACHINE, installed[0]));
    // Same folder and product, but the scope does not fit the per-machine registration.
    EXPECT_FALSE(CheckInstallPostcondition(msi, InstallScope::CurrentUser, u"C:\\Apps\\BrinmoorWindows", current,
                                           legacy, branded));

    EXPECT_EQ(msi.ConfigureProductEx(Wide(installed[0].productCode), 0, INSTALLSTATE_ABSENT, L"REBOOT=ReallySuppress"),
              0u);
    EXPECT_TRUE(EnumerateInstalledProducts(msi).empty());
    EXPECT_FALSE(BrandedKeyExists(HKEY_LOCAL_MACHINE));
    EXPECT_FALSE(
        CheckInstallPostcondition(msi, InstallScope::AllUsers, u"C:\\Apps\\BrinmoorWindows", current, legacy, branded));
    EXPECT_EQ(current, 0);
    EXPECT_EQ(branded, 0);
    RemoveExtractedPayload(context);
    RemoveDirectoryW(L"C:\\Apps\\BrinmoorWindows");  // Wine's removal leaves a folder it did not make by default
}

}  // namespace
}  // namespace setup
