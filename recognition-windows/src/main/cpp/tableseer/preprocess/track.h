// One region track kept by a session from update to update.
#pragma once

#include <cstdint>
#include <string>

#include "records.h"

namespace tableseer {

struct ActiveRegionTrack {
    std::string id;
    PixelRect box;
    PixelRect anchorBox;
    int32_t hits = 0;
    int32_t misses = 0;
    bool regionReported = false;
    bool exitEmitted = false;
    bool anchored = false;
    std::string label;
};

}  // namespace tableseer
