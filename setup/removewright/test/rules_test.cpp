// The uninstaller's portable rules: its switches, the execute line, the inside test and its box texts.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "inside_location.h"
#include "uninstall_args.h"
#include "uninstall_texts.h"

using namespace removewright;

namespace {

const std::u16string kCode = u"{0E2B4A71-55C3-4F0D-9B8A-3C1D2E4F5A6B}";

}  // namespace

// Each row gives a whole command line, program name first, and what ReadUninstallSwitches should
// make of it. The last product code counts, and a switch that takes a value takes the next
// argument whatever it looks like. In the "log path swallows" row the execute switch therefore
// becomes the log path and executeMode stays false. Spelling is exact: capitals, a slash or a
// stray argument refuse the whole line.
TEST(UninstallSwitches, AcceptedAndRefusedCommandLines) {
    struct Case {
        const char* what;
        std::vector<std::u16string> args;
        // std::nullopt stands for a refused line. A launcher line without a log path parses to an
        // empty logPath, the same value as an explicitly empty one.
        std::optional<UninstallArgs> parsed;
    } cases[] = {
        {"no arguments", {u"rw.exe"}, std::nullopt},
        {"launcher", {u"rw.exe", u"--product-code", kCode}, UninstallArgs{false, kCode, u""}},
        {"product code last, without value", {u"rw.exe", u"--product-code"}, std::nullopt},
        {"switch in capitals", {u"rw.exe", u"--PRODUCT-CODE", kCode}, std::nullopt},
        {"slash-style switch", {u"rw.exe", u"/product-code", kCode}, std::nullopt},
        {"an argument that is no switch", {u"rw.exe", u"--product-code", kCode, u"extra"}, std::nullopt},
        {"second product code wins",
         {u"rw.exe", u"--product-code", u"nonsense", u"--product-code", kCode},
         UninstallArgs{false, kCode, u""}},
        {"log path swallows the execute switch",
         {u"rw.exe", u"--product-code", kCode, u"--log-path", u"--zunth-uninstall-execute"},
         UninstallArgs{false, kCode, u"--zunth-uninstall-execute"}},
        {"execute twice, any order",
         {u"rw.exe", u"--zunth-uninstall-execute", u"--log-path", u"C:\\l.log", u"--product-code", kCode,
          u"--zunth-uninstall-execute"},
         UninstallArgs{true, kCode, u"C:\\l.log"}},
        {"empty log path",
         {u"rw.exe", u"--zunth-uninstall-execute", u"--product-code", kCode, u"--log-path", u""},
         UninstallArgs{true, kCode, u""}},
        {"launcher with a log path",
         {u"rw.exe", u"--log-path", u"C:\\x", u"--product-code", kCode},
         UninstallArgs{false, kCode, u"C:\\x"}},
        {"log path without value", {u"rw.exe", u"--product-code", kCode, u"--log-path"}, std::nullopt},
        {"empty product code", {u"rw.exe", u"--product-code", u""}, std::nullopt},
        {"execute without product code", {u"rw.exe", u"--zunth-uninstall-execute"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<UninstallArgs> got = ReadUninstallSwitches(c.args);
        // This has to be an ASSERT, because the lines below dereference both optionals. If only
        // one of them held a value, the comparison would read an empty optional.
        ASSERT_EQ(got.has_value(), c.parsed.has_value());
        // The assertion has shown that both sides agree, so an empty result here is an expected
        // refusal with no fields to compare.
        if (!got) continue;
        EXPECT_EQ(got->executeMode, c.parsed->executeMode);
        EXPECT_EQ(got->productCode, c.parsed->productCode);
        EXPECT_EQ(got->logPath, c.parsed->logPath);
    }
}

// The line built here is read back by the elevated or plain copy as its own command line, so
// spaces and backslashes have to survive the usual Windows argument splitting.
TEST(UninstallSwitches, ExecuteLineQuotesEveryValue) {
    EXPECT_EQ(BuildExecuteParameters(kCode, u"C:\\Users\\a b\\msi-uninstall.log"),
              u"--zunth-uninstall-execute --product-code \"" + kCode +
                  u"\" --log-path \"C:\\Users\\a b\\msi-uninstall.log\"");
    EXPECT_EQ(BuildExecuteParameters(kCode, u"C:\\logs\\"),
              u"--zunth-uninstall-execute --product-code \"" + kCode + u"\" --log-path \"C:\\logs\\\\\"");
    // An empty path still yields a pair of quotes. Without them --log-path would be the last
    // argument with no value, and ReadUninstallSwitches refuses such a line.
    EXPECT_EQ(BuildExecuteParameters(kCode, u""),
              u"--zunth-uninstall-execute --product-code \"" + kCode + u"\" --log-path \"\"");
}

// A path counts as inside only when something follows the location and a separator. A sibling
// folder such as BrinmoorWindowsOld fails although it starts with the same text, and so does the
// location itself, with or without a backslash. A drive root or an empty location matches nothing,
// otherwise a program anywhere on the drive would pass for the application.
TEST(InsideTest, OnlyPathsBelowTheLocationMatch) {
    const std::u16string loc = u"C:\\Program Files\\BrinmoorWindows";
    struct Case {
        const char* what;
        std::u16string path;
        // The location varies by row as well, because trailing separators on it must not change
        // the answer: two backslashes or one slash at its end still match.
        std::u16string location;
        bool inside;
    } cases[] = {
        {"launcher in the location", loc + u"\\Tallisk.exe", loc, true},
        {"runtime deeper down", loc + u"\\runtime\\bin\\javaw.exe", loc, true},
        {"other letter case", u"c:\\PROGRAM FILES\\brinmoorwindows\\Tallisk.exe", loc, true},
        {"forward slashes", u"C:/Program Files/BrinmoorWindows/Tallisk.exe", loc, true},
        {"location with trailing backslashes", loc + u"\\Tallisk.exe", loc + u"\\\\", true},
        {"location with a trailing slash", loc + u"\\Tallisk.exe", loc + u"/", true},
        {"location plus a suffix", loc + u"Old\\Tallisk.exe", loc, false},
        {"the location itself", loc, loc, false},
        {"the location with a backslash", loc + u"\\", loc, false},
        {"a drive root as location", u"C:\\Tallisk.exe", u"C:\\", false},
        {"a drive root given with a slash", u"C:\\Tallisk.exe", u"C:/", false},
        {"empty location", u"C:\\Tallisk.exe", u"", false},
        {"another folder", u"D:\\Tools\\Tallisk.exe", loc, false},
        {"no fold beyond A to Z", u"C:\\\u00c4pps\\x.exe", u"C:\\\u00e4pps", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LiesInsideLocation(c.path, c.location), c.inside);
    }
}

// Codes 1223 and 1618 have texts of their own that leave the log path out even when one is given.
// The other codes are printed as a number, and the log line follows after a single line feed if
// the path is not empty.
TEST(BoxTexts, LaunchFailures) {
    struct Case {
        // The code is unsigned and printed that way: 0x80004005 must read 2147500037, where a
        // signed conversion would give -2147467259.
        uint32_t code;
        std::u16string logPath;
        std::u16string text;
    } cases[] = {
        {1223, u"C:\\l.log", u"管理员授权已取消，应用没有被卸载。"},
        {1618, u"C:\\l.log", u"Tallisk仍在运行。请先关闭应用和记牌悬浮窗，再重新卸载。"},
        {1605, u"", u"无法启动卸载程序。错误代码：1605"},
        {1605, u"C:\\l.log", u"无法启动卸载程序。错误代码：1605\n卸载日志：C:\\l.log"},
        {0x80004005u, u"", u"无法启动卸载程序。错误代码：2147500037"},
        {0, u"", u"无法启动卸载程序。错误代码：0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const BoxText box = LaunchFailureBox(c.code, c.logPath);
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, u"无法卸载 Tallisk");
        EXPECT_EQ(box.kind, BoxKind::Error);
    }
}

// Several codes share one text. 1605, an unknown product, reads as done just like 0; 1612, 1619
// and 1620 give the broken-service text; 5 and 1625 give the rights text. 1641 and 4294967295 have
// no text of their own and fall to the general one with the number in it.
TEST(BoxTexts, RemovalResults) {
    const std::u16string log = u"C:\\Users\\u\\AppData\\Local\\BrinmoorWindowsInstaller\\msi-uninstall.log";
    // Two line feeds set the log line apart here, while the launch failure box uses one. The check
    // without a log path below also uses this string to find where to cut.
    const std::u16string logLine = u"\n\n卸载日志：" + log;
    const std::u16string done = u"Tallisk已卸载完成。";
    const std::u16string restart = u"程序文件已移除。请重启 Windows 完成最后清理。";
    // The text ends in "U-" so that each row can append its own code, which gives U-1612 for 1612.
    const std::u16string broken =
        u"Windows 卸载组件异常，暂时无法完成卸载。\n\n程序文件没有被删除，请联系客服协助处理。\n错误代码：U-";
    const std::u16string busy = u"另一项安装或卸载任务正在运行。请等待其完成后重试。";
    const std::u16string unfinished = u"卸载没有完成。请确认 Tallisk和悬浮窗已经关闭，然后重试。";
    const std::u16string rights = u"当前账户没有完成卸载所需的权限，请让电脑管理员授权后重试。";
    const std::u16string cancelled = u"卸载已取消，应用没有被删除。";
    struct Case {
        uint32_t code;
        std::u16string text;  // with a log path; the information rows never carry it
        BoxKind kind;
    } cases[] = {
        {0, done, BoxKind::Information},
        {1605, done, BoxKind::Information},
        {3010, restart, BoxKind::Information},
        {1612, broken + u"1612" + logLine, BoxKind::Error},
        {1619, broken + u"1619" + logLine, BoxKind::Error},
        {1620, broken + u"1620" + logLine, BoxKind::Error},
        {1618, busy + logLine, BoxKind::Error},
        {1603, unfinished + logLine, BoxKind::Error},
        {5, rights + logLine, BoxKind::Error},
        {1625, rights + logLine, BoxKind::Error},
        {1602, cancelled + logLine, BoxKind::Error},
        {1641, u"卸载没有完成。错误代码：1641" + logLine, BoxKind::Error},
        {4294967295u, u"卸载没有完成。错误代码：4294967295" + logLine, BoxKind::Error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const BoxText withLog = UninstallResultBox(c.code, log);
        EXPECT_EQ(withLog.text, c.text);
        EXPECT_EQ(withLog.kind, c.kind);
        // The caption follows from the kind alone, so a row need not state it.
        EXPECT_EQ(withLog.caption, c.kind == BoxKind::Information ? u"卸载完成" : u"无法卸载 Tallisk");
        // Without a log path no box names one.
        const BoxText noLog = UninstallResultBox(c.code, u"");
        // For 1618 the cut falls right after the busy text. The information rows do not contain
        // the log line, so find gives npos and the same text is expected with and without a path.
        const size_t cut = c.text.find(logLine);
        EXPECT_EQ(noLog.text, cut == std::u16string::npos ? c.text : c.text.substr(0, cut));
    }
}
