/*
 * Runs a per-user package installation against a fake Windows Installer and reads failed actions
 * out of real log files. RunPerUserInstall gets its functions from FakeMsi, which notes the calls
 * as text, feeds scripted progress records to the registered handler and hands back scripted
 * results. The handler's percentages arrive as thread messages, so a test empties that queue
 * before the run and reads it afterwards.
 */
#include "msi_install.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "fake_msi.h"
#include "posted_messages.h"
#include "test_paths.h"
#include "wide.h"

namespace setup {
namespace {

using test::FakeMsi;
using test::TakePostedProgress;

TEST(RunPerUserInstall, RegistersTheHandlerForTheCallOnly) {
    FakeMsi fake;
    fake.progress = {
        {INSTALLMESSAGE_PROGRESS, {0, 1000, 0}},
        {INSTALLMESSAGE_ACTIONSTART, {0, 0, 0}},  // answered, not counted
        {INSTALLMESSAGE_PROGRESS, {2, 500, 0}},
        {INSTALLMESSAGE_PROGRESS, {2, INT_MIN, 0}},  // a missing field reads as MSI_NULL_INTEGER
        {INSTALLMESSAGE_PROGRESS, {1, 0, 0}},
    };
    InstallContext context;
    context.installDir = u"C:\\Users\\u\\AppData\\Local\\BrinmoorWindows";
    context.desktopShortcut = false;
    // The queue belongs to the thread, so messages left by an earlier test would otherwise appear
    // in the list checked below.
    TakePostedProgress();
    EXPECT_EQ(RunPerUserInstall(fake.api(), context, u"C:\\t\\Tallisk-0.1.94.msi"), 0u);
    // The order matters: the handler is in place before the installation and is cleared after it,
    // so nothing keeps a pointer to the local context once the call has returned.
    EXPECT_EQ(fake.calls, (std::vector<std::u16string>{
                              u"MsiSetInternalUI | 2 | window",
                              u"MsiSetExternalUIRecord | handler | 33555747 | context | (null)",
                              u"MsiInstallProductW | C:\\t\\Tallisk-0.1.94.msi | REBOOT=ReallySuppress ALLUSERS=2 "
                              u"MSIINSTALLPERUSER=1 INSTALLDIR=\"C:\\Users\\u\\AppData\\Local\\BrinmoorWindows\" "
                              u"JP_INSTALL_DESKTOP_SHORTCUT=0",
                              u"MsiSetExternalUIRecord | (null) | 0 | (null) | (null)",
                          }));
    EXPECT_EQ(fake.handlerAnswers, (std::vector<int>{IDOK, IDOK, IDOK, IDOK, IDOK}));
    // Five records are answered but four post: 0 of 1000 gives 12, 500 gives 53, the huge negative
    // step falls below zero and gives 12, and the last record posts 12 again.
    EXPECT_EQ(TakePostedProgress(), (std::vector<int32_t>{12, 53, 12, 12}));
    EXPECT_EQ(fake.handler, nullptr);
}

TEST(RunPerUserInstall, RefusesAFolderThatWouldAddProperties) {
    FakeMsi fake;
    InstallContext context;
    context.installDir = u"C:\\x\" TRANSFORMS=\"C:\\t\\evil.mst";
    EXPECT_EQ(RunPerUserInstall(fake.api(), context, u"C:\\t\\p.msi"), 87u);
    // The folder is checked before the UI level or the handler is touched, so a refusal leaves
    // nothing to undo.
    EXPECT_TRUE(fake.calls.empty());
}

TEST(RunPerUserInstall, SameVersionRepairsInTwoPasses) {
    FakeMsi fake;
    fake.installResults = {0, 3010};
    InstallContext context;
    context.installDir = u"D:\\Apps";
    context.sameVersion = true;
    EXPECT_EQ(RunPerUserInstall(fake.api(), context, u"p.msi"), 3010u);
    // UI level, handler, two installations at indexes 2 and 3, then the handler's removal: both
    // passes share one registration.
    ASSERT_EQ(fake.calls.size(), 5u);
    EXPECT_NE(fake.calls[2].find(u"JP_INSTALL_DESKTOP_SHORTCUT=1 ADDLOCAL=ALL REINSTALLMODE=amus"),
              std::u16string::npos);
    EXPECT_NE(fake.calls[3].find(u"JP_INSTALL_DESKTOP_SHORTCUT=1 REINSTALL=ALL REINSTALLMODE=amus"),
              std::u16string::npos);
}

void WriteBytes(const std::u16string& path, const std::string& bytes) {
    std::ofstream out(Wide(path), std::ios::binary | std::ios::trunc);
    out << bytes;
}

TEST(FailedActionFromLog, ReadsTheLastTwoMebibytes) {
    const std::u16string path = test::TestTempPath(u"failed-action", u"log");
    std::string utf16;
    for (char c : std::string("Action ended 10:15:20: InstallFiles. Return value 3.\r\n")) {
        utf16.push_back(c);
        utf16.push_back('\0');
    }
    WriteBytes(path, utf16);
    EXPECT_EQ(FailedActionFromLog(path), u"InstallFiles");
    // An action named only before the last 2 MiB is not seen.
    WriteBytes(path, "x: EarlyAction. Return value 3.\n" + std::string(2 * 1024 * 1024, 'x'));
    EXPECT_EQ(FailedActionFromLog(path), u"");
    WriteBytes(path, "");
    EXPECT_EQ(FailedActionFromLog(path), u"");
    // A log that is gone gives the same empty name as an empty log.
    DeleteFileW(Wide(path));
    EXPECT_EQ(FailedActionFromLog(path), u"");
}

}  // namespace
}  // namespace setup
