// What every origin parser's result must satisfy, whatever its input: a status the parser may give, and a
// valid token with the expected transport exactly when the status is "found".
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "origin_result.h"

namespace setupwright::fuzz {

inline void CheckOrigin(const OriginResult& r, std::initializer_list<std::string_view> statuses,
                        std::string_view foundTransport) {
    bool known = false;
    for (const std::string_view s : statuses) known = known || r.status == s;
    if (!known) std::abort();
    if (r.status == kOriginFound) {
        if (!IsValidOriginToken(r.token) || r.transport != foundTransport) std::abort();
    } else if (!r.token.empty() || !r.transport.empty()) {
        std::abort();
    }
}

}  // namespace setupwright::fuzz
