/*
 * Chooses the package name for an installation and builds the texts around it: messages in Chinese
 * for the user and one-line "event=" records of key=value fields for the log. The functions keep
 * no state and write nothing themselves; they turn the context, counts and error codes they are
 * given into strings. A failure to extract or verify has a matching pair, one text for the user
 * and one event with more detail.
 */
#include "install_worker.h"

#include "event_line.h"
#include "product.h"
#include "text.h"

namespace setupwright {
namespace {

using setup::Decimal;

std::u16string Flag(bool value) { return value ? u"1" : u"0"; }

}  // namespace

// Tells the user that the version registration had not settled after the installation, and to
// contact support with the installation log.
const char16_t kPostconditionFailedText[] = u"安装完成后检测到版本注册未收敛，请联系客服并提供安装日志。";

std::u16string ChoosePayloadName(const setup::InstallContext& context, bool (*validPackageName)(std::u16string_view)) {
    // Windows Installer remembers the file name a product was installed from, so reinstalling the
    // same version keeps that name. A name the validator refuses falls back to the default, as
    // does any other version.
    if (context.sameVersion && validPackageName(context.existingPackageName)) return context.existingPackageName;
    return setup::DefaultPackageName();
}

std::u16string ExtractFailedText(const ExtractFailureReport& failure) {
    return u"安装包解压失败：" + failure.stage + u"（错误 " + Decimal(failure.win32Error) + u"）。";
}

std::u16string ExtractFailedEvent(const ExtractFailureReport& failure) {
    return u"event=payload_extract_failed stage=" + failure.stage + u" win32_error=" + Decimal(failure.win32Error) +
           u" resource_size=" + Decimal(failure.resourceSize);
}

std::u16string SignatureFailedText(uint32_t status) {
    // A missing root certificate has its own text because the user can cure it by going online and
    // updating. Other statuses are shown in decimal: 0x800B0100 appears as 2148204800.
    if (status == worker::kUntrustedRoot) return u"系统缺少签名根证书。请连接网络、完成 Windows 根证书更新后重试。";
    return u"安装包签名验证失败（错误 " + Decimal(status) + u"）。";
}

std::u16string SignatureFailedEvent(uint32_t status, bool onlineRetry) {
    return u"event=payload_signature_failed wintrust_status=" + Decimal(status) + u" online_retry=" + Flag(onlineRetry);
}

std::u16string InstallStartedEvent(const setup::InstallContext& context, std::u16string_view payloadName) {
    const bool allUsers = context.installScope == setup::InstallScope::AllUsers;
    std::u16string text = u"event=install_started version=";
    text += setup::product::kVersion;
    text += u" startup_id=" + context.startupId;
    text += u" reinstall=" + Flag(context.sameVersion);
    text += u" install_scope=";
    text += setup::ScopeWord(context.installScope);
    text += u" disable_user_installs=" + Flag(context.disableUserInstalls);
    // Derived from the scope alone: an all-users installation logs 1, any other 0.
    text += u" elevation_requested=" + Flag(allUsers);
    text += u" migration_remove_count=" + Decimal(context.migrateProductCodes.size());
    // The package name and folder go through Quoted, unlike the flags, counts and words before
    // them.
    text += u" payload_name=" + setup::Quoted(payloadName);
    text += u" install_dir=" + setup::Quoted(context.installDir);
    return text;
}

std::u16string PostconditionFailedEvent(const PostconditionCounts& counts) {
    return u"event=install_postcondition_failed current_count=" + Decimal(counts.current) + u" legacy_count=" +
           Decimal(counts.legacy) + u" branded_registration_count=" + Decimal(counts.branded);
}

// Repeats the startup_id of install_started, so the two records of one run can be matched. The
// cancelled flag and msi_result both come from the same result code.
std::u16string InstallCompletedEvent(const setup::InstallContext& context, uint32_t result, bool logRetained,
                                     std::u16string_view failedAction) {
    const bool allUsers = context.installScope == setup::InstallScope::AllUsers;
    std::u16string text = u"event=install_completed install_scope=" +
                          std::u16string(setup::ScopeWord(context.installScope)) + u" startup_id=" + context.startupId +
                          u" elevation_requested=" + Flag(allUsers) + u" elevation_cancelled=" +
                          Flag(setup::IsCancelResult(result)) + u" msi_result=" + Decimal(result) +
                          u" failed_msi_log_retained=" + Flag(logRetained);
    // Left out entirely when no action is known, so a reader of the log cannot count on this
    // field.
    if (!failedAction.empty()) text += u" msi_failed_action=" + std::u16string(failedAction);
    return text;
}

}  // namespace setupwright
