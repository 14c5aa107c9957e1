// Fuzz target of the failed-action scanner: any bytes give an empty result or an action name of the
// accepted form, and only from a log that holds the marker.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "msi_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string action = setup::FailedActionFromLogBytes(bytes);
    if (action.empty()) return 0;
    if (action.size() > 72 || action == u"INSTALL") __builtin_trap();
    for (char16_t c : action) {
        const bool plain =
            (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
        if (!plain) __builtin_trap();
    }
    std::string marker = "Return value 3.";
    std::string wideMarker;
    for (char c : marker) wideMarker += std::string{c, '\0'};
    if (bytes.find(marker) == std::string_view::npos && bytes.find(wideMarker) == std::string_view::npos)
        __builtin_trap();
    return 0;
}
