// removewright for real under Wine: the shipped binary's resources, the scripted build as a process (its
// boxes recorded and answered through the environment), planted DLLs beside it, and the removal of a
// package made with wixl, from the launcher's confirmation to the copy's delayed deletion.
#include <windows.h>
#include <msi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "product.h"
#include "program_harness.h"
#include "registry_fixture.h"
#include "wide.h"

using namespace removewright::test;

namespace {

// The two fixture packages (see CMakeLists.txt): one writes the branded key, the other does not.
const std::wstring kKeyedProduct = L"{5C0F2D6E-8A41-4B7E-9D53-2E6A1B0C7F14}";
const std::wstring kPlainProduct = L"{A7D3E1F0-2B4C-4D6E-8F10-3C5A7B9D1E2F}";
const std::wstring kUnrelatedProduct = L"{0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9}";
const std::wstring kBrandedKey = setup::Wide(setup::BrandedUninstallKeyPath());

constexpr UINT kErrorBox = MB_OK | MB_ICONERROR | MB_SETFOREGROUND;
constexpr UINT kInfoBox = MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND;
constexpr UINT kConfirmBox = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_SETFOREGROUND;

TEST(ShippedProgram, CarriesItsIconAndManifest) {
    HMODULE image = LoadLibraryExW((BinDir() + L"removewright.exe").c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(image, nullptr);
    EXPECT_NE(FindResourceW(image, MAKEINTRESOURCEW(1), RT_GROUP_ICON), nullptr);
    HRSRC manifest = FindResourceW(image, MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_NE(manifest, nullptr);
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(image, manifest)));
    const std::string text(bytes, SizeofResource(image, manifest));
    EXPECT_NE(text.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_NE(text.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
    FreeLibrary(image);

    // The scripted seam stays in the test builds: none of its settings is in the shipped file.
    const std::string shipped = ReadText(BinDir() + L"removewright.exe");
    ASSERT_FALSE(shipped.empty());
    const std::wstring setting = L"REMOVEWRIGHT_TEST_";
    const std::string wide(reinterpret_cast<const char*>(setting.data()), setting.size() * sizeof(wchar_t));
    EXPECT_EQ(shipped.find(wide), std::string::npos);
    EXPECT_NE(ReadText(ScriptedProgram()).find(wide), std::string::npos);
}

TEST(Program, UnusableCommandLinesGetTheArgumentBox) {
    const std::wstring invalid = L"卸载参数无效，请从 Windows“已安装的应用”中重新发起卸载。";
    const std::vector<std::wstring> lines{L"", L"--product-code", L"/product-code " + kUnrelatedProduct,
                                          L"--product-code 5C0F2D6E-8A41-4B7E-9D53-2E6A1B0C7F14"};
    for (const std::wstring& args : lines) {
        SCOPED_TRACE(std::string(args.begin(), args.end()));
        ProgramRun run(ScriptedProgram(), args);
        EXPECT_EQ(run.exitCode, 87u);
        ASSERT_EQ(run.calls.size(), 1u);
        EXPECT_EQ(run.calls[0], BoxLine(MB_OK | MB_ICONERROR, L"无法卸载 Tallisk", invalid));
    }
}

TEST(Program, UnrelatedProductInEitherMode) {
    ProgramRun launcher(ScriptedProgram(), L"--product-code " + kUnrelatedProduct);
    EXPECT_EQ(launcher.exitCode, 1605u);
    EXPECT_EQ(launcher.calls, Lines({BoxLine(kErrorBox, L"无法卸载 Tallisk", L"无法启动卸载程序。错误代码：1605")}));

    // The copy stops before any log is started: its box names none, whether or not an older log is there.
    const std::wstring log = UninstallLogFile();
    for (const bool olderLog : {false, true}) {
        SCOPED_TRACE(olderLog ? "an older log at the path" : "no log at the path");
        DeleteFileW(log.c_str());
        if (olderLog) WriteText(log, "an earlier removal\n");
        ProgramRun copy(ScriptedProgram(), L"--zunth-uninstall-execute --product-code " + kUnrelatedProduct +
                                               L" --log-path \"" + log + L"\"");
        EXPECT_EQ(copy.exitCode, 1605u);
        EXPECT_EQ(copy.calls, Lines({BoxLine(kErrorBox, L"无法卸载 Tallisk", L"无法启动卸载程序。错误代码：1605")}));
    }
    DeleteFileW(log.c_str());
}

// Marker-writing msi.dll and comctl32.dll beside a copy of the program, with Wine told to prefer DLLs
// found by name over its own: neither is loaded, in launcher or in execute mode.
TEST(Program, PlantedDllsBesideItStayUnloaded) {
    TempFolder planted(L"planted");
    TempFolder markers(L"markers");
    ASSERT_TRUE(CopyFileW(ScriptedProgram().c_str(), (planted.path + L"\\removewright.exe").c_str(), FALSE));
    for (const wchar_t* dll : {L"msi.dll", L"comctl32.dll"}) {
        ASSERT_TRUE(
            CopyFileW((BinDir() + L"removewright_marker.dll").c_str(), (planted.path + L"\\" + dll).c_str(), FALSE));
    }
    ScopedEnv markerDir(L"REMOVEWRIGHT_MARKER_DIR", markers.path);
    ScopedEnv overrides(L"WINEDLLOVERRIDES", L"mscoree,mshtml,winemenubuilder.exe=d;msi,comctl32=n,b");

    // The markers work: a load by path takes the planted file (under a name Wine has no DLL of its own for).
    ASSERT_TRUE(
        CopyFileW((BinDir() + L"removewright_marker.dll").c_str(), (planted.path + L"\\probe.dll").c_str(), FALSE));
    HMODULE probe = LoadLibraryW((planted.path + L"\\probe.dll").c_str());
    ASSERT_NE(probe, nullptr);
    FreeLibrary(probe);
    ASSERT_TRUE(Exists(markers.path + L"\\probe.dll.loaded"));

    ProgramRun launcher(planted.path + L"\\removewright.exe", L"--product-code " + kUnrelatedProduct);
    EXPECT_EQ(launcher.exitCode, 1605u);
    ProgramRun copy(planted.path + L"\\removewright.exe",
                    L"--zunth-uninstall-execute --product-code " + kUnrelatedProduct + L" --log-path \"\"");
    EXPECT_EQ(copy.exitCode, 1605u);
    EXPECT_FALSE(Exists(markers.path + L"\\msi.dll.loaded"));
    EXPECT_FALSE(Exists(markers.path + L"\\comctl32.dll.loaded"));
}

// The whole road: the launcher asks, copies itself and starts the copy ("runas": the package is per
// machine), the copy removes the package behind its window, reports, and registers itself and then its
// folder for deletion at the next restart.
TEST(EndToEnd, LauncherAndCopyRemoveThePackage) {
    ASSERT_EQ(InstallFixture(L"removewright-fixture-keyed.msi", kKeyedProduct.c_str()), ERROR_SUCCESS);
    ASSERT_EQ(MsiQueryProductStateW(kKeyedProduct.c_str()), INSTALLSTATE_DEFAULT);
    ASSERT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kBrandedKey));
    const std::wstring log = UninstallLogFile();
    ASSERT_FALSE(log.empty());
    WriteText(log, "stale log of an earlier removal\n");

    ScopedEnv answers(L"REMOVEWRIGHT_TEST_ANSWERS", L"6");  // IDYES
    ProgramRun launcher(ScriptedProgram(), L"--product-code " + kKeyedProduct);
    ASSERT_EQ(launcher.exitCode, 0u);
    const std::vector<std::wstring> calls = launcher.WaitForCopy(60000);

    ASSERT_GE(calls.size(), 6u) << Joined(calls);
    EXPECT_EQ(calls[0], BoxLine(kConfirmBox, L"卸载 Tallisk", L"确定要卸载 Tallisk吗？"));
    const StartCall start = ParseStart(calls[1]);
    EXPECT_EQ(start.verb, L"runas");
    EXPECT_TRUE(IsCopyPath(start.file)) << std::string(start.file.begin(), start.file.end());
    EXPECT_EQ(start.parameters,
              L"--zunth-uninstall-execute --product-code \"" + kKeyedProduct + L"\" --log-path \"" + log + L"\"");
    EXPECT_EQ(calls[3], BoxLine(kInfoBox, L"卸载完成", L"Tallisk已卸载完成。"));
    const std::wstring folder = start.file.substr(0, start.file.rfind(L'\\'));
    EXPECT_EQ(calls[4], L"delete-at-restart result=1 path=" + start.file);
    EXPECT_EQ(calls[5], L"delete-at-restart result=1 path=" + folder);

    EXPECT_EQ(MsiQueryProductStateW(kKeyedProduct.c_str()), INSTALLSTATE_UNKNOWN);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kBrandedKey));
    const std::string written = ReadText(log);
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(written.find("stale"), std::string::npos);
    EXPECT_TRUE(PendingDeletesInOrder(start.file, folder));

    // The copy stays until Windows restarts; the test cleans it up itself.
    DeleteFileW(start.file.c_str());
    RemoveDirectoryW(folder.c_str());
}

// A branded key that the package did not write and that outlives the removal: only one that names the
// product code in a value of at most 2048 bytes keeps the product "installed".
TEST(EndToEnd, BrandedKeyLeftBehindDecidesTheResult) {
    const std::wstring log = UninstallLogFile();
    const std::wstring unfinished = L"卸载没有完成。请确认 Tallisk和悬浮窗已经关闭，然后重试。\\n\\n卸载日志：" + log;
    struct Case {
        const char* what;
        std::wstring uninstallString;
        UINT style;
        std::wstring caption;
        std::wstring text;
    } cases[] = {
        {"names the product", L"\"C:\\x\\removewright.exe\" --product-code " + kPlainProduct, kErrorBox,
         L"无法卸载 Tallisk", unfinished},
        {"names another product", L"removewright.exe --product-code " + kUnrelatedProduct, kInfoBox, L"卸载完成",
         L"Tallisk已卸载完成。"},
        {"too long to read", kPlainProduct + std::wstring(1100, L'x'), kInfoBox, L"卸载完成", L"Tallisk已卸载完成。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(InstallFixture(L"removewright-fixture-plain.msi", kPlainProduct.c_str()), ERROR_SUCCESS);
        setup::test::BrandedKeyFixture key(HKEY_LOCAL_MACHINE, setup::FromWide(c.uninstallString.c_str()), u"");
        ScopedEnv deletes(L"REMOVEWRIGHT_TEST_DELETE", L"refuse");
        ProgramRun copy(ScriptedProgram(),
                        L"--zunth-uninstall-execute --product-code " + kPlainProduct + L" --log-path \"" + log + L"\"");
        EXPECT_EQ(copy.exitCode, 0u);
        ASSERT_GE(copy.calls.size(), 1u);
        EXPECT_EQ(copy.calls[0], BoxLine(c.style, c.caption, c.text));
        // A refused delayed delete changes nothing: exit code 0, the program stays where it is.
        EXPECT_EQ(copy.calls, Lines({copy.calls[0], L"delete-at-restart refused path=" + ScriptedProgram(),
                                     L"delete-at-restart refused path=" + BinDir().substr(0, BinDir().size() - 1)}));
        EXPECT_TRUE(Exists(ScriptedProgram()));
        EXPECT_EQ(MsiQueryProductStateW(kPlainProduct.c_str()), INSTALLSTATE_UNKNOWN);
    }
}

}  // namespace
