// Test helper: colour rules of one strong channel, for painting rings, hand colours and specks.
#pragma once

#include "records.h"

namespace tableseer {

// Byte `channel` at least 200, the other two at most 80; no spread, dominance or difference test.
inline ColorRule channelRule(int channel) {
    ColorRule r;
    r.c0Min = channel == 0 ? 200 : 0;
    r.c0Max = channel == 0 ? 255 : 80;
    r.c1Min = channel == 1 ? 200 : 0;
    r.c1Max = channel == 1 ? 255 : 80;
    r.c2Min = channel == 2 ? 200 : 0;
    r.c2Max = channel == 2 ? 255 : 80;
    r.maxSpread = -1;
    r.dominantChannel = -1;
    r.minDominance = -1;
    return r;
}

}  // namespace tableseer
