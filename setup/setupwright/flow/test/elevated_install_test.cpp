// The elevated instance's command line, its exit codes and its order of work, over a scripted engine.
#include "elevated_install.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

#include "command_line.h"

#include "flow_fake_platform.h"

namespace setupwright {
namespace {

using test::FakeElevatedPlatform;
using test::kCodeA;
using test::kCodeB;

const std::string kToken = "AbCdEfGhIjKlMnOpQrStUvWxYz0123456789-_AbCdE";  // 43
const std::string kOtherToken = "ZZCdEfGhIjKlMnOpQrStUvWxYz0123456789-_AbCdE";
const std::u16string kLog = u"C:\\Users\\u\\AppData\\Local\\BrinmoorWindowsInstaller\\msi-install.log";

std::vector<std::u16string> Args(std::initializer_list<std::u16string> rest) {
    std::vector<std::u16string> args{u"C:\\setup.exe", u"--zunth-elevated-install"};
    args.insert(args.end(), rest);
    return args;
}

std::vector<std::u16string> Minimal(std::initializer_list<std::u16string> more = {}) {
    std::vector<std::u16string> args = Args({u"--install-dir", u"C:\\Program Files\\BrinmoorWindows"});
    args.insert(args.end(), more);
    return args;
}

TEST(ElevatedMode, OnlyTheExactFirstArgument) {
    const struct {
        std::vector<std::u16string> args;
        bool elevated;
    } cases[] = {
        {{u"setup.exe", u"--zunth-elevated-install"}, true},
        {{u"setup.exe", u"--zunth-elevated-install", u"--install-dir", u"C:\\x"}, true},
        {{u"setup.exe", u"--ZUNTH-elevated-install"}, false},
        {{u"setup.exe", u"--other", u"--zunth-elevated-install"}, false},
        {{u"setup.exe", u"--zunth-elevated-install-x"}, false},
        {{u"setup.exe"}, false},
        {{}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsElevatedMode(c.args), c.elevated) << c.args.size();
}

TEST(ElevatedArguments, ExitCodes) {
    const std::u16string longToken = setup::WidenAscii(kToken);
    const struct {
        const char* what;
        std::vector<std::u16string> args;
        uint32_t code;
    } cases[] = {
        {"only the switch: no install folder", Args({}), 87},
        {"minimal", Minimal(), 0},
        {"switch in capitals", Args({u"--INSTALL-DIR", u"C:\\x"}), 87},
        {"unknown switch", Minimal({u"--quiet", u"1"}), 87},
        {"relative folder", Args({u"--install-dir", u"Program Files"}), 87},
        {"UNC folder", Args({u"--install-dir", u"\\\\server\\share"}), 87},
        {"full-width drive letter", Args({u"--install-dir", u"Ｃ:\\x"}), 87},
        {"quote in the folder", Args({u"--install-dir", u"C:\\x\" ADDLOCAL=ALL \"y"}), 87},
        {"slash after the colon", Args({u"--install-dir", u"C:/x"}), 0},
        {"package .MSI", Minimal({u"--payload-name", u"Tallisk.MSI"}), 0},
        {"package a.msi", Minimal({u"--payload-name", u"a.msi"}), 0},
        {"package .msi", Minimal({u"--payload-name", u".msi"}), 87},
        {"package with a slash", Minimal({u"--payload-name", u"x/a.msi"}), 87},
        {"empty log path", Minimal({u"--log-path", u""}), 0},
        {"installer log", Minimal({u"--log-path", kLog}), 0},
        {"log elsewhere", Minimal({u"--log-path", u"C:\\Windows\\System32\\x.log"}), 87},
        {"other log name",
         Minimal({u"--log-path", u"C:\\Users\\u\\AppData\\Local\\BrinmoorWindowsInstaller\\launch-diagnostics.log"}),
         87},
        {"relative log", Minimal({u"--log-path", u"BrinmoorWindowsInstaller\\msi-install.log"}), 87},
        {"good product code", Minimal({u"--remove-product", kCodeA}), 0},
        {"lower-case product code", Minimal({u"--remove-product", u"{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}"}), 0},
        {"product code without braces", Minimal({u"--remove-product", kCodeA.substr(1, 36)}), 87},
        {"token of 42", Minimal({u"--origin-token", longToken.substr(0, 42)}), 87},
        {"token with a plus", Minimal({u"--origin-token", u"+" + longToken.substr(1)}), 87},
        {"token", Minimal({u"--origin-token", longToken}), 0},
        {"final switch without value", Minimal({u"--same-version"}), 0},
        {"three arguments read no pair", Args({u"--install-dir"}), 87},
    };
    for (const auto& c : cases) {
        ElevatedRequest request = DefaultElevatedRequest(OriginWithStatus(kOriginNoStream));
        EXPECT_EQ(ReadElevatedArguments(c.args, request, &FakeElevatedPlatform::IsValidPackageName), c.code) << c.what;
    }
}

TEST(ElevatedArguments, FlagsAndRepeats) {
    ElevatedRequest request = DefaultElevatedRequest(OriginWithStatus(kOriginNoStream));
    EXPECT_TRUE(request.desktopShortcut);
    EXPECT_EQ(request.packageName, u"Tallisk-0.1.94.msi");
    ASSERT_EQ(ReadElevatedArguments(Args({u"--install-dir", u"C:\\a", u"--install-dir", u"D:\\b", u"--desktop-shortcut",
                                          u"yes", u"--same-version", u"1", u"--origin-existing", u"0",
                                          u"--remove-product", kCodeA, u"--remove-product", kCodeA, u"--same-version"}),
                                    request, &FakeElevatedPlatform::IsValidPackageName),
              0u);
    EXPECT_EQ(request.installDir, u"D:\\b");
    EXPECT_FALSE(request.desktopShortcut);
    EXPECT_TRUE(request.sameVersion);
    EXPECT_FALSE(request.existingInstall);
    EXPECT_EQ(request.removeCodes, (std::vector<std::u16string>{kCodeA, kCodeA}));
}

TEST(ElevatedArguments, HandedOverTokenAgainstTheOwnOrigin) {
    const std::u16string token = setup::WidenAscii(kToken);
    const struct {
        OriginResult own;
        std::vector<std::u16string> tokens;
        uint32_t code;
        OriginResult after;
    } cases[] = {
        {OriginWithStatus(kOriginNoStream), {token}, 0, OriginFoundToken(kToken, kTransportElevatedHandoff)},
        {OriginFoundToken(kToken, kTransportCertificate), {token}, 0, OriginFoundToken(kToken, kTransportCertificate)},
        {OriginFoundToken(kOtherToken, kTransportFilename), {token}, 87, {}},
        {OriginWithStatus(kOriginConflict), {token}, 87, {}},
        // A second token is tested against the first one's result.
        {OriginWithStatus(kOriginReadError), {token, token}, 0, OriginFoundToken(kToken, kTransportElevatedHandoff)},
        {OriginWithStatus(kOriginReadError), {token, setup::WidenAscii(kOtherToken)}, 87, {}},
    };
    for (const auto& c : cases) {
        ElevatedRequest request = DefaultElevatedRequest(c.own);
        std::vector<std::u16string> args = Minimal();
        for (const auto& t : c.tokens) {
            args.push_back(u"--origin-token");
            args.push_back(t);
        }
        ASSERT_EQ(ReadElevatedArguments(args, request, &FakeElevatedPlatform::IsValidPackageName), c.code)
            << c.own.status;
        if (c.code == 0) {
            EXPECT_EQ(request.origin, c.after) << c.own.status;
        }
    }
}

TEST(ElevatedParameters, TheHandoffLine) {
    ElevatedHandoff h;
    h.installDir = u"C:\\Program Files\\BrinmoorWindows";
    h.payloadName = u"Tallisk-0.1.94.msi";
    h.logPath = u"";
    h.origin = OriginFoundToken(kToken, kTransportFilename);
    h.removeCodes = {kCodeA, kCodeB, kCodeA};
    EXPECT_EQ(BuildElevatedParameters(h),
              u"--zunth-elevated-install --install-dir \"C:\\Program Files\\BrinmoorWindows\" --payload-name "
              u"\"Tallisk-0.1.94.msi\" --log-path \"\" --desktop-shortcut \"1\" --same-version \"0\" --origin-existing "
              u"\"0\" --origin-token \"" +
                  setup::WidenAscii(kToken) + u"\" --remove-product \"" + kCodeA + u"\" --remove-product \"" + kCodeB +
                  u"\" --remove-product \"" + kCodeA + u"\"");
    // A token read from the certificate table is found again by the elevated instance itself.
    h.origin = OriginFoundToken(kToken, kTransportCertificate);
    EXPECT_EQ(BuildElevatedParameters(h).find(u"--origin-token"), std::u16string::npos);
}

#ifdef _WIN32
std::vector<std::u16string> SplitWithTheSystem(const std::u16string& line) {
    int count = 0;
    LPWSTR* split = CommandLineToArgvW(reinterpret_cast<const wchar_t*>(line.c_str()), &count);
    std::vector<std::u16string> args;
    for (int i = 0; split && i < count; ++i) args.push_back(reinterpret_cast<const char16_t*>(split[i]));
    LocalFree(split);
    return args;
}

// The example hand-over, split by the system exactly as the elevated instance does.
TEST(ElevatedParameters, TheExampleThroughCommandLineToArgvW) {
    ElevatedHandoff h;
    h.installDir = u"C:\\Program Files\\BrinmoorWindows";
    h.payloadName = u"Tallisk-0.1.94.msi";
    h.logPath = kLog;
    const std::vector<std::u16string> args =
        SplitWithTheSystem(u"\"C:\\setup dir\\setup.exe\" " + BuildElevatedParameters(h));
    EXPECT_EQ(args, (std::vector<std::u16string>{
                        u"C:\\setup dir\\setup.exe", u"--zunth-elevated-install", u"--install-dir",
                        u"C:\\Program Files\\BrinmoorWindows", u"--payload-name", u"Tallisk-0.1.94.msi", u"--log-path",
                        kLog, u"--desktop-shortcut", u"1", u"--same-version", u"0", u"--origin-existing", u"0"}));
}

// Random values of quotes, backslashes, blanks, tabs and letters come back exactly.
TEST(ElevatedParameters, RandomValuesComeBackExactly) {
    const char16_t alphabet[] = u"\\\"\" \taZ中\\\\";
    uint32_t state = 12345;
    for (int round = 0; round < 300; ++round) {
        std::vector<std::u16string> values;
        std::u16string line = u"p.exe";
        for (int v = 0; v < 4; ++v) {
            std::u16string value;
            state = state * 1103515245u + 12345u;
            const int length = static_cast<int>((state >> 16) % 12);
            for (int i = 0; i < length; ++i) {
                state = state * 1103515245u + 12345u;
                value.push_back(alphabet[(state >> 16) % (std::size(alphabet) - 1)]);
            }
            values.push_back(value);
            line += u" " + setup::QuoteCommandLineArg(value);
        }
        const std::vector<std::u16string> args = SplitWithTheSystem(line);
        ASSERT_EQ(args.size(), values.size() + 1) << round;
        for (size_t i = 0; i < values.size(); ++i) ASSERT_EQ(args[i + 1], values[i]) << round;
    }
}

// Parameters built by one end and read back by the other.
TEST(ElevatedParameters, ReadBackByTheElevatedEnd) {
    ElevatedHandoff h;
    h.installDir = u"D:\\产品 目录\\";
    h.payloadName = u"Tallisk-0.1.93.msi";
    h.logPath = kLog;
    h.desktopShortcut = false;
    h.sameVersion = true;
    h.existingInstall = true;
    h.origin = OriginFoundToken(kToken, kTransportAds);
    h.removeCodes = {kCodeB};
    const std::vector<std::u16string> args = SplitWithTheSystem(u"setup.exe " + BuildElevatedParameters(h));
    ElevatedRequest r = DefaultElevatedRequest(OriginWithStatus(kOriginNoStream));
    ASSERT_EQ(ReadElevatedArguments(args, r, &FakeElevatedPlatform::IsValidPackageName), 0u);
    EXPECT_EQ(r.installDir, h.installDir);
    EXPECT_EQ(r.packageName, h.payloadName);
    EXPECT_EQ(r.logPath, h.logPath);
    EXPECT_FALSE(r.desktopShortcut);
    EXPECT_TRUE(r.sameVersion);
    EXPECT_TRUE(r.existingInstall);
    EXPECT_EQ(r.removeCodes, h.removeCodes);
    EXPECT_EQ(r.origin, OriginFoundToken(kToken, kTransportElevatedHandoff));
}
#endif

struct MainCase {
    const char* what;
    void (*script)(FakeElevatedPlatform&);
    uint32_t code;
    bool installed;
    bool packageDeleted;
};

TEST(ElevatedInstallMain, ExitCodes) {
    const MainCase cases[] = {
        {"success", [](FakeElevatedPlatform&) {}, 0, true, true},
        {"split fails", [](FakeElevatedPlatform& p) { p.splitFails = true; }, 87, false, false},
        {"bad arguments", [](FakeElevatedPlatform& p) { p.args = Args({}); }, 87, false, false},
        {"extraction fails", [](FakeElevatedPlatform& p) { p.extractOk = false; }, 1619, false, false},
        {"signature fails", [](FakeElevatedPlatform& p) { p.signatureOk = false; }, 0x800B0100, false, true},
        {"package cannot be held", [](FakeElevatedPlatform& p) { p.holdOk = false; }, 0x800B0100, false, true},
        {"migration fails",
         [](FakeElevatedPlatform& p) {
             p.args = Minimal({u"--remove-product", kCodeA});
             p.products = {test::PerUser(kCodeA)};
             p.configureResults = {1603};
         },
         1603, false, true},
        {"migration refused: installed in two contexts",
         [](FakeElevatedPlatform& p) {
             p.args = Minimal({u"--remove-product", kCodeA});
             p.products = {test::PerUser(kCodeA), {kCodeA, kContextMachine, u"C:\\P"}};
         },
         1603, false, true},
        {"command line refused", [](FakeElevatedPlatform& p) { p.commandLineRefused = true; }, 87, false, true},
        {"restart needed", [](FakeElevatedPlatform& p) { p.installResults = {3010}; }, 3010, true, true},
        {"installer failure", [](FakeElevatedPlatform& p) { p.installResults = {1603}; }, 1603, true, true},
    };
    for (const MainCase& c : cases) {
        FakeElevatedPlatform p;
        p.args = Minimal();
        c.script(p);
        EXPECT_EQ(ElevatedInstallMain(p), c.code) << c.what;
        const bool installed = std::find(p.calls.begin(), p.calls.end(), u"install") != p.calls.end();
        EXPECT_EQ(installed, c.installed) << c.what;
        EXPECT_EQ(p.packageDeleted, c.packageDeleted) << c.what;
        EXPECT_FALSE(p.packageHeld) << c.what;
    }
}

TEST(ElevatedInstallMain, InstallsWhatItWasHandedAndSavesTheOrigin) {
    FakeElevatedPlatform p;
    p.args = Minimal({u"--payload-name", u"Tallisk-0.1.93.msi", u"--desktop-shortcut", u"0", u"--same-version", u"1",
                      u"--origin-existing", u"1", u"--log-path", kLog, u"--origin-token", setup::WidenAscii(kToken),
                      u"--remove-product", kCodeA});
    p.products = {test::PerUser(kCodeA)};
    p.brandedKeys[RegistryRoot::CurrentUser] = kCodeA;
    EXPECT_EQ(ElevatedInstallMain(p), 0u);
    EXPECT_EQ(p.calls.front(), u"extract Tallisk-0.1.93.msi");
    EXPECT_EQ(p.enabledLog, kLog);
    EXPECT_EQ(p.installedCommandLine, u"INSTALLDIR=\"C:\\Program Files\\BrinmoorWindows\" SHORTCUT=0");
    EXPECT_TRUE(p.installedSameVersion);
    EXPECT_TRUE(p.heldDuringMigration);
    ASSERT_TRUE(p.savedOrigin);
    EXPECT_EQ(*p.savedOrigin, OriginFoundToken(kToken, kTransportElevatedHandoff));
    EXPECT_TRUE(p.savedExisting);
    EXPECT_EQ(p.events, (std::vector<std::u16string>{u"event=migration_remove_started product_code=" + kCodeA,
                                                     u"event=migration_remove_completed product_code=" + kCodeA}));
}

TEST(ElevatedInstallMain, OriginRecordFailureKeepsTheResult) {
    FakeElevatedPlatform p;
    p.args = Minimal();
    p.saveOriginOk = false;
    p.installResults = {3010};
    EXPECT_EQ(ElevatedInstallMain(p), 3010u);
    EXPECT_EQ(p.events, std::vector<std::u16string>{u"event=install_origin_save_failed"});
    // No record after a failed installation.
    FakeElevatedPlatform failed;
    failed.args = Minimal();
    failed.installResults = {1603};
    EXPECT_EQ(ElevatedInstallMain(failed), 1603u);
    EXPECT_FALSE(failed.savedOrigin);
}

// A log path found linked when it is used: no installer log and no event lines, the install goes on.
TEST(ElevatedInstallMain, LinkedLogMeansNoLogAndNoEvents) {
    FakeElevatedPlatform p;
    p.args = Minimal({u"--log-path", kLog, u"--remove-product", kCodeA});
    p.products = {test::PerUser(kCodeA)};
    p.logHoldOk = false;
    p.saveOriginOk = false;
    EXPECT_EQ(ElevatedInstallMain(p), 0u);
    EXPECT_TRUE(p.enabledLog.empty());
    EXPECT_TRUE(p.events.empty());
    EXPECT_TRUE(p.products.empty());
}

TEST(ElevatedInstallMain, NoLogPathEnablesNoLog) {
    FakeElevatedPlatform p;
    p.args = Minimal({u"--log-path", u""});
    EXPECT_EQ(ElevatedInstallMain(p), 0u);
    EXPECT_TRUE(p.enabledLog.empty());
}

// The window instance's end, over a scripted process.
struct FakeLauncher {
    struct Process {
        bool valid = false;
    };
    uint32_t ownPathError = 0;
    uint32_t startError = 0;
    bool returnsHandle = true;
    int waitsBeforeEnd = 0;  // time-outs before the process ends
    bool waitFails = false;
    std::optional<uint32_t> exitCode = 0u;

    std::u16string started;
    std::u16string parameters;
    std::vector<int> progress;
    bool closed = false;

    uint32_t OwnPath(std::u16string& path) {
        path = u"C:\\Downloads\\setup.exe";
        return ownPathError;
    }
    uint32_t StartElevated(const std::u16string& file, const std::u16string& params, setup::WindowHandle, Process& p) {
        started = file;
        parameters = params;
        p.valid = returnsHandle;
        return startError;
    }
    bool HasProcess(const Process& p) const { return p.valid; }
    std::optional<bool> Wait(Process&, uint32_t ms) {
        EXPECT_EQ(ms, 400u);
        if (waitFails) return std::nullopt;
        if (waitsBeforeEnd-- > 0) return false;
        return true;
    }
    std::optional<uint32_t> ExitCode(Process&) { return exitCode; }
    void Close(Process&) { closed = true; }
    void PostProgress(setup::WindowHandle, int percent) { progress.push_back(percent); }
};

TEST(RunElevatedInstall, ResultsAndProgress) {
    const struct {
        const char* what;
        void (*script)(FakeLauncher&);
        uint32_t result;
        size_t progressCount;
    } cases[] = {
        {"exit code", [](FakeLauncher& l) { l.exitCode = 3010; }, 3010, 0},
        {"own path unreadable", [](FakeLauncher& l) { l.ownPathError = 122; }, 122, 0},
        {"declined prompt", [](FakeLauncher& l) { l.startError = 1223; }, 1223, 0},
        {"no process handle", [](FakeLauncher& l) { l.returnsHandle = false; }, 6, 0},
        {"wait fails", [](FakeLauncher& l) { l.waitFails = true; }, 1603, 0},
        {"exit code unreadable", [](FakeLauncher& l) { l.exitCode.reset(); }, 1603, 0},
        {"runs 40 s", [](FakeLauncher& l) { l.waitsBeforeEnd = 100; }, 0, 100},
    };
    for (const auto& c : cases) {
        FakeLauncher l;
        c.script(l);
        setup::InstallContext context;
        context.installDir = u"C:\\Program Files\\BrinmoorWindows";
        EXPECT_EQ(RunElevatedInstall(l, context, u"Tallisk-0.1.94.msi", u"", OriginWithStatus(kOriginNoStream)),
                  c.result)
            << c.what;
        EXPECT_EQ(l.progress.size(), c.progressCount) << c.what;
    }
    FakeLauncher l;
    l.waitsBeforeEnd = 100;
    setup::InstallContext context;
    RunElevatedInstall(l, context, u"Tallisk-0.1.94.msi", u"", OriginWithStatus(kOriginNoStream));
    ASSERT_EQ(l.progress.size(), 100u);
    EXPECT_EQ(l.progress.front(), 13);
    EXPECT_EQ(l.progress[77], 90);  // the 78th step reaches 90
    EXPECT_EQ(l.progress.back(), 90);
    EXPECT_TRUE(l.closed);
    EXPECT_EQ(l.started, u"C:\\Downloads\\setup.exe");
}

}  // namespace
}  // namespace setupwright
