#include "msi_install.h"

#include <string>

#include "event_log.h"
#include "msi_rules.h"
#include "win32/owners.h"
#include "wide.h"

namespace setup {
namespace {

InstallCall InstallOf(const MsiApi& msi, const std::u16string& packagePath) {
    return [&msi, &packagePath](const std::u16string& commandLine) -> uint32_t {
        return msi.InstallProduct(Wide(packagePath), Wide(commandLine));
    };
}

void WriteEvent(std::u16string_view text) { WriteEventLog(text); }

constexpr uint32_t kLogWindow = 2 * 1024 * 1024;

}  // namespace

uint32_t ForceRepairInstall(const MsiApi& msi, const std::u16string& packagePath, const std::u16string& commandLine,
                            bool writeEvents) {
    return ForceRepairInstall(InstallOf(msi, packagePath), &WriteEvent, commandLine, writeEvents);
}

uint32_t InstallPackageWithRetry(const MsiApi& msi, const std::u16string& packagePath,
                                 const std::u16string& commandLine, bool sameVersion, bool writeEvents) {
    return InstallPackageWithRetry(InstallOf(msi, packagePath), &WriteEvent, commandLine, sameVersion, writeEvents);
}

int WINAPI MsiProgressHandler(void* sink, UINT messageType, MSIHANDLE record) {
    if ((messageType & 0xFF000000u) != INSTALLMESSAGE_PROGRESS || record == 0 || sink == nullptr) return IDOK;
    const ProgressSink& target = *static_cast<const ProgressSink*>(sink);
    const int32_t f1 = target.msi->RecordGetInteger(record, 1);
    const int32_t f2 = target.msi->RecordGetInteger(record, 2);
    const int32_t f3 = target.msi->RecordGetInteger(record, 3);
    const int32_t value = ApplyProgressRecord(*target.context, f1, f2, f3);
    PostMessageW(target.context->mainWindow, kProgressMessage, static_cast<WPARAM>(value), 0);
    return IDOK;
}

uint32_t RunPerUserInstall(const MsiApi& msi, InstallContext& context, const std::u16string& packagePath) {
    const auto commandLine = BuildMsiCommandLine(context.installScope, context.installDir, context.desktopShortcut);
    if (!commandLine) return result::kBadArguments;
    // The call writes the previous owner back through its pointer: hand it a copy, never mainWindow itself.
    HWND owner = context.mainWindow;
    msi.SetInternalUI(INSTALLUILEVEL_NONE, &owner);
    ProgressSink sink{&context, &msi};
    msi.SetExternalUIRecord(&MsiProgressHandler, kProgressMessageFilter, &sink, nullptr);
    const uint32_t result = InstallPackageWithRetry(msi, packagePath, *commandLine, context.sameVersion, true);
    msi.SetExternalUIRecord(nullptr, 0, nullptr, nullptr);
    return result;
}

std::u16string FailedActionFromLog(const std::u16string& path) {
    win32::ScopedHandle file(CreateFileW(Wide(path), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return {};
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0) return {};
    const DWORD window = size.QuadPart < kLogWindow ? static_cast<DWORD>(size.QuadPart) : kLogWindow;
    LARGE_INTEGER start;
    start.QuadPart = size.QuadPart - window;
    if (!SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN)) return {};
    std::string bytes(window, '\0');
    DWORD read = 0;
    if (!ReadFile(file.get(), bytes.data(), window, &read, nullptr)) return {};
    bytes.resize(read);
    return FailedActionFromLogBytes(bytes);
}

}  // namespace setup
