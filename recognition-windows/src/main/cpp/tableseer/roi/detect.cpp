#include "detect.h"

#include <chrono>

#include "tableseer/failure_points.h"

namespace tableseer {

double monotonicNowMs() {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<double>(ns.count()) / 1'000'000.0;
}

std::vector<RoiMatch> detectDragonRois(const int32_t* pixels, int width, int height, RoiDetectionStats* stats) {
    if (pixels == nullptr || width < 1 || height < 1) {
        return {};
    }
    failurePoint("roi.detect");
    RoiDetectionStats scratch;
    RoiDetectionStats& s = stats ? *stats : scratch;
    s.pixels += static_cast<int32_t>(int64_t(width) * height);

    const double t0 = monotonicNowMs();
    ColorMask mask;
    buildColorMask(pixels, width, height, mask);
    const std::vector<MaskComponent> components = findMaskComponents(mask);
    s.components += static_cast<int32_t>(components.size());
    const std::vector<MaskComponent> candidates = selectRoiCandidates(components);
    s.candidates += static_cast<int32_t>(candidates.size());
    s.maskStageMs += monotonicNowMs() - t0;

    const double t1 = monotonicNowMs();
    std::vector<RoiMatch> matches;
    for (const MaskComponent& c : candidates) {
        const int h = c.bounds.bottom - c.bounds.top;
        searchCandidate(mask, c, selectTemplatesForHeight(h), matches, s.windowsEvaluated);
    }
    std::vector<RoiMatch> kept = suppressOverlaps(std::move(matches));
    s.matchesKept += static_cast<int32_t>(kept.size());
    s.matchStageMs += monotonicNowMs() - t1;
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
