#include "detect.h"

#include <algorithm>
#include <chrono>

#include "tableseer/failure_points.h"

namespace tableseer {

double monotonicNowMs() {
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<double>(ns.count()) / 1'000'000.0;
}

namespace {

// Working storage of the detector, kept per thread: the frame-sized mask and integral image and the lists of
// one call grow to the largest region seen and stay, so that a call on a region no larger than before
// touches no fresh pages.
struct RoiScratch {
    ColorMask mask;
    std::vector<uint8_t> rowAny;
    std::vector<MaskComponent> components;
    std::vector<MaskComponent> candidates;
    std::vector<RoiMatch> matches;
};

RoiScratch& roiScratch() {
    thread_local RoiScratch scratch;
    return scratch;
}

}  // namespace

std::vector<RoiMatch> detectDragonRois(const int32_t* pixels, int width, int height, RoiDetectionStats* stats) {
    if (pixels == nullptr || width < 1 || height < 1) {
        return {};
    }
    failurePoint("roi.detect");
    RoiDetectionStats scratchStats;
    RoiDetectionStats& s = stats ? *stats : scratchStats;
    s.pixels += static_cast<int32_t>(int64_t(width) * height);

    RoiScratch& scratch = roiScratch();
    const double t0 = monotonicNowMs();
    ColorMask& mask = scratch.mask;
    // The integral image is filled per candidate, only over the pixels its search covers.
    buildColorMaskRows(pixels, width, height, mask, scratch.rowAny);
    findMaskComponents(mask, scratch.rowAny, scratch.components);
    s.components += static_cast<int32_t>(scratch.components.size());
    selectRoiCandidates(scratch.components, scratch.candidates);
    s.candidates += static_cast<int32_t>(scratch.candidates.size());
    s.maskStageMs += monotonicNowMs() - t0;

    const double t1 = monotonicNowMs();
    std::vector<RoiMatch>& matches = scratch.matches;
    matches.clear();
    // The integral image belongs to the mask stage: the time spent filling it moves there.
    double integralMs = 0;
    for (const MaskComponent& c : scratch.candidates) {
        const int h = c.bounds.bottom - c.bounds.top;
        const std::vector<const GlyphTemplate*> templates = selectTemplatesForHeight(h);
        const PixelRect area = searchArea(mask, c, templates);
        if (area.right > area.left && area.bottom > area.top) {
            const double fillStart = monotonicNowMs();
            fillIntegralWithin(mask, area);
            integralMs += monotonicNowMs() - fillStart;
        }
        searchCandidate(mask, c, templates, matches, s.windowsEvaluated);
    }
    std::vector<RoiMatch> kept = suppressOverlaps(matches);
    s.matchesKept += static_cast<int32_t>(kept.size());
    s.matchStageMs += std::max(0.0, monotonicNowMs() - t1 - integralMs);
    s.maskStageMs += integralMs;
    return kept;
}

std::vector<float> roiResultValues(const std::vector<RoiMatch>& matches, const RoiDetectionStats& stats,
                                   int32_t offsetX, int32_t offsetY) {
    std::vector<float> out;
    out.reserve(kRoiHeaderLength + kRoiValuesPerMatch * matches.size());
    out.push_back(static_cast<float>(kRoiHeaderLength));
    out.push_back(static_cast<float>(stats.maskStageMs));
    out.push_back(static_cast<float>(stats.matchStageMs));
    out.push_back(static_cast<float>(stats.pixels));
    out.push_back(static_cast<float>(stats.components));
    out.push_back(static_cast<float>(stats.candidates));
    out.push_back(static_cast<float>(stats.windowsEvaluated));
    out.push_back(static_cast<float>(stats.matchesKept));
    // Summed in 64 bits: a coordinate plus an extreme offset can leave the 32-bit range.
    auto shifted = [](int32_t v, int32_t offset) { return static_cast<float>(int64_t(v) + int64_t(offset)); };
    for (const RoiMatch& m : matches) {
        out.push_back(shifted(m.box.left, offsetX));
        out.push_back(shifted(m.box.top, offsetY));
        out.push_back(shifted(m.box.right, offsetX));
        out.push_back(shifted(m.box.bottom, offsetY));
        out.push_back(m.score);
    }
    return out;
}

}  // namespace tableseer
