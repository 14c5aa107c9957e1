/*
 * Builds the paths, event lines and warning text for the first start of the installed application.
 * Nothing here touches a file or a process: LaunchInstalledApp collects LaunchFacts, and these
 * functions turn them into text. The diagnostic code is built in one place and used by both the
 * failure event and the warning box, so the code a user reads out can be found in the log.
 */
#include "launch.h"

#include "event_line.h"
#include "product.h"
#include "text.h"

namespace setupwright {
namespace {

using setup::Decimal;
using setup::Quoted;

std::u16string Flag(bool value) { return value ? u"1" : u"0"; }

}  // namespace

// The separator is added without a look at the folder's end, so `installDir` should come without a
// trailing backslash.
std::u16string LauncherPath(std::u16string_view installDir) {
    return std::u16string(installDir) + u"\\" + std::u16string(setup::product::kDisplayName) + u".exe";
}

// The presence of this one file stands for the whole runtime. It is reported only;
// LaunchInstalledApp starts the launcher without it too.
std::u16string RuntimeMarkerPath(std::u16string_view installDir) {
    return std::u16string(installDir) + u"\\runtime\\bin\\server\\jvm.dll";
}

// Example: file present, signature valid, runtime missing, every start refused with error 5 and no
// shortcut tried gives "WIN-F1S1R0-C5-X0-W0-L0". The create error is that of the last failed
// attempt and stays set when a later attempt succeeds.
std::u16string DiagnosticCode(const LaunchFacts& f) {
    return u"WIN-F" + Flag(f.fileExists) + u"S" + Flag(f.signatureValid) + u"R" + Flag(f.runtimeExists) + u"-C" +
           Decimal(f.createError) + u"-X" + Decimal(f.exitedEarly ? f.exitCode : 0) + u"-W" + Flag(f.windowVisible) +
           u"-L" + setup::SignedDecimal(f.shortcutResult);
}

std::u16string LaunchStartedEvent(std::u16string_view startupId) {
    return u"event=launch_started startup_id=" + std::u16string(startupId);
}

std::u16string LaunchSuccessEvent(const LaunchFacts& f, std::u16string_view startupId, std::u16string_view launcher) {
    return u"event=launch_success process_id=" + Decimal(f.processId) + u" startup_id=" + std::u16string(startupId) +
           u" window_visible=1 launcher=" + Quoted(launcher);
}

// The process id is that of the process started here, which has already ended with code 0; the
// window found belongs to another process.
std::u16string LaunchExistingInstanceEvent(const LaunchFacts& f, std::u16string_view startupId) {
    return u"event=launch_success source=existing_instance process_id=" + Decimal(f.processId) + u" startup_id=" +
           std::u16string(startupId) + u" window_visible=1";
}

// LaunchInstalledApp writes this only for a process still running or ended with code 0, so
// exit_code is 0 in both cases and process_alive tells them apart.
std::u16string LaunchPendingEvent(const LaunchFacts& f, std::u16string_view startupId, std::u16string_view launcher) {
    return u"event=launch_pending process_id=" + Decimal(f.processId) + u" startup_id=" + std::u16string(startupId) +
           u" process_alive=" + Flag(!f.exitedEarly) + u" exit_code=" + Decimal(f.exitCode) +
           u" window_visible=0 launcher=" + Quoted(launcher);
}

std::u16string ShortcutSuccessEvent(std::u16string_view shortcut) {
    return u"event=launch_success source=start_menu_shortcut window_visible=1 shortcut=" + Quoted(shortcut);
}

std::u16string ShortcutPendingEvent(std::u16string_view shortcut) {
    return u"event=launch_pending source=start_menu_shortcut window_visible=0 shortcut=" + Quoted(shortcut);
}

std::u16string LaunchFailedEvent(const LaunchFacts& f, std::u16string_view startupId, std::u16string_view launcher) {
    return u"event=launch_failed diagnostic_code=" + DiagnosticCode(f) + u" startup_id=" + std::u16string(startupId) +
           u" version=" + std::u16string(setup::product::kVersion) + u" launcher=" + Quoted(launcher) +
           u" file_exists=" + Flag(f.fileExists) + u" file_status_error=" + Decimal(f.fileStatusError) +
           u" file_size=" + Decimal(f.fileSize) + u" signature_valid=" + Flag(f.signatureValid) + u" runtime_exists=" +
           Flag(f.runtimeExists) + u" create_error=" + Decimal(f.createError) + u" process_id=" + Decimal(f.processId) +
           u" process_created=" + Flag(f.processCreated) + u" exited_early=" + Flag(f.exitedEarly) + u" exit_code=" +
           Decimal(f.exitCode) + u" window_visible=" + Flag(f.windowVisible) + u" shortcut_exists=" +
           Flag(f.shortcutExists) + u" shortcut_result=" + setup::SignedDecimal(f.shortcutResult);
}

std::u16string LaunchFailureText(const LaunchFacts& f, std::u16string_view logFolder) {
    std::u16string text = u"安装已完成，但应用启动失败。\n\n";
    // With a created process the warning is reached only after an early exit with a nonzero code,
    // so the exit code is the useful number; otherwise it is the create error.
    text += f.processCreated ? u"应用进程异常退出，退出码：" + Decimal(f.exitCode)
                             : u"无法创建应用进程，系统错误：" + Decimal(f.createError);
    text += u"\n诊断码：" + DiagnosticCode(f);
    // The choice between two literals yields a pointer, and a literal plus a pointer does not
    // compile, hence the explicit string.
    text += u"\n启动文件：" + std::u16string(f.fileExists ? u"存在" : u"缺失");
    text += u"；签名：" + std::u16string(f.signatureValid ? u"有效" : u"异常");
    text += u"；运行库：" + std::u16string(f.runtimeExists ? u"存在" : u"缺失");
    text += u"\n详细日志已自动保存到：\n" + std::u16string(logFolder);
    return text;
}

}  // namespace setupwright
