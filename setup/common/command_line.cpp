#include "command_line.h"

namespace setup {

std::u16string QuoteCommandLineArg(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size() + 2);
    out.push_back(u'"');
    size_t backslashes = 0;
    for (char16_t c : text) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a double quote: doubled there, plus one to escape the quote.
        out.append(c == u'"' ? 2 * backslashes + 1 : backslashes, u'\\');
        out.push_back(c);
        backslashes = 0;
    }
    out.append(2 * backslashes, u'\\');
    out.push_back(u'"');
    return out;
}

}  // namespace setup
