#include "elevated_install.h"

#include "command_line.h"
#include "log_path_rule.h"
#include "product.h"
#include "text.h"

namespace setupwright {
namespace {

std::u16string Flag(bool value) { return value ? u"1" : u"0"; }

bool IsTokenUnit(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
}

// The token rule over the command line's UTF-16 value; a valid one narrows to ASCII unit by unit.
std::optional<std::string> TokenFromArgument(std::u16string_view value) {
    if (value.size() != kOriginTokenLength) return std::nullopt;
    std::string token;
    for (char16_t c : value) {
        if (!IsTokenUnit(c)) return std::nullopt;
        token.push_back(static_cast<char>(c));
    }
    return token;
}

// A handed-over token against the own origin: "conflict" and another token refuse it; the same token keeps
// the own transport; any other own status adopts it.
bool AdoptToken(OriginResult& own, const std::string& token) {
    if (own.status == kOriginConflict) return false;
    if (own.status == kOriginFound) return own.token == token;
    own = OriginFoundToken(token, kTransportElevatedHandoff);
    return true;
}

}  // namespace

bool IsElevatedMode(const std::vector<std::u16string>& args) { return args.size() >= 2 && args[1] == kElevatedSwitch; }

std::u16string BuildElevatedParameters(const ElevatedHandoff& handoff) {
    using setup::QuoteCommandLineArg;
    std::u16string text(kElevatedSwitch);
    text += u" --install-dir " + QuoteCommandLineArg(handoff.installDir);
    text += u" --payload-name " + QuoteCommandLineArg(handoff.payloadName);
    text += u" --log-path " + QuoteCommandLineArg(handoff.logPath);
    text += u" --desktop-shortcut " + QuoteCommandLineArg(Flag(handoff.desktopShortcut));
    text += u" --same-version " + QuoteCommandLineArg(Flag(handoff.sameVersion));
    text += u" --origin-existing " + QuoteCommandLineArg(Flag(handoff.existingInstall));
    if (IsValidOriginToken(handoff.origin.token) && handoff.origin.transport != kTransportCertificate) {
        text += u" --origin-token " + QuoteCommandLineArg(setup::WidenAscii(handoff.origin.token));
    }
    for (const std::u16string& code : handoff.removeCodes) text += u" --remove-product " + QuoteCommandLineArg(code);
    return text;
}

ElevatedRequest DefaultElevatedRequest(OriginResult ownOrigin) {
    ElevatedRequest request;
    request.packageName = setup::DefaultPackageName();
    request.origin = std::move(ownOrigin);
    return request;
}

uint32_t ReadElevatedArguments(const std::vector<std::u16string>& args, ElevatedRequest& request,
                               bool (*validPackageName)(std::u16string_view)) {
    // Pairs from the third argument on; a last switch without a value is ignored.
    for (size_t i = 2; i + 1 < args.size(); i += 2) {
        const std::u16string& name = args[i];
        const std::u16string& value = args[i + 1];
        if (name == u"--install-dir") {
            request.installDir = value;
        } else if (name == u"--payload-name") {
            request.packageName = value;
        } else if (name == u"--log-path") {
            request.logPath = value;
        } else if (name == u"--desktop-shortcut") {
            request.desktopShortcut = value == u"1";
        } else if (name == u"--same-version") {
            request.sameVersion = value == u"1";
        } else if (name == u"--origin-existing") {
            request.existingInstall = value == u"1";
        } else if (name == u"--remove-product") {
            if (!IsBracedProductCode(value)) return elevated::kBadArguments;
            request.removeCodes.push_back(value);
        } else if (name == u"--origin-token") {
            const std::optional<std::string> token = TokenFromArgument(value);
            if (!token || !AdoptToken(request.origin, *token)) return elevated::kBadArguments;
        } else {
            return elevated::kBadArguments;
        }
    }
    // A double quote in the folder would end the INSTALLDIR value and add properties of the caller's choosing.
    const bool folderOk =
        setup::IsDriveForm(request.installDir) && request.installDir.find(u'"') == std::u16string::npos;
    // The log is written and replaced with the elevated rights: only the installer log in the log folder.
    const bool logOk = setup::IsSafeLogPathForm(request.logPath, setup::kMsiInstallLogName);
    if (!folderOk || !validPackageName(request.packageName) || !logOk) return elevated::kBadArguments;
    return 0;
}

}  // namespace setupwright
