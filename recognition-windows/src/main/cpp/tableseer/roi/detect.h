// The card ROI detector behind detectRoiNative: colour mask, components and candidates, template choice,
// bounded correlation search and overlap suppression, with stage times and counters.
#pragma once

#include <cstdint>
#include <vector>

#include "match.h"

namespace tableseer {

// Every field is added to, never assigned: hand in a zeroed block per call.
struct RoiDetectionStats {
    double maskStageMs = 0;
    double matchStageMs = 0;
    int32_t pixels = 0;
    int32_t components = 0;
    int32_t candidates = 0;
    int32_t windowsEvaluated = 0;
    int32_t matchesKept = 0;
};

constexpr size_t kRoiHeaderLength = 8;
constexpr size_t kRoiValuesPerMatch = 5;

// The system's monotonic high-resolution counter in milliseconds (whole nanoseconds / 1e6).
double monotonicNowMs();

// Boxes of the glyph in width x height ARGB pixels (rows without gaps), in suppression order. `stats` may be
// null. No pixels, or a width or height below 1, give an empty list and touch no statistics.
std::vector<RoiMatch> detectDragonRois(const int32_t* pixels, int width, int height, RoiDetectionStats* stats);

// The result array's values: the 8-value header, then left, top, right, bottom (each plus its offset) and
// score of every match.
std::vector<float> roiResultValues(const std::vector<RoiMatch>& matches, const RoiDetectionStats& stats,
                                   int32_t offsetX, int32_t offsetY);

}  // namespace tableseer
