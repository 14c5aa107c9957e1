#include "launcher.h"

#include <shlobj.h>
#include <tlhelp32.h>

#include <vector>

#include "folders.h"
#include "inside_location.h"
#include "product.h"
#include "system_calls.h"
#include "text.h"
#include "uninstall_args.h"
#include "uninstall_texts.h"
#include "wide.h"
#include "win32/owners.h"

namespace removewright {

using setup::FromWide;
using setup::Wide;

namespace {

constexpr DWORD kMoreData = 234;         // ERROR_MORE_DATA
constexpr DWORD kUnknownProduct = 1605;  // ERROR_UNKNOWN_PRODUCT
constexpr DWORD kAppRunning = 1618;      // the application runs from its install location
constexpr DWORD kUserExit = 1602;
constexpr DWORD kInstallFailure = 1603;
constexpr DWORD kLongPath = 32768;

// ShellExecuteExW reads the layout from cbSize; a 32-bit build, where the record is smaller, stops
// here.
static_assert(sizeof(SHELLEXECUTEINFOW) == 112, "the start record of a 64-bit program");

// A path as GetFullPathNameW expands it; empty when it cannot.
std::u16string FullPath(const std::u16string& path) {
    std::vector<wchar_t> buffer(kLongPath, L'\0');
    const DWORD length = GetFullPathNameW(Wide(path), kLongPath, buffer.data(), nullptr);
    // A result of the buffer's size or more is the size needed, not the length of a written path.
    if (length == 0 || length >= kLongPath) return {};
    return FromWide(buffer.data(), length);
}

void Box(const BoxText& box, UINT style) { sys::ShowBox(Wide(box.text), Wide(box.caption), style); }

}  // namespace

std::u16string OwnProgramPath() {
    std::vector<wchar_t> buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (length == 0) return {};
        // A cut-off path fills the buffer, so only a length that leaves room to spare counts as
        // whole. Otherwise the buffer doubles, from 260 to 520 and on.
        if (length < buffer.size() - 1) return FromWide(buffer.data(), length);
        buffer.assign(buffer.size() * 2, L'\0');
    }
}

bool IsRelatedProduct(const setup::MsiApi& msi, const std::u16string& productCode) {
    const std::u16string upgradeCode(setup::product::kUpgradeCode);
    for (DWORD index = 0;; ++index) {
        wchar_t related[40] = {};
        // The end of the list and a real error both end the search as "not related". A product
        // code takes 38 characters and a terminator, which fits in 40.
        if (msi.EnumRelatedProducts(Wide(upgradeCode), 0, index, related) != ERROR_SUCCESS) return false;
        if (setup::EqualsIgnoreCase(FromWide(related), productCode)) return true;
    }
}

std::u16string GetProductProperty(const setup::MsiApi& msi, const std::u16string& productCode,
                                  const char16_t* property) {
    DWORD length = 0;
    // Without a buffer the call only reports the length, which leaves out the terminator; hence
    // the extra character in the buffer and in the capacity of the second call.
    UINT result = msi.GetProductInfo(Wide(productCode), Wide(property), nullptr, &length);
    if (result != ERROR_SUCCESS && result != kMoreData) return {};
    std::vector<wchar_t> value(length + 1, L'\0');
    DWORD capacity = length + 1;
    result = msi.GetProductInfo(Wide(productCode), Wide(property), value.data(), &capacity);
    if (result != ERROR_SUCCESS) return {};
    return FromWide(value.data());
}

bool IsAppRunning(const std::u16string& location) {
    win32::ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return false;
    const std::u16string fullLocation = FullPath(location);
    const DWORD self = GetCurrentProcessId();
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    std::vector<wchar_t> image(kLongPath, L'\0');
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        // The program may itself lie inside the location and would then find itself.
        if (entry.th32ProcessID == self) continue;
        win32::ScopedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
        // Processes that cannot be opened or asked for their image are passed over, so they never
        // block the removal.
        if (!process) continue;
        // The query overwrites length with the size it wrote, so each round must set it back to
        // the capacity.
        DWORD length = kLongPath;
        if (!QueryFullProcessImageNameW(process.get(), 0, image.data(), &length)) continue;
        if (LiesInsideLocation(FullPath(FromWide(image.data(), length)), fullLocation)) return true;
    }
    return false;
}

bool CopySelfToTemp(std::u16string& copyPath, std::u16string& copyFolder) {
    const std::u16string temp = setup::SystemTempFolder();
    if (temp.empty()) return false;
    GUID guid{};
    const HRESULT created = sys::NewGuid(&guid);
    if (FAILED(created)) {
        // CoCreateGuid reports through its result, not through the thread's last error.
        SetLastError(DWORD(created));
        return false;
    }
    wchar_t guidText[64] = {};
    if (sys::FormatGuid(guid, guidText, 64) == 0) {
        // StringFromGUID2 reports a short buffer by returning 0, not through the last error, so a
        // cause is set for the caller.
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    copyFolder = temp + u"ZUNTH-Uninstall-" + FromWide(guidText);
    // This fails when the folder already exists, so from here on the folder is this run's own and
    // may be removed if the copying fails.
    if (!CreateDirectoryW(Wide(copyFolder), nullptr)) return false;
    copyPath = copyFolder + u"\\removewright.exe";
    if (!CopyFileW(Wide(OwnProgramPath()), Wide(copyPath), TRUE)) {
        // RemoveDirectoryW can change the last error, so the cause of the failed copy is kept
        // around it.
        const DWORD error = GetLastError();
        RemoveDirectoryW(Wide(copyFolder));
        SetLastError(error);
        return false;
    }
    return true;
}

std::u16string UninstallLogPath() {
    wchar_t appData[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData))) return {};
    const std::u16string folder = FromWide(appData) + u"\\" + setup::LogFolderName();
    // "Already exists" counts only for a folder: a file of that name holds no log.
    if (!setup::EnsureFolder(folder)) return {};
    return folder + u"\\" + std::u16string(setup::kMsiUninstallLogName);
}

void ShowLaunchFailure(DWORD code, const std::u16string& logPath) {
    Box(LaunchFailureBox(code, logPath), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

DWORD UninstallLauncher(const setup::MsiApi& msi, const std::u16string& productCode) {
    if (!IsRelatedProduct(msi, productCode)) {
        ShowLaunchFailure(kUnknownProduct, u"");
        return kUnknownProduct;
    }
    const std::u16string location = GetProductProperty(msi, productCode, u"InstallLocation");
    if (!location.empty() && IsAppRunning(location)) {
        Box({AppRunningText(), FailureCaption(), BoxKind::Error}, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
        return kAppRunning;
    }
    if (sys::ShowBox(Wide(ConfirmText()), Wide(ConfirmCaption()),
                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_SETFOREGROUND) != IDYES) {
        return kUserExit;
    }

    std::u16string copyPath;
    std::u16string copyFolder;
    if (!CopySelfToTemp(copyPath, copyFolder)) {
        const DWORD error = GetLastError();
        ShowLaunchFailure(error, u"");
        return error;
    }

    const std::u16string logPath = UninstallLogPath();
    const std::u16string parameters = BuildExecuteParameters(productCode, logPath);
    DWORD versionLength = 0;
    const UINT perMachine = msi.GetProductInfoEx(Wide(productCode), nullptr, MSIINSTALLCONTEXT_MACHINE,
                                                 L"VersionString", nullptr, &versionLength);
    const wchar_t* verb = (perMachine == ERROR_SUCCESS || perMachine == kMoreData) ? L"runas" : L"open";

    SHELLEXECUTEINFOW start{};
    start.cbSize = sizeof start;
    start.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
    start.lpVerb = verb;
    start.lpFile = Wide(copyPath);
    start.lpParameters = Wide(parameters);
    start.nShow = SW_SHOWNORMAL;
    if (sys::StartProgram(&start)) {
        if (start.hProcess != nullptr) CloseHandle(start.hProcess);
        return ERROR_SUCCESS;
    }
    DWORD error = GetLastError();
    // A failed start that left no error must not read as "started".
    if (error == ERROR_SUCCESS) error = kInstallFailure;
    DeleteFileW(Wide(copyPath));
    RemoveDirectoryW(Wide(copyFolder));
    // The copy never ran, so no log of this attempt exists; a file at the log path is an older removal's.
    ShowLaunchFailure(error, u"");
    return error;
}

}  // namespace removewright
