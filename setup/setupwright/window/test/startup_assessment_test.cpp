// The start-up assessment: the installation chosen, scope, folder, reinstall mode, migration and conflicts,
// from the installations found, the policy and the current user's uninstall registrations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "startup_assessment.h"
#include "window_state.h"

using namespace setup;

namespace {

// The fields of an enumerated installation that start-up reads.
struct Product {
    std::u16string productCode;
    std::u16string userSid;
    std::u16string versionString;
    std::u16string installLocation;
    std::u16string packageName;
    int32_t context = kContextMachine;
    // A braced list may stop before this field, as the case without a folder does, and the
    // installation then counts as current. A legacy all-users one is expected to rank below a
    // current all-users one and above a per-user one, and not to count as the same version even at
    // 0.1.94.
    bool legacy = false;
};

const std::u16string kAllUsersDefault = u"C:\\Program Files\\BrinmoorWindows";
// An unmanaged per-user installation in this folder is expected to be migrated when an all-users
// one is chosen; one in E:\Mine is expected to raise the family conflict instead.
const std::u16string kPerUserDefault = u"C:\\Users\\u\\AppData\\Local\\BrinmoorWindows";

// The letters in the code let one case repeat it in lower case, as the same product found in a
// second context.
const std::u16string kCodeA = u"{AAAAAAAA-0000-0000-0000-000000000001}";
const std::u16string kCodeB = u"{BBBBBBBB-0000-0000-0000-000000000002}";
const std::u16string kCodeC = u"{CCCCCCCC-0000-0000-0000-000000000003}";

// The SID stays empty because an all-users installation belongs to no single user. The package
// name differs from the one PerUser gives, so the expected name also shows which installation was
// chosen.
Product Machine(std::u16string code, std::u16string version, std::u16string folder, bool legacy = false) {
    return {code, u"", version, folder, u"abc12.msi", kContextMachine, legacy};
}
// The version is fixed at the 0.1.94 that the facts carry, so a per-user installation that is
// chosen must come out with the "same" flag.
Product PerUser(std::u16string code, std::u16string folder, int32_t context = kContextUserUnmanaged) {
    return {code, u"S-1-5-21-1", u"0.1.94", folder, u"def34.msi", context, false};
}

struct Case {
    const char* name;
    // Order matters: D:\First at 0.1.90 stands before D:\Second at 0.1.94 and is the one expected,
    // so a newer version does not break a tie between equal ranks.
    std::vector<Product> installed;
    bool policySet;
    bool uninstallEntry;
    // Expected: the scope and folder, the flags that hold (existing, locked, same, family, policy, settings,
    // and scan when the uninstall registrations were asked), migrated codes, primary text, package name.
    InstallScope scope;
    std::u16string dir;
    std::string flags;
    // Compared exactly, letter case included, so a code must come through spelled as its
    // installation gave it.
    std::vector<std::u16string> migrate;
    std::u16string primary;
    std::u16string packageName;

    // Spaces around both the list and the word make whole words match at either end. "existing
    // locked" becomes " existing locked ", where " locked " is found at index 9; an empty list
    // becomes two spaces and holds no flag.
    bool has(const char* flag) const {
        const std::string word = std::string(" ") + flag + " ";
        return (" " + flags + " ").find(word) != std::string::npos;
    }
};

}  // namespace

// Each row goes through AssessStartup with callbacks that stand in for the system, and the
// resulting context then goes through ControlsForState, so a row fixes both the decision and what
// the window shows for it.
TEST(StartupAssessment, EdgeCases) {
    const std::u16string apps = u"D:\\Apps\\BrinmoorWindows";
    // clang-format off
    Case cases[] = {
        {"nothing installed, no policy", {}, false, false,
         InstallScope::CurrentUser, kPerUserDefault, "", {}, u"一键安装", u""},
        {"one all-users installation of this version", {Machine(kCodeA, u"0.1.94", apps)}, false, false,
         InstallScope::AllUsers, apps, "existing locked same", {}, u"重新安装", u"abc12.msi"},
        {"an older version", {Machine(kCodeA, u"0.1.93", apps)}, false, false,
         InstallScope::AllUsers, apps, "existing locked", {}, u"一键安装", u"abc12.msi"},
        {"all users plus per user in the default folder", {PerUser(kCodeB, kPerUserDefault), Machine(kCodeA, u"0.1.94", apps)},
         false, false,
         InstallScope::AllUsers, apps, "existing locked same", {kCodeB}, u"重新安装", u"abc12.msi"},
        {"all users plus per user elsewhere", {Machine(kCodeA, u"0.1.94", apps), PerUser(kCodeB, u"E:\\Mine")}, false,
         false,
         InstallScope::AllUsers, apps, "existing locked same family", {}, u"重新安装", u"abc12.msi"},
        {"per user only, in two contexts",
         {PerUser(kCodeB, u"E:\\Managed", kContextUserManaged), PerUser(kCodeC, kPerUserDefault)}, false, false,
         InstallScope::CurrentUser, u"E:\\Managed", "existing locked same family", {}, u"重新安装", u"def34.msi"},
        {"one product code in two contexts",
         {Machine(kCodeA, u"0.1.94", apps), PerUser(u"{aaaaaaaa-0000-0000-0000-000000000001}", kPerUserDefault)},
         false, false,
         InstallScope::AllUsers, apps, "existing locked same family", {u"{aaaaaaaa-0000-0000-0000-000000000001}"},
         u"重新安装", u"abc12.msi"},
        {"equal ranks: the first found wins",
         {Machine(kCodeA, u"0.1.90", u"D:\\First"), Machine(kCodeB, u"0.1.94", u"D:\\Second")}, false, false,
         InstallScope::AllUsers, u"D:\\First", "existing locked", {}, u"一键安装", u"abc12.msi"},
        {"a legacy all-users installation beats a current per-user one",
         {PerUser(kCodeB, kPerUserDefault), Machine(kCodeC, u"0.1.94", apps, true)}, false, false,
         InstallScope::AllUsers, apps, "existing locked", {kCodeB}, u"一键安装", u"abc12.msi"},
        {"a current all-users installation beats a legacy one",
         {Machine(kCodeC, u"0.1.94", u"D:\\Old", true), Machine(kCodeA, u"0.1.94", apps)}, false, false,
         InstallScope::AllUsers, apps, "existing locked same", {}, u"重新安装", u"abc12.msi"},
        {"an installation without a folder or package name", {{kCodeA, u"", u"", u"", u"x.exe", kContextMachine}},
         false, false,
         InstallScope::AllUsers, kAllUsersDefault, "existing locked", {}, u"一键安装", u""},
        {"policy with a per-user installation", {PerUser(kCodeB, kPerUserDefault)}, true, false,
         InstallScope::AllUsers, kPerUserDefault, "existing locked same policy settings", {}, u"按此设置重新安装", u"def34.msi"},
        {"policy, nothing installed, a user uninstall entry", {}, true, true,
         InstallScope::AllUsers, kAllUsersDefault, "locked policy settings scan", {}, u"按此设置安装", u""},
        {"policy, nothing installed", {}, true, false,
         InstallScope::AllUsers, kAllUsersDefault, "locked settings scan", {}, u"按此设置安装", u""},
        {"policy with an all-users installation and a user uninstall entry", {Machine(kCodeA, u"0.1.94", apps)},
         true, true,
         InstallScope::AllUsers, apps, "existing locked same policy settings scan", {}, u"按此设置重新安装", u"abc12.msi"},
        {"policy with an all-users installation", {Machine(kCodeA, u"0.1.94", apps)}, true, false,
         InstallScope::AllUsers, apps, "existing locked same settings scan", {}, u"按此设置重新安装", u"abc12.msi"},
    };
    // clang-format on
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh context for each row, so that no conflict or migrated code carries over from the
        // row before.
        InstallContext context;
        bool scanAsked = false;
        // The version in here decides "same": an installation at 0.1.93 keeps the plain install
        // text, one at 0.1.94 gets the reinstall text.
        const StartupFacts facts{c.policySet, u"0.1.94", kAllUsersDefault, kPerUserDefault};
        AssessStartup(
            context, c.installed, facts,
            [](const Product& p) {
                // Both parts are needed: a managed installation does not count as a default one,
                // whatever its folder.
                return p.context == kContextUserUnmanaged && EqualsIgnoreCase(p.installLocation, kPerUserDefault);
            },
            [](const std::u16string& name) {
                // The length test must come first: for a name of three characters size() - 4 would
                // wrap round and substr would throw. Five is one character plus ".msi". The name
                // x.exe passes the length and separator tests and fails on its ending, so that row
                // expects an empty package name.
                return name.size() >= 5 && name.find_first_of(u"\\/") == std::u16string::npos &&
                       EqualsIgnoreCase(std::u16string_view(name).substr(name.size() - 4), u".msi");
            },
            [&] {
                // Records that the question was asked at all. The rows expect it just when the
                // policy is set and no per-user installation was chosen; a chosen per-user one is
                // already a policy conflict without it.
                scanAsked = true;
                return c.uninstallEntry;
            });
        EXPECT_EQ(context.disableUserInstalls, c.policySet);
        EXPECT_EQ(context.existingInstall, c.has("existing"));
        EXPECT_EQ(context.installScope, c.scope);
        // An installation that gives no folder falls back to the default of its scope. Under the
        // policy a per-user installation turns the scope to all users but keeps its own folder.
        EXPECT_EQ(context.installDir, c.dir);
        // The scope is locked by an existing installation or by the policy, either one being
        // enough.
        EXPECT_EQ(context.scopeLocked, c.has("locked"));
        EXPECT_EQ(context.sameVersion, c.has("same"));
        // Two all-users installations raise no family conflict. A code found in two contexts
        // raises it even though its per-user copy is also migrated.
        EXPECT_EQ(context.familyConflict, c.has("family"));
        EXPECT_EQ(context.policyConflict, c.has("policy"));
        EXPECT_EQ(context.migrateProductCodes, c.migrate);
        EXPECT_EQ(context.settingsShown, c.has("settings"));
        EXPECT_EQ(context.existingPackageName, c.packageName);
        EXPECT_EQ(scanAsked, c.has("scan"));
        // Untouched by start-up.
        EXPECT_EQ(context.uiState, InstallerState::Ready);
        EXPECT_TRUE(context.desktopShortcut);
        const ControlView view = ControlsForState(context);
        EXPECT_EQ(view.primaryText, c.primary);
        // A locked scope alone leaves the folder editable: with the policy set and nothing
        // installed, the user may still choose where to install.
        EXPECT_EQ(view.folderEditable, !c.has("existing"));
    }
}
