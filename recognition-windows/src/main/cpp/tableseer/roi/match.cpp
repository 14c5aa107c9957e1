#include "match.h"

#include <algorithm>
#include <cmath>

namespace tableseer {

int searchMargin(const GlyphTemplate& t) { return std::max(4, t.height / 6); }

PlacementScore scorePlacement(const ColorMask& mask, const GlyphTemplate& t, int x, int y) {
    PlacementScore out;
    const int64_t n = int64_t(t.width) * t.height;
    const int64_t k = mask.boxSum(x, y, t.width, t.height);
    if (k == 0 || k == n) {
        return out;
    }
    const double kd = static_cast<double>(k);
    const double r = std::sqrt(kd - kd * kd / static_cast<double>(n)) * t.norm;
    if (!(r > 0)) {
        return out;
    }
    const double q = kd * t.mean;
    // Within a tile the set pixels gather at most the sum of its kt largest values: a bound on S.
    double bound = 0;
    for (const TemplateTile& tile : t.tiles) {
        bound += tile.cumTopSums[static_cast<size_t>(mask.boxSum(x + tile.x, y + tile.y, tile.w, tile.h))];
    }
    if (kRoiScoreThreshold * r + q > bound + kRoiBoundSlack) {
        return out;
    }
    double s = 0;
    const float* values = t.values.data();
    for (int i = 0; i < t.height; ++i) {
        const uint8_t* line = mask.mask.data() + static_cast<size_t>(y + i) * static_cast<size_t>(mask.width) + x;
        const float* row = values + static_cast<size_t>(i) * static_cast<size_t>(t.width);
        for (int j = 0; j < t.width; ++j) {
            if (line[j]) {
                s += static_cast<double>(row[j]);
            }
        }
    }
    out.evaluated = true;
    out.score = (s - q) / r;
    return out;
}

void searchCandidate(const ColorMask& mask, const MaskComponent& candidate,
                     const std::vector<const GlyphTemplate*>& templates, std::vector<RoiMatch>& matches,
                     int32_t& windowsEvaluated) {
    const int w = candidate.bounds.right - candidate.bounds.left;
    const int h = candidate.bounds.bottom - candidate.bounds.top;
    const int cx = candidate.bounds.left + w / 2;
    const int cy = candidate.bounds.top + h / 2;
    for (const GlyphTemplate* t : templates) {
        const int m = searchMargin(*t);
        const int x0 = std::max(0, cx - t->width / 2 - m);
        const int x1 = std::min(cx - t->width / 2 + m, mask.width - t->width);
        const int y0 = std::max(0, cy - t->height / 2 - m);
        const int y1 = std::min(cy - t->height / 2 + m, mask.height - t->height);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                ++windowsEvaluated;
                const PlacementScore p = scorePlacement(mask, *t, x, y);
                if (p.evaluated && p.score + kRoiAcceptSlack >= kRoiScoreThreshold) {
                    matches.push_back(RoiMatch{PixelRect{x, y, x + t->width, y + t->height},
                                               static_cast<float>(p.score)});
                }
            }
        }
    }
}

std::vector<RoiMatch> suppressOverlaps(std::vector<RoiMatch> matches) {
    std::stable_sort(matches.begin(), matches.end(), [](const RoiMatch& a, const RoiMatch& b) {
        if (a.score != b.score) return a.score > b.score;
        if (a.box.left != b.box.left) return a.box.left < b.box.left;
        return a.box.top < b.box.top;
    });
    auto area = [](const PixelRect& r) { return int64_t(r.right - r.left) * (r.bottom - r.top); };
    std::vector<RoiMatch> kept;
    for (const RoiMatch& a : matches) {
        bool drop = false;
        for (const RoiMatch& k : kept) {
            const int64_t ix = std::max<int64_t>(0, std::min(a.box.right, k.box.right) - std::max(a.box.left, k.box.left));
            const int64_t iy = std::max<int64_t>(0, std::min(a.box.bottom, k.box.bottom) - std::max(a.box.top, k.box.top));
            const int64_t m = std::min(area(a.box), area(k.box));
            if (m > 0 && static_cast<double>(ix * iy) / static_cast<double>(m) > kRoiOverlapLimit) {
                drop = true;
                break;
            }
        }
        if (!drop) {
            kept.push_back(a);
        }
    }
    return kept;
}

}  // namespace tableseer
