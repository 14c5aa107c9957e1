#include "msi_rules.h"

#include <limits>
#include <string>

#include "text.h"

namespace setup {
namespace {

int32_t Saturate(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int64_t Magnitude(int32_t value) { return value < 0 ? -static_cast<int64_t>(value) : value; }

bool IsActionUnit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::optional<std::u16string> BuildMsiCommandLine(InstallScope scope, std::u16string_view installDir,
                                                  bool desktopShortcut) {
    if (installDir.find(u'"') != std::u16string_view::npos) return std::nullopt;
    std::u16string line = u"REBOOT=ReallySuppress ALLUSERS=2 ";
    line += scope == InstallScope::AllUsers ? u"MSIINSTALLPERUSER=\"\" " : u"MSIINSTALLPERUSER=1 ";
    line += u"INSTALLDIR=\"";
    line += installDir;
    line += u"\" JP_INSTALL_DESKTOP_SHORTCUT=";
    line += desktopShortcut ? u"1" : u"0";
    return line;
}

uint32_t ForceRepairInstall(const InstallCall& install, const EventWriter& events, const std::u16string& commandLine,
                            bool writeEvents) {
    const uint32_t first = install(commandLine + u" ADDLOCAL=ALL REINSTALLMODE=amus");
    // 3010 and 1641 included: a first pass that wants a restart gets no second pass.
    if (first != 0) return first;
    if (writeEvents) events(u"event=same_version_force_repair_second_pass");
    return install(commandLine + u" REINSTALL=ALL REINSTALLMODE=amus");
}

uint32_t InstallPackageWithRetry(const InstallCall& install, const EventWriter& events,
                                 const std::u16string& commandLine, bool sameVersion, bool writeEvents) {
    if (sameVersion) return ForceRepairInstall(install, events, commandLine, writeEvents);
    const uint32_t result = install(commandLine);
    if (result != result::kOtherVersion) return result;
    if (writeEvents) events(u"event=same_version_reinstall_retry msi_result=1638");
    return ForceRepairInstall(install, events, commandLine, writeEvents);
}

int32_t ApplyProgressRecord(InstallContext& context, int32_t f1, int32_t f2, int32_t f3) {
    switch (f1) {
        case 0: {  // reset
            context.progressBackward = f3;
            const int64_t total = Magnitude(f2);
            context.progressTotal = total > 1 ? Saturate(total) : 1;
            context.progressCurrent = f3 != 0 ? context.progressTotal : 0;
            break;
        }
        case 2: {  // progress report
            const int64_t current = context.progressCurrent;
            context.progressCurrent = Saturate(context.progressBackward != 0 ? current - f2 : current + f2);
            break;
        }
        case 3: {  // add to the total
            const int64_t total = static_cast<int64_t>(context.progressTotal) + f2;
            context.progressTotal = total > 1 ? Saturate(total) : 1;
            break;
        }
        default:
            break;
    }
    const int64_t divisor = context.progressTotal < 2 ? 1 : context.progressTotal;
    int64_t percent = static_cast<int64_t>(context.progressCurrent) * 100 / divisor;
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    return static_cast<int32_t>(12 + percent * 83 / 100);
}

bool IsValidPackageName(std::u16string_view name) {
    return name.size() >= 5 && name.find_first_of(u"\\/") == std::u16string_view::npos &&
           EqualsIgnoreCase(name.substr(name.size() - 4), u".msi");
}

std::u16string FailedActionFromLogBytes(std::string_view bytes) {
    std::string narrowed;
    if (bytes.size() > 4 && bytes.find('\0') != std::string_view::npos) {
        narrowed.reserve(bytes.size() / 2);
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            narrowed.push_back(bytes[i + 1] == '\0' ? bytes[i] : '?');
        }
        bytes = narrowed;
    }
    static constexpr std::string_view kMarker = "Return value 3.";
    constexpr size_t kNone = std::string_view::npos;
    // One forward pass: the last line feed, ". " and ": " seen so far are kept as the scan moves, so a log of
    // repeated lines costs linear time.
    size_t newline = kNone, dot = kNone, colon = kNone;
    for (size_t p = 0; p < bytes.size(); ++p) {
        if (p > 0 && bytes[p] == ' ') {
            if (bytes[p - 1] == '.') dot = p - 1;
            if (bytes[p - 1] == ':') colon = p - 1;
        }
        if (bytes[p] == '\n') newline = p;
        if (bytes.compare(p, kMarker.size(), kMarker) != 0) continue;
        const bool placed = colon != kNone && dot != kNone && (newline == kNone || colon > newline) && colon + 2 < dot;
        if (placed) {
            const std::string_view candidate = bytes.substr(colon + 2, dot - colon - 2);
            bool plain = candidate != "INSTALL" && candidate.size() <= 72;
            for (char c : candidate) plain = plain && IsActionUnit(c);
            if (plain) return WidenAscii(candidate);
        }
        // The marker cannot overlap itself: the scan simply goes on past it.
        p += kMarker.size() - 1;
    }
    return {};
}

}  // namespace setup
