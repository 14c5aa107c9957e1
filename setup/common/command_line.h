// The quoting rule for the command lines the installer and the uninstaller build for their second
// instances: CommandLineToArgvW gives back exactly the quoted text.
#pragma once

#include <string>
#include <string_view>

namespace setup {

// Always quoted, also a value without blanks; the empty value becomes two double quotes.
std::u16string QuoteCommandLineArg(std::u16string_view text);

}  // namespace setup
