#include "origin_result.h"

namespace setupwright {

OriginResult CurrentOrigin{std::string(kOriginNoStream), {}, {}};

OriginResult OriginWithStatus(std::string_view status) { return OriginResult{std::string(status), {}, {}}; }

OriginResult OriginFoundToken(std::string_view token, std::string_view transport) {
    return OriginResult{std::string(kOriginFound), std::string(token), std::string(transport)};
}

bool IsValidOriginToken(std::string_view text) {
    if (text.size() != kOriginTokenLength) return false;
    for (const char c : text) {
        const bool ok =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::vector<std::string> SplitAcceptedDownloadHosts(std::string_view setting) {
    std::vector<std::string> hosts;
    size_t start = 0;
    while (start < setting.size()) {
        const size_t comma = setting.find(',', start);
        if (comma == std::string_view::npos) {
            hosts.emplace_back(setting.substr(start));
            break;
        }
        hosts.emplace_back(setting.substr(start, comma - start));
        start = comma + 1;
    }
    return hosts;
}

}  // namespace setupwright
