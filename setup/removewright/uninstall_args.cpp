/*
 * Reads the uninstaller's switches into an UninstallArgs and builds the execute line for the copy.
 * Both functions spell the switch names out separately, so renaming one here means changing it in
 * both.
 */
#include "uninstall_args.h"

#include "command_line.h"

namespace removewright {

std::optional<UninstallArgs> ReadUninstallSwitches(const std::vector<std::u16string>& args) {
    UninstallArgs parsed;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::u16string& arg = args[i];
        if (arg == u"--zunth-uninstall-execute") {
            parsed.executeMode = true;
            continue;
        }
        std::u16string* value = nullptr;
        if (arg == u"--product-code") {
            value = &parsed.productCode;
        } else if (arg == u"--log-path") {
            value = &parsed.logPath;
        } else {
            return std::nullopt;
        }
        // The increment below consumes the value, so the loop's own step lands on the next switch:
        // a switch at 1 moves i to 2, then 3.
        if (i + 1 >= args.size()) return std::nullopt;
        *value = args[++i];
    }
    if (parsed.productCode.empty()) return std::nullopt;
    return parsed;
}

std::u16string BuildExecuteParameters(const std::u16string& productCode, const std::u16string& logPath) {
    return u"--zunth-uninstall-execute --product-code " + setup::QuoteCommandLineArg(productCode) + u" --log-path " +
           setup::QuoteCommandLineArg(logPath);
}

}  // namespace removewright
