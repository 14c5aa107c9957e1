// Second stage of the card ROI detector: the bounded correlation search around each candidate and the greedy
// overlap suppression of all accepted placements.
#pragma once

#include <cstdint>
#include <vector>

#include "mask.h"
#include "prepared_templates.h"

namespace tableseer {

constexpr double kRoiScoreThreshold = 0.7;
constexpr double kRoiAcceptSlack = 1e-7;
constexpr double kRoiBoundSlack = 1e-5;
constexpr double kRoiOverlapLimit = 0.3;

struct RoiMatch {
    PixelRect box;
    float score = 0;
};

// Search margin of a template: max(4, height / 6).
int searchMargin(const GlyphTemplate& t);

// Normalised cross-correlation of the mask under `t` placed at (x, y), or nothing when the placement is skipped
// (no or only mask pixels, zero deviation, or a tile bound below the threshold).
struct PlacementScore {
    bool evaluated = false;  // false: skipped before the correlation sum (no deviation, or the tile bound)
    bool screened = false;   // true: rejected by the integer screen; `score` is then an upper bound
    double score = 0;
};
PlacementScore scorePlacement(const ColorMask& mask, const GlyphTemplate& t, int x, int y);

// Tries every placement of each template in the square around the candidate's centre and appends the accepted
// ones to `matches`; every placement visited adds to `windowsEvaluated`.
void searchCandidate(const ColorMask& mask, const MaskComponent& candidate,
                     const std::vector<const GlyphTemplate*>& templates, std::vector<RoiMatch>& matches,
                     int32_t& windowsEvaluated);

// Sorts by score descending, then left, then top ascending, and drops every match that overlaps a kept one by
// more than kRoiOverlapLimit of the smaller area.
std::vector<RoiMatch> suppressOverlaps(std::vector<RoiMatch> matches);

}  // namespace tableseer
