/*
 * Decides whether an installation run may start, stopping at the first test that blocks it.
 * RunPreflightChecks reads the conflict flags already set in the context, then for a per-user run
 * lets FolderError try the chosen folder with a probe file. A block sets messageText, writes one
 * event and returns false; a pass leaves messageText as it was. File calls and the event writer
 * are parameters, and the short overload binds the real ones.
 */
#include "preflight.h"

#include <shlobj.h>

#include "event_log.h"
#include "event_line.h"
#include "text.h"
#include "wide.h"

namespace setup {
namespace {

// Filled by position, so the order must follow the fields of PreflightFileApi.
constexpr PreflightFileApi kSystemFiles{&SHCreateDirectoryExW, &GetFileAttributesW, &GetTempFileNameW, &CreateFileW,
                                        &DeleteFileW};

// The folder test: 0 when a probe file can be made and deleted in the folder, else the Windows error.
DWORD FolderError(const std::u16string& folder, const PreflightFileApi& files) {
    const int made = files.createDirectory(nullptr, Wide(folder), nullptr);
    // An existing name passes here even when it is a file; the attribute test below then answers
    // ERROR_DIRECTORY. A folder made by this call stays, also when a later step fails.
    if (made != ERROR_SUCCESS && made != ERROR_FILE_EXISTS && made != ERROR_ALREADY_EXISTS) return made;
    const DWORD attributes = files.getFileAttributes(Wide(folder));
    if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError();
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return ERROR_DIRECTORY;
    // GetTempFileNameW with unique number 0 makes the (empty) probe file itself.
    wchar_t probe[MAX_PATH] = {};
    if (files.getTempFileName(Wide(folder), L"QRX", 0, probe) == 0) return GetLastError();
    // Asking for DELETE with delete-on-close tests the right to delete as well as the right to
    // create.
    HANDLE handle =
        files.createFile(probe, DELETE | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE | FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // Read before deleteFile, which may overwrite the thread's last error.
        const DWORD error = GetLastError();
        files.deleteFile(probe);
        return error;
    }
    CloseHandle(handle);  // deletes the probe
    return ERROR_SUCCESS;
}

void WriteEvent(std::u16string_view text) { WriteEventLog(text); }

}  // namespace

const PreflightFileApi& SystemPreflightFileApi() { return kSystemFiles; }

bool RunPreflightChecks(InstallContext& context) { return RunPreflightChecks(context, &WriteEvent, kSystemFiles); }

bool RunPreflightChecks(InstallContext& context, const EventWriter& events, const PreflightFileApi& files) {
    if (context.familyConflict) {
        context.messageText = u"检测到用户级和系统级存在多个历史版本，请先卸载多余版本后重试。";
        events(u"event=install_preflight_blocked reason=product_family_context_conflict");
        return false;
    }
    // Tested before the scope, so this conflict also stops a run for all users.
    if (context.policyConflict) {
        context.messageText = u"系统策略已禁用用户级安装，请先卸载当前账户中的旧版本。";
        events(u"event=install_preflight_blocked reason=existing_user_install_policy_conflict install_scope=" +
               std::u16string(ScopeWord(context.installScope)) + u" disable_user_installs=1");
        return false;
    }
    // For all users the elevated installation decides.
    if (context.installScope != InstallScope::CurrentUser) return true;
    const DWORD error = FolderError(context.installDir, files);
    if (error == ERROR_SUCCESS) return true;
    context.messageText = u"此目录不可写，请改用默认位置或先卸载旧版。";
    events(u"event=install_preflight_blocked reason=directory_not_writable error=" + Decimal(error) +
           u" install_scope=current_user install_dir=" + Quoted(context.installDir));
    return false;
}

}  // namespace setup
