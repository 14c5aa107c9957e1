// The flow for real under Wine: setupwright.exe's two modes, the elevated instance installing the development
// package, an all-users worker run through it, a per-user run over the recording msi.dll stand-in, the package
// held during the migration, the folder removal and the elevated log on linked and hard-linked fixtures.
// flow_win_test.sh makes the link fixtures from Linux (Wine cannot) and names them in FLOW_FIXTURE.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "elevated_install.h"
#include "elevated_install_win.h"
#include "event_log.h"
#include "fake_msi.h"
#include "flow_win_support.h"
#include "folder_removal.h"
#include "folder_removal_win.h"
#include "folders.h"
#include "install_worker_win.h"
#include "installed_products.h"
#include "log_folder_fixture.h"
#include "product.h"
#include "registry_fixture.h"
#include "test_paths.h"
#include "wide.h"
#include "wine_msi.h"

namespace setupwright {
namespace {

using setup::FromWide;
using setup::Wide;

using test::Env;
using test::Narrow;
using test::ReadAll;
std::u16string Fixture() { return Env("FLOW_FIXTURE"); }
std::u16string SetupwrightExe() { return Env("FLOW_SETUPWRIGHT"); }

bool Exists(const std::u16string& path) { return GetFileAttributesW(Wide(path)) != INVALID_FILE_ATTRIBUTES; }

// The installer window of the process `processId`, or null.
HWND InstallerWindowOf(DWORD processId) {
    HWND window = FindWindowW(L"ZUNTHInstallerWindow", nullptr);
    DWORD owner = 0;
    if (window != nullptr) GetWindowThreadProcessId(window, &owner);
    return owner == processId ? window : nullptr;
}

// Runs `exe` with `parameters` and waits for its exit code. A window instance waits for its user: its window
// is closed as the user would close it, and `windowShown` tells whether one was.
uint32_t RunProgram(const std::u16string& exe, const std::u16string& parameters, bool* windowShown = nullptr) {
    std::wstring line = L"\"" + std::wstring(Wide(exe)) + L"\" " + Wide(parameters);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(Wide(exe), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        ADD_FAILURE() << "cannot start, error " << GetLastError();
        return 0xFFFFFFFF;
    }
    bool shown = false;
    const ULONGLONG deadline = GetTickCount64() + 120000;
    while (WaitForSingleObject(info.hProcess, 100) == WAIT_TIMEOUT && GetTickCount64() < deadline) {
        if (HWND window = InstallerWindowOf(info.dwProcessId)) {
            shown = true;
            PostMessageW(window, WM_CLOSE, 0, 0);
        }
    }
    if (windowShown != nullptr) *windowShown = shown;
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return code;
}

const setup::MsiApi& WineMsi() { return setup::test::WineFilteredMsiApi(); }

const std::u16string& AllUsersDir() {
    static const std::u16string dir = setup::AllUsersDefaultDir(setup::SystemFolderApi());
    return dir;
}

// Removes every installation of the product family and what the development package leaves behind.
void RemoveInstallations() {
    const setup::MsiApi& msi = WineMsi();
    for (const auto& product : setup::EnumerateInstalledProducts(msi)) {
        msi.ConfigureProductEx(Wide(product.productCode), 0, INSTALLSTATE_ABSENT, L"REBOOT=ReallySuppress");
    }
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, Wide(setup::BrandedUninstallKeyPath()));
    DeleteFileW(Wide(AllUsersDir() + u"\\install-origin.json"));
    DeleteFileW(Wide(AllUsersDir() + u"\\README.txt"));
    RemoveDirectoryW(Wide(AllUsersDir()));
}

class Installs : public ::testing::Test {
protected:
    void SetUp() override { RemoveInstallations(); }
    void TearDown() override { RemoveInstallations(); }
};

std::u16string ElevatedLine(const std::u16string& installDir, const std::u16string& logPath,
                            const std::u16string& more = u"") {
    return u"--zunth-elevated-install --install-dir " + setup::QuoteCommandLineArg(installDir) + u" --log-path " +
           setup::QuoteCommandLineArg(logPath) + more;
}

TEST(SetupwrightProgram, ModeSwitchAndArgumentChecks) {
    const std::u16string dir = AllUsersDir();
    // The window instance shows its window and ends with 0 once the window is closed; the elevated instance
    // shows none.
    const struct {
        const char* what;
        std::u16string parameters;
        uint32_t code;
        bool window;
    } cases[] = {
        {"no argument: the window instance", u"", 0, true},
        {"switch in another letter case", u"--ZUNTH-Elevated-Install --install-dir C:\\x", 0, true},
        {"switch second", u"--install-dir --zunth-elevated-install", 0, true},
        {"only the switch", u"--zunth-elevated-install", 87, false},
        {"quote in the install folder",
         u"--zunth-elevated-install --install-dir \"C:\\x\\\" ALLUSERS=1 REINSTALL=ALL \\\"\"", 87, false},
        {"log path of another name", ElevatedLine(dir, u"C:\\users\\BrinmoorWindowsInstaller\\other.log"), 87, false},
        {"log path outside a log folder", ElevatedLine(dir, u"C:\\windows\\msi-install.log"), 87, false},
        {"unknown switch", ElevatedLine(dir, u"", u" --quiet 1"), 87, false},
    };
    for (const auto& c : cases) {
        bool window = false;
        EXPECT_EQ(RunProgram(SetupwrightExe(), c.parameters, &window), c.code) << c.what;
        EXPECT_EQ(window, c.window) << c.what;
    }
}

TEST_F(Installs, ElevatedInstanceInstallsForAllUsers) {
    setup::EnsureLogFolder();
    const std::u16string log = setup::MsiInstallLogPath();
    DeleteFileW(Wide(log));
    EXPECT_EQ(RunProgram(SetupwrightExe(), ElevatedLine(AllUsersDir(), log, u" --origin-existing 1")), 0u);
    const auto products = setup::EnumerateInstalledProducts(WineMsi());
    EXPECT_TRUE(Exists(AllUsersDir() + u"\\README.txt"));
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products[0].context, MSIINSTALLCONTEXT_MACHINE);
    EXPECT_FALSE(ReadAll(log).empty()) << "the installer log";
    const std::string record = ReadAll(AllUsersDir() + u"\\install-origin.json");
    EXPECT_NE(record.find("\"existing_install\":true"), std::string::npos) << record;
}

// The elevated log path refused at use: the folder is a link, or the file has a second name elsewhere.
TEST_F(Installs, ElevatedLogNeverWrittenThroughLinks) {
    const std::u16string fixture = Fixture();
    ASSERT_FALSE(fixture.empty());
    EXPECT_EQ(RunProgram(SetupwrightExe(),
                         ElevatedLine(AllUsersDir(), fixture + u"\\linked\\BrinmoorWindowsInstaller\\msi-install.log")),
              0u);
    EXPECT_FALSE(Exists(fixture + u"\\target\\msi-install.log"));
    RemoveInstallations();
    EXPECT_EQ(RunProgram(SetupwrightExe(),
                         ElevatedLine(AllUsersDir(), fixture + u"\\hard\\BrinmoorWindowsInstaller\\msi-install.log")),
              0u);
    EXPECT_EQ(ReadAll(fixture + u"\\hard\\victim"), "victim\n");
}

// An all-users run of the worker through the real elevated instance (setupwright.exe), with its events.
struct AllUsersLauncher : Win32Launcher {
    uint32_t OwnPath(std::u16string& path) {
        path = SetupwrightExe();
        return 0;
    }
};
struct AllUsersWorker : Win32Worker {
    using Win32Worker::Win32Worker;
    uint32_t RunElevatedInstall(const setup::InstallContext& context, const std::u16string& payloadName,
                                const std::u16string& logPath) {
        AllUsersLauncher launcher;
        return setupwright::RunElevatedInstall(launcher, context, payloadName, logPath, CurrentOrigin);
    }
};

// The event texts of the run with this startup id.
std::vector<std::string> EventsOf(const std::string& log, const std::string& startupId) {
    std::vector<std::string> events;
    for (const std::string& text : test::EventTexts(log)) {
        if (text.find(startupId) != std::string::npos) events.push_back(text);
    }
    return events;
}

TEST_F(Installs, AllUsersWorkerRunThroughTheElevatedInstance) {
    setup::InstallContext context;
    context.installScope = setup::InstallScope::AllUsers;
    context.installDir = AllUsersDir();
    context.startupId = setup::NewStartupId();
    AllUsersWorker worker(WineMsi());
    RunInstallWorker(worker, context);
    EXPECT_EQ(test::TakePostedResult(), 0u);
    const std::string id = Narrow(context.startupId);
    const std::string dir = Narrow(AllUsersDir());
    EXPECT_EQ(EventsOf(ReadAll(setup::EventLogPath()), id),
              (std::vector<std::string>{
                  "event=install_started version=0.1.94 startup_id=" + id +
                      " reinstall=0 install_scope=all_users disable_user_installs=0 elevation_requested=1 "
                      "migration_remove_count=0 payload_name=\"Tallisk-0.1.94.msi\" install_dir=\"" +
                      dir + "\"",
                  "event=install_completed install_scope=all_users startup_id=" + id +
                      " elevation_requested=1 elevation_cancelled=0 msi_result=0 failed_msi_log_retained=0"}));
    setup::RemoveExtractedPayload(context);
}

// A per-user installation as the stand-in lists it.
setup::test::FakeInstallation PerUserInstallation(const std::u16string& code, const std::u16string& folder,
                                                  const std::u16string& version) {
    setup::test::FakeInstallation installed;
    installed.productCode = code;
    installed.userSid = u"S-1-5-21-1-2-3-1000";
    installed.context = MSIINSTALLCONTEXT_USERUNMANAGED;
    installed.properties = {{u"VersionString", version}, {u"InstallLocation", folder}, {u"PackageName", u""}};
    return installed;
}

// A per-user run over the recording stand-in: Wine installs per machine whatever the properties say. An
// installation under a legacy upgrade code that is still there afterwards fails the run.
TEST(InstallWorkerWin, PerUserRunOverTheStandIn) {
    const std::u16string dir = setup::PerUserDefaultDir(setup::SystemFolderApi());
    SHCreateDirectoryExW(nullptr, Wide(dir), nullptr);
    const std::u16string code = u"{C0000000-0000-4000-8000-00000000000C}";
    const std::u16string legacyUpgrade = u"{E0000000-0000-4000-8000-00000000000E}";
    const std::u16string_view legacyCodes[] = {legacyUpgrade};
    for (const bool legacyLeft : {false, true}) {
        SCOPED_TRACE(legacyLeft ? "legacy installation left" : "only the new installation");
        DeleteFileW(Wide(dir + u"\\install-origin.json"));
        setup::test::FakeMsi fake;
        fake.related[std::u16string(setup::product::kUpgradeCode)] = {code};
        fake.installations = {PerUserInstallation(code, dir + u"\\", u"0.1.94")};
        if (legacyLeft) {
            fake.related[legacyUpgrade] = {u"{F0000000-0000-4000-8000-00000000000F}"};
            fake.installations.push_back(
                PerUserInstallation(u"{F0000000-0000-4000-8000-00000000000F}", u"C:\\Old\\Brinmoor", u"0.0.9"));
        }
        setup::test::BrandedKeyFixture key(HKEY_CURRENT_USER, u"\"x\" --product-code " + code, dir);

        setup::InstallContext context;
        context.installDir = dir;
        context.startupId = setup::NewStartupId();
        Win32Worker worker(fake.api());
        worker.codes.legacy = legacyCodes;
        RunInstallWorker(worker, context);
        const uint32_t result = legacyLeft ? 1603 : 0;
        EXPECT_EQ(test::TakePostedResult(), result);
        ASSERT_FALSE(fake.calls.empty());
        EXPECT_EQ(Exists(dir + u"\\install-origin.json"), !legacyLeft);
        EXPECT_EQ(context.messageText,
                  legacyLeft ? u"安装完成后检测到版本注册未收敛，请联系客服并提供安装日志。" : u"");
        const std::vector<std::string> events = EventsOf(ReadAll(setup::EventLogPath()), Narrow(context.startupId));
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events.back().rfind("event=install_completed install_scope=current_user startup_id=" +
                                          Narrow(context.startupId) +
                                          " elevation_requested=0 elevation_cancelled=0 msi_result=" +
                                          std::to_string(result) + " failed_msi_log_retained=",
                                      0),
                  0u)
            << events.back();
        setup::RemoveExtractedPayload(context);
    }
    DeleteFileW(Wide(dir + u"\\install-origin.json"));
}

// A file where the log folder belongs: the worker starts no Windows Installer log and the installation goes on.
TEST(InstallWorkerWin, FileInPlaceOfTheLogFolderMeansNoInstallerLog) {
    const std::u16string dir = setup::PerUserDefaultDir(setup::SystemFolderApi());
    SHCreateDirectoryExW(nullptr, Wide(dir), nullptr);
    DeleteFileW(Wide(dir + u"\\install-origin.json"));
    const std::u16string code = u"{C0000000-0000-4000-8000-00000000000C}";
    setup::test::FakeMsi fake;
    fake.related[std::u16string(setup::product::kUpgradeCode)] = {code};
    fake.installations = {PerUserInstallation(code, dir + u"\\", u"0.1.94")};
    setup::test::BrandedKeyFixture key(HKEY_CURRENT_USER, u"\"x\" --product-code " + code, dir);
    setup::InstallContext context;
    context.installDir = dir;
    context.startupId = setup::NewStartupId();
    {
        setup::test::LogFolderIsAFile blocked;
        ASSERT_TRUE(blocked.ready());
        Win32Worker worker(fake.api());
        RunInstallWorker(worker, context);
    }
    EXPECT_EQ(test::TakePostedResult(), 0u);
    bool logged = false, installed = false;
    for (const std::u16string& call : fake.calls) {
        logged |= call.rfind(u"MsiEnableLogW", 0) == 0;
        installed |= call.rfind(u"MsiInstallProductW", 0) == 0;
    }
    EXPECT_FALSE(logged);
    EXPECT_TRUE(installed);
    EXPECT_TRUE(Exists(dir + u"\\install-origin.json"));
    EXPECT_EQ(context.messageText, u"");
    setup::RemoveExtractedPayload(context);
    DeleteFileW(Wide(dir + u"\\install-origin.json"));
}

// During the migration and the installation the verified package refuses writes, renames and deletes.
struct HoldProbe : Win32Elevated {
    using Win32Elevated::Win32Elevated;
    std::vector<std::u16string> args;
    std::u16string packagePath;
    std::vector<DWORD> errors;
    bool listed = true;

    bool CommandLineArguments(std::vector<std::u16string>& out) {
        out = args;
        return true;
    }
    bool ExtractPayload(const std::u16string& name, std::u16string& tempDir, std::u16string& path) {
        const bool ok = Win32Elevated::ExtractPayload(name, tempDir, path);
        packagePath = path;
        return ok;
    }
    void Probe() {
        HANDLE write =
            CreateFileW(Wide(packagePath), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
        errors.push_back(write == INVALID_HANDLE_VALUE ? GetLastError() : 0);
        if (write != INVALID_HANDLE_VALUE) CloseHandle(write);
        errors.push_back(MoveFileW(Wide(packagePath), Wide(packagePath + u".moved")) ? 0 : GetLastError());
        errors.push_back(DeleteFileW(Wide(packagePath)) ? 0 : GetLastError());
    }
    std::vector<setup::InstalledProduct> EnumerateInstalledProducts() {
        if (!listed) return {};
        setup::InstalledProduct p;
        p.productCode = u"{C0000000-0000-4000-8000-00000000000C}";
        p.context = MSIINSTALLCONTEXT_USERUNMANAGED;
        return {p};
    }
    bool IsEligibleForMigration(const setup::InstalledProduct&) { return true; }
    uint32_t ConfigureProductEx(const std::u16string&, int, int, const std::u16string&) {
        Probe();
        listed = false;
        return 0;
    }
    bool RemoveFolderTree(const std::u16string&) { return true; }
    uint32_t InstallPackageWithRetry(const std::u16string&, const std::u16string&, bool) {
        Probe();
        return 1603;  // nothing installed, no origin record
    }
};

TEST(ElevatedInstanceWin, PackageIsHeldDuringTheMigration) {
    setup::test::FakeMsi fake;
    HoldProbe probe(fake.api());
    probe.args = {u"setup.exe",  u"--zunth-elevated-install", u"--install-dir",
                  AllUsersDir(), u"--remove-product",         u"{C0000000-0000-4000-8000-00000000000C}"};
    EXPECT_EQ(ElevatedInstallMain(probe), 1603u);
    EXPECT_EQ(probe.errors, (std::vector<DWORD>{32, 32, 32, 32, 32, 32}));
    EXPECT_FALSE(Exists(probe.packagePath)) << "removed at the end";
}

// The migration over the recording stand-in of msi.dll (Wine has no per-user installations), with the real
// registry, folders and event log; only the eligibility accepts the test's folders.
struct MigrationOnFixture : Win32Elevated {
    using Win32Elevated::Win32Elevated;
    bool IsEligibleForMigration(const setup::InstalledProduct& product) {
        return product.context == MSIINSTALLCONTEXT_USERUNMANAGED;
    }
};

class MigrationWin : public ::testing::Test {
protected:
    void Install(const std::u16string& folder) {
        fake_.related[std::u16string(setup::product::kUpgradeCode)] = {kCode};
        fake_.installations = {PerUserInstallation(kCode, folder, u"0.1.93")};
    }
    std::vector<std::string> Events() {
        std::vector<std::string> events;
        for (const std::string& text : test::EventTexts(ReadAll(setup::EventLogPath()).substr(logStart_))) {
            if (text.find(Narrow(kCode)) != std::string::npos) events.push_back(text);
        }
        return events;
    }
    const std::u16string kCode = u"{D0000000-0000-4000-8000-00000000000D}";
    setup::test::FakeMsi fake_;
    size_t logStart_ = ReadAll(setup::EventLogPath()).size();
};

TEST_F(MigrationWin, RemovesProductKeyAndFolder) {
    const std::u16string folder = setup::test::TestTempPath(u"flow", u"migrate");
    CreateDirectoryW(Wide(folder), nullptr);
    CreateDirectoryW(Wide(folder + u"\\runtime"), nullptr);
    std::ofstream(Wide(folder + u"\\runtime\\jvm.dll")) << "x";
    Install(folder);
    setup::test::BrandedKeyFixture key(HKEY_CURRENT_USER, u"\"x\" --product-code " + kCode, folder);
    MigrationOnFixture platform(fake_.api());
    EXPECT_EQ(RemoveMigratedProducts(platform, {kCode}), 0u);
    EXPECT_FALSE(Exists(folder));
    EXPECT_FALSE(setup::BrandedKeyExists(HKEY_CURRENT_USER));
    EXPECT_EQ(Events(), (std::vector<std::string>{"event=migration_remove_started product_code=" + Narrow(kCode),
                                                  "event=migration_remove_completed product_code=" + Narrow(kCode)}));
}

// A per-user installation under a legacy upgrade code is one of the family: it is removed like the others,
// and one that Windows Installer still lists after a removal it reported as done fails the migration.
TEST_F(MigrationWin, InstallationUnderALegacyCode) {
    const std::u16string legacyUpgrade = u"{E0000000-0000-4000-8000-00000000000E}";
    const std::u16string_view legacyCodes[] = {legacyUpgrade};
    for (const bool leftBehind : {false, true}) {
        SCOPED_TRACE(leftBehind ? "left behind" : "removed");
        const std::u16string folder = setup::test::TestTempPath(u"flow", u"legacy");
        CreateDirectoryW(Wide(folder), nullptr);
        Install(folder);
        fake_.related.clear();
        fake_.related[legacyUpgrade] = {kCode};
        fake_.configureRemoves = !leftBehind;
        logStart_ = ReadAll(setup::EventLogPath()).size();
        MigrationOnFixture platform(fake_.api());
        platform.codes.legacy = legacyCodes;
        EXPECT_EQ(RemoveMigratedProducts(platform, {kCode}), leftBehind ? 1603u : 0u);
        EXPECT_EQ(Events(), (std::vector<std::string>{
                                "event=migration_remove_started product_code=" + Narrow(kCode),
                                (leftBehind ? "event=migration_remove_postcondition_failed product_code="
                                            : "event=migration_remove_completed product_code=") +
                                    Narrow(kCode)}));
        EXPECT_EQ(Exists(folder), leftBehind);
        RemoveDirectoryW(Wide(folder));
    }
}

TEST_F(MigrationWin, InnerLinkStopsTheCleanupAndKeepsItsTarget) {
    const std::u16string fixture = Fixture();
    ASSERT_FALSE(fixture.empty());
    Install(fixture + u"\\old3");
    MigrationOnFixture platform(fake_.api());
    EXPECT_EQ(RemoveMigratedProducts(platform, {kCode}), 1603u);
    EXPECT_TRUE(Exists(fixture + u"\\linktarget\\keep.txt"));
    EXPECT_EQ(Events().back(), "event=migration_orphan_cleanup_failed product_code=" + Narrow(kCode));
}

// The folder removal on real folders: files, a read-only file, a subfolder; an inner link is never entered.

// The walk's names: a drive path and a share path take the verbatim prefix of their kind, a verbatim path
// stays as it is.
TEST(FolderRemovalWin, EntriesAreNamedVerbatim) {
    const struct {
        std::u16string path, verbatim;
    } cases[] = {
        {u"C:\\Old\\Brinmoor\\x.", u"\\\\?\\C:\\Old\\Brinmoor\\x."},
        {u"\\\\server\\share\\Old\\.. ", u"\\\\?\\UNC\\server\\share\\Old\\.. "},
        {u"\\\\?\\C:\\Old\\y ", u"\\\\?\\C:\\Old\\y "},
        {u"\\\\?\\UNC\\server\\share\\Old", u"\\\\?\\UNC\\server\\share\\Old"},
    };
    for (const auto& c : cases) EXPECT_EQ(Verbatim(c.path), c.verbatim) << Narrow(c.path);
}

TEST(FolderRemovalWin, RemovesAPlainTree) {
    const std::u16string root = setup::test::TestTempPath(u"flow", u"tree");
    CreateDirectoryW(Wide(root), nullptr);
    CreateDirectoryW(Wide(root + u"\\sub"), nullptr);
    std::ofstream(Wide(root + u"\\a.txt")) << "a";
    std::ofstream(Wide(root + u"\\sub\\b.txt")) << "b";
    SetFileAttributesW(Wide(root + u"\\sub\\b.txt"), FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(RemoveFolderTree(root));
    EXPECT_FALSE(Exists(root));
    EXPECT_TRUE(RemoveFolderTree(root)) << "an absent folder is removed already";
}

TEST(FolderRemovalWin, InnerLinkKeepsItsTarget) {
    const std::u16string fixture = Fixture();
    ASSERT_FALSE(fixture.empty());
    // Wine cannot remove the link itself, so the removal fails there; the target is untouched either way.
    EXPECT_FALSE(RemoveFolderTree(fixture + u"\\old"));
    EXPECT_TRUE(Exists(fixture + u"\\linktarget\\keep.txt"));
    EXPECT_TRUE(Exists(fixture + u"\\linktarget\\deep\\keep2.txt"));
}

// Entries named so that Win32 path parsing would change them ("x.", "y ", ".. " for the parent) are removed
// as they are named: exactly the old folder goes, and nothing beside it.
TEST(FolderRemovalWin, NamesAreTakenAsTheyStand) {
    const std::u16string fixture = Fixture();
    ASSERT_FALSE(fixture.empty());
    const std::u16string dots = fixture + u"\\dots";
    EXPECT_TRUE(RemoveFolderTree(dots + u"\\old"));
    EXPECT_FALSE(Exists(dots + u"\\old"));
    EXPECT_TRUE(Exists(dots + u"\\keep.txt"));
    EXPECT_TRUE(Exists(dots + u"\\sibling\\keep.txt"));
}

// Over the removal seam, where a link can be removed as an entry: the walk completes without entering it.
struct RecordingEntries : Win32FolderEntries {
    std::vector<std::u16string> links;
    std::u16string current;
    Handle Open(const std::u16string& path) {
        current = path;
        return Win32FolderEntries::Open(path);
    }
    bool MarkDeleted(Handle& handle, bool isLink) {
        if (isLink) {
            links.push_back(current);
            return true;
        }
        return Win32FolderEntries::MarkDeleted(handle, isLink);
    }
};

TEST(FolderRemovalWin, WalkCompletesOverTheSeam) {
    const std::u16string fixture = Fixture();
    ASSERT_FALSE(fixture.empty());
    RecordingEntries entries;
    RemoveFolderTree(entries, fixture + u"\\old2");
    EXPECT_EQ(entries.links, std::vector<std::u16string>{fixture + u"\\old2\\inner"});
    EXPECT_FALSE(Exists(fixture + u"\\old2\\a.txt"));
    EXPECT_FALSE(Exists(fixture + u"\\old2\\sub"));
    EXPECT_TRUE(Exists(fixture + u"\\linktarget\\keep.txt"));
}

TEST(FolderRemovalWin, LinkedOldFolderIsLeftAlone) {
    const std::u16string fixture = Fixture();
    ASSERT_FALSE(fixture.empty());
    EXPECT_FALSE(RemoveFolderTree(fixture + u"\\junction"));
    EXPECT_TRUE(Exists(fixture + u"\\linktarget\\keep.txt"));
}

}  // namespace
}  // namespace setupwright
