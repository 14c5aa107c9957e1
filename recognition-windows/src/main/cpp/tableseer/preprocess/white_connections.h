// White-component connections: on demand, which named boxes each white area that starts inside a search box
// reaches, on the last update's white flags. Changes only the session's search scratch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records.h"
#include "session.h"

namespace tableseer {

struct NamedRect {
    std::string name;
    PixelRect rect;
};

struct WhiteComponentEntry {
    std::string id;
    std::vector<std::string> names;
};

struct WhiteConnectionResult {
    std::vector<WhiteComponentEntry> entries;
};

WhiteConnectionResult detectWhiteComponentConnections(ActiveRegionSession& session, int64_t frameRef,
                                                      const NormalizedBox& box, const std::vector<std::string>& names,
                                                      const std::vector<NormalizedBox>& boxes);

}  // namespace tableseer
