// One installation run over a scripted engine: result, message text and event lines.
#include "install_worker.h"

#include <gtest/gtest.h>

#include <deque>

#include "text.h"

namespace setupwright {
namespace {

// Has to lie in the folder that InstallerLogFolder() of the fake returns, as the expected copy of
// a failed log is placed there.
constexpr char16_t kLogPath[] = u"C:\\L\\BrinmoorWindowsInstaller\\msi-install.log";

// Stands in for everything the worker does to the system. The first group of fields scripts the
// outcomes, and its defaults describe a run in which all steps succeed, so a row sets only what
// differs. The second group records what the worker did.
struct FakeWorker {
    bool extractOk = true;
    ExtractFailureReport extractFailure{u"write_payload", 112, 4096};
    bool signatureOk = true;
    uint32_t signatureStatus = 0;
    bool onlineRetry = false;
    std::u16string logPath = kLogPath;
    bool logFolderMade = true;
    uint32_t elevatedResult = 0;
    // Results for successive per-user installs, taken from the front; once empty, an install
    // returns 0.
    std::deque<uint32_t> installResults;
    bool postconditionOk = true;
    // Three different numbers, so that counts swapped in the event line would be noticed.
    PostconditionCounts counts{2, 0, 1};
    bool saveOriginOk = true;
    bool copyOk = true;
    std::u16string failedAction;

    std::vector<std::u16string> events;
    // Only some steps leave an entry here. Extraction, the signature check, making the log folder
    // and the postcondition do not, which matters to tests that use a position in this list.
    std::vector<std::u16string> calls;
    std::vector<int> progress;
    std::vector<uint32_t> results;
    std::u16string extractedName;

    // Clears both paths as well, so the paths the worker uses later must come from a new
    // extraction.
    void RemoveExtractedPayload(setup::InstallContext& c) {
        calls.push_back(u"remove payload");
        c.tempDir.clear();
        c.payloadPath.clear();
    }
    void PostProgress(setup::WindowHandle, int percent) { progress.push_back(percent); }
    void PostResult(setup::WindowHandle, uint32_t code) { results.push_back(code); }
    // Five characters is the least that leaves a name before the extension: ".msi" has four and is
    // refused, "a.msi" passes. Separators are refused because the name is appended to the
    // temporary folder and must not lead elsewhere.
    static bool IsValidPackageName(std::u16string_view name) {
        return name.size() >= 5 && name.find_first_of(u"\\/") == std::u16string_view::npos &&
               setup::EndsWithIgnoreCase(name, u".msi");
    }
    // Both paths are set even when the extraction fails, while the failure report is filled only
    // then.
    bool ExtractPayload(const std::u16string& name, std::u16string& tempDir, std::u16string& path,
                        ExtractFailureReport& failure) {
        extractedName = name;
        tempDir = u"C:\\T\\ZUNTH-Installer-1";
        path = tempDir + u"\\" + name;
        if (!extractOk) failure = extractFailure;
        return extractOk;
    }
    // The status and the retry flag are written on success too; the return value alone decides.
    bool VerifyPayloadSignature(const std::u16string&, uint32_t& status, bool& retry) {
        status = signatureStatus;
        retry = onlineRetry;
        return signatureOk;
    }
    bool EnsureLogFolder() { return logFolderMade; }
    std::u16string MsiInstallLogPath() { return logPath; }
    void RemoveFile(const std::u16string& path) { calls.push_back(u"delete " + path); }
    void EnableLog(const std::u16string& path) { calls.push_back(u"log " + path); }
    void WriteEvent(std::u16string_view text) { events.emplace_back(text); }
    // Windows Installer fails a run whose log it cannot open (1622), as one in a folder that is not one.
    bool LogUnopenable(const std::u16string& log) const { return !log.empty() && !logFolderMade; }
    uint32_t RunElevatedInstall(const setup::InstallContext&, const std::u16string& name, const std::u16string& log) {
        calls.push_back(u"elevated " + name + u" " + log);
        // The elevated run gets its log path as an argument, so an empty path means no log and
        // cannot end in 1622.
        return LogUnopenable(log) ? 1622 : elevatedResult;
    }
    uint32_t RunPerUserInstall(setup::InstallContext& c) {
        calls.push_back(u"install " + c.payloadPath);
        // EnableLog reports nothing itself, so a log that cannot be opened shows only here. The
        // loop looks for an earlier "log " entry and takes the path after those four characters. A
        // worker that switched on the log without a usable folder would get 1622 instead of the 0
        // its row expects.
        for (const std::u16string& call : calls) {
            if (call.rfind(u"log ", 0) == 0 && LogUnopenable(call.substr(4))) return 1622;
        }
        if (installResults.empty()) return 0;
        const uint32_t r = installResults.front();
        installResults.pop_front();
        return r;
    }
    bool CheckInstallPostcondition(setup::InstallScope, const std::u16string&, PostconditionCounts& c) {
        // The counts are handed out in both cases, as the failure event prints them.
        c = counts;
        return postconditionOk;
    }
    bool SaveInstallOrigin(const std::u16string&, bool) {
        calls.push_back(u"save origin");
        return saveOriginOk;
    }
    std::u16string InstallerLogFolder() { return u"C:\\L\\BrinmoorWindowsInstaller"; }
    bool CopyLogFile(const std::u16string& from, const std::u16string& to) {
        calls.push_back(u"copy " + from + u" " + to);
        return copyOk;
    }
    std::u16string FailedActionFromLog(const std::u16string&) { return failedAction; }
};

setup::InstallContext Context(setup::InstallScope scope) {
    setup::InstallContext c;
    c.installScope = scope;
    c.startupId = u"0f8fad5b-d9cb-469f-a165-70867728950e";
    c.installDir = u"C:\\Users\\u\\AppData\\Local\\BrinmoorWindows";
    return c;
}

// The context leaves sameVersion alone, so the payload carries the default name for version
// 0.1.94.
const std::u16string kStartedUser =
    u"event=install_started version=0.1.94 startup_id=0f8fad5b-d9cb-469f-a165-70867728950e reinstall=0 "
    u"install_scope=current_user disable_user_installs=0 elevation_requested=0 migration_remove_count=0 "
    u"payload_name=\"Tallisk-0.1.94.msi\" install_dir=\"C:\\Users\\u\\AppData\\Local\\BrinmoorWindows\"";

// Builds the last event line of a run. Completed(u"current_user", false, false, 1603, true,
// u"InstallFiles") ends in msi_result=1603 failed_msi_log_retained=1
// msi_failed_action=InstallFiles.
std::u16string Completed(const char16_t* scope, bool elevated, bool cancelled, uint32_t result, bool retained,
                         const char16_t* action = u"") {
    std::u16string t = u"event=install_completed install_scope=" + std::u16string(scope) +
                       u" startup_id=0f8fad5b-d9cb-469f-a165-70867728950e elevation_requested=" +
                       (elevated ? u"1" : u"0") + u" elevation_cancelled=" + (cancelled ? u"1" : u"0") +
                       u" msi_result=" + setup::Decimal(result) + u" failed_msi_log_retained=" +
                       (retained ? u"1" : u"0");
    // With an empty action the field is left out entirely, not written with an empty value.
    if (*action) t += u" msi_failed_action=" + std::u16string(action);
    return t;
}

struct WorkerCase {
    const char* what;
    setup::InstallScope scope;
    void (*script)(FakeWorker&);
    uint32_t result;
    // Empty when the worker has no text of its own; a plain installer error such as 1603 is passed
    // on only as the result.
    std::u16string messageText;
    std::vector<std::u16string> events;
};

// A failed extraction or signature check ends the run before install_started, so those rows expect
// a single event. Results 1602 and 1223 count as cancelled by the user: elevation_cancelled is 1,
// even for a per-user run, and no log is kept. In the all-users row with saveOriginOk false no
// save failure appears, because that scope does not save the origin here.
TEST(InstallWorker, Outcomes) {
    using S = setup::InstallScope;
    const std::u16string startedAll =
        u"event=install_started version=0.1.94 startup_id=0f8fad5b-d9cb-469f-a165-70867728950e reinstall=0 "
        u"install_scope=all_users disable_user_installs=0 elevation_requested=1 migration_remove_count=0 "
        u"payload_name=\"Tallisk-0.1.94.msi\" install_dir=\"C:\\Users\\u\\AppData\\Local\\BrinmoorWindows\"";
    const std::u16string post = u"安装完成后检测到版本注册未收敛，请联系客服并提供安装日志。";
    // clang-format off
    const WorkerCase cases[] = {
        {"extraction failed", S::CurrentUser, [](FakeWorker& w) { w.extractOk = false; }, 1619,
         u"安装包解压失败：write_payload（错误 112）。",
         {u"event=payload_extract_failed stage=write_payload win32_error=112 resource_size=4096"}},
        {"unsigned", S::CurrentUser,
         [](FakeWorker& w) {
             w.signatureOk = false;
             // The message and the event print the status in decimal: 0x800B0100 is 2148204800.
             w.signatureStatus = 0x800B0100;
         },
         0x800B0100, u"安装包签名验证失败（错误 2148204800）。",
         {u"event=payload_signature_failed wintrust_status=2148204800 online_retry=0"}},
        {"root missing after the online retry", S::CurrentUser,
         [](FakeWorker& w) {
             w.signatureOk = false;
             w.signatureStatus = 0x800B0109;
             // An untrusted root, 0x800B0109, that remains after the online retry gets its own
             // message and is returned as 0x800B0100. The event keeps the real status, 2148204809.
             w.onlineRetry = true;
         },
         0x800B0100, u"系统缺少签名根证书。请连接网络、完成 Windows 根证书更新后重试。",
         {u"event=payload_signature_failed wintrust_status=2148204809 online_retry=1"}},
        {"per-user success", S::CurrentUser, [](FakeWorker&) {}, 0, u"",
         {kStartedUser, Completed(u"current_user", false, false, 0, false)}},
        {"3010 with a holding postcondition", S::CurrentUser, [](FakeWorker& w) { w.installResults = {3010}; }, 3010, u"",
         {kStartedUser, Completed(u"current_user", false, false, 3010, false)}},
        {"origin record fails", S::CurrentUser, [](FakeWorker& w) { w.saveOriginOk = false; }, 0, u"",
         {kStartedUser, u"event=install_origin_save_failed", Completed(u"current_user", false, false, 0, false)}},
        {"postcondition fails", S::CurrentUser,
         [](FakeWorker& w) {
             w.postconditionOk = false;
             // The install itself returns 0 here. The failed postcondition turns that into 1603,
             // and the run is then treated like any failed one: the log is kept and the failed
             // action is read from it.
             w.failedAction = u"InstallFiles";
         },
         1603, post,
         {kStartedUser, u"event=install_postcondition_failed current_count=2 legacy_count=0 branded_registration_count=1",
          Completed(u"current_user", false, false, 1603, true, u"InstallFiles")}},
        {"per-user 1602", S::CurrentUser, [](FakeWorker& w) { w.installResults = {1602}; }, 1602, u"",
         {kStartedUser, Completed(u"current_user", false, true, 1602, false)}},
        {"per-user failure, copy fails", S::CurrentUser,
         [](FakeWorker& w) {
             w.installResults = {1603};
             w.copyOk = false;
             // The fake would name an action, but the expected line has none: when the copy of the
             // log fails, the action is left out too.
             w.failedAction = u"X";
         },
         1603, u"", {kStartedUser, Completed(u"current_user", false, false, 1603, false)}},
        {"declined elevation", S::AllUsers, [](FakeWorker& w) { w.elevatedResult = 1223; }, 1223, u"",
         {startedAll, Completed(u"all_users", true, true, 1223, false)}},
        {"elevated 87", S::AllUsers, [](FakeWorker& w) { w.elevatedResult = 87; }, 87, u"",
         {startedAll, Completed(u"all_users", true, false, 87, true)}},
        {"all users success: no record here", S::AllUsers, [](FakeWorker& w) { w.saveOriginOk = false; }, 0, u"",
         {startedAll, Completed(u"all_users", true, false, 0, false)}},
        {"no log folder", S::CurrentUser,
         [](FakeWorker& w) {
             w.logPath.clear();
             // With no log path there is nothing to keep, so the failure is reported with
             // failed_msi_log_retained=0.
             w.installResults = {1603};
         },
         1603, u"", {kStartedUser, Completed(u"current_user", false, false, 1603, false)}},
        {"log folder is a file: per user without a log", S::CurrentUser, [](FakeWorker& w) { w.logFolderMade = false; },
         0, u"", {kStartedUser, Completed(u"current_user", false, false, 0, false)}},
        {"log folder is a file: all users without a log", S::AllUsers, [](FakeWorker& w) { w.logFolderMade = false; },
         0, u"", {startedAll, Completed(u"all_users", true, false, 0, false)}},
    };
    // clang-format on
    for (const WorkerCase& c : cases) {
        FakeWorker w;
        c.script(w);
        setup::InstallContext context = Context(c.scope);
        RunInstallWorker(w, context);
        // Comparing the whole list also checks that the result is posted exactly once, on early
        // exits as well.
        EXPECT_EQ(w.results, std::vector<uint32_t>{c.result}) << c.what;
        EXPECT_EQ(context.messageText, c.messageText) << c.what;
        EXPECT_EQ(w.events, c.events) << c.what;
    }
}

TEST(InstallWorker, StepsOfAPerUserRun) {
    FakeWorker w;
    // A failing install makes the run go as far as copying the log; it also means that no "save
    // origin" entry may appear.
    w.installResults = {1603};
    setup::InstallContext context = Context(setup::InstallScope::CurrentUser);
    // Stands for a payload left from an earlier attempt, which has to be removed before the new
    // one is extracted.
    context.tempDir = u"old";
    RunInstallWorker(w, context);
    EXPECT_EQ(w.progress, (std::vector<int>{3, 8, 12}));
    // The old log is deleted before logging starts, so the log kept after a failure holds this run
    // only. Logging in turn has to be on before the install begins.
    EXPECT_EQ(w.calls, (std::vector<std::u16string>{
                           u"remove payload", std::u16string(u"delete ") + kLogPath, std::u16string(u"log ") + kLogPath,
                           u"install C:\\T\\ZUNTH-Installer-1\\Tallisk-0.1.94.msi",
                           std::u16string(u"copy ") + kLogPath +
                               u" C:\\L\\BrinmoorWindowsInstaller\\msi-install-last-failed.log"}));
}

TEST(InstallWorker, PayloadName) {
    // The existing package name is used again only for the same version and only if it is valid.
    // ".msi" is too short and "a\\b.msi" contains a separator, so both fall back to the default
    // name, as does a good name when the version differs.
    const struct {
        bool sameVersion;
        std::u16string existing;
        std::u16string chosen;
    } cases[] = {
        {true, u"Tallisk-0.1.94-x.msi", u"Tallisk-0.1.94-x.msi"},
        {true, u".msi", u"Tallisk-0.1.94.msi"},
        {true, u"a\\b.msi", u"Tallisk-0.1.94.msi"},
        {false, u"Tallisk-0.1.94-x.msi", u"Tallisk-0.1.94.msi"},
    };
    for (const auto& c : cases) {
        FakeWorker w;
        w.elevatedResult = 0;
        setup::InstallContext context = Context(setup::InstallScope::AllUsers);
        context.sameVersion = c.sameVersion;
        context.existingPackageName = c.existing;
        RunInstallWorker(w, context);
        EXPECT_EQ(w.extractedName, c.chosen) << c.existing.size();
        // The elevated install is the fourth recorded call, so another recorded step before it
        // would move this index. The check also shows that the chosen name reaches the elevated
        // run and not just the extraction.
        EXPECT_EQ(w.calls[3], u"elevated " + c.chosen + u" " + kLogPath);
    }
}

}  // namespace
}  // namespace setupwright
