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

// The placements (x0..x1, y0..y1, inclusive; empty when x0 > x1 or y0 > y1) of a template in the square around
// the candidate's centre, inside the region.
struct SearchRange {
    int x0 = 0;
    int x1 = -1;
    int y0 = 0;
    int y1 = -1;
};
SearchRange searchRange(const ColorMask& mask, const MaskComponent& candidate, const GlyphTemplate& t);

// The pixels that the placements of all the templates cover; empty when there is no placement.
PixelRect searchArea(const ColorMask& mask, const MaskComponent& candidate,
                     const std::vector<const GlyphTemplate*>& templates);

// Tries every placement of each template in the square around the candidate's centre and appends the accepted
// ones to `matches`; every placement visited adds to `windowsEvaluated`.
void searchCandidate(const ColorMask& mask, const MaskComponent& candidate,
                     const std::vector<const GlyphTemplate*>& templates, std::vector<RoiMatch>& matches,
                     int32_t& windowsEvaluated);

// Sorts by score descending, then left, then top ascending, and drops every match that overlaps a kept one by
// more than kRoiOverlapLimit of the smaller area.
std::vector<RoiMatch> suppressOverlaps(std::vector<RoiMatch> matches);

}  // namespace tableseer
