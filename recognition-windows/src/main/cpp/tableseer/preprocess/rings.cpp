// Negative-UI ring scan: per colour name, the matching cells, their components (5 x 5 neighbourhood), a loose
// circle fit per component, clusters of components on one circle, and a strict fit and 32-ray probe per cluster.
#include "rings.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cells.h"
#include "stages.h"

namespace tableseer {
namespace {

// A cluster is a subset of a colour's matching cells, so a colour with fewer than 48 of them could
// not reach kMinClusterCells either; the early exit in scan loses no match while this value is not
// above that one.
constexpr int32_t kMinColorPoints = 48;
constexpr int32_t kMinComponentCells = 12;
constexpr int32_t kMinClusterCells = 48;
// The literal 0.03125 in probeRing and appendMatch is 1/32, and the hit limits in testCluster (26,
// 4, 4) are counts out of 32, so they all have to change along with this.
constexpr int32_t kProbeRays = 32;
constexpr double kMaxCombinedGap = 1.1780972450961724;  // 3 pi / 8
constexpr double kPi = 3.141592653589793;

// One colour name with its rules; a cell matches the group when one rule accepts it. The pointers
// lead into the rule list given to scanNegativeUiRings, which must stay unchanged during the scan.
struct RingColorGroup {
    std::string name;
    std::vector<const ColorRule*> rules;
};

// An accepted component: its cells are entries [first, first + count) of the scan's flat cell store.
struct AcceptedComponent {
    // Offsets rather than pointers or iterators, since the store may reallocate while later
    // components grow. They hold until the next findComponents call clears the store.
    size_t first = 0;
    size_t count = 0;
    CircleFit fit;
};

// Nearest index in [0, limit - 1]; limit must be at least 1. With limit 10, 9.5 rounds to 10 and
// becomes 9, and -3 becomes 0.
int32_t roundedIndex(double value, int32_t limit) {
    // Clamped in double first, so that no out-of-range value is converted.
    const double r = std::round(value);
    // Written as a negated comparison so that NaN also ends at 0 instead of reaching the cast.
    if (!(r > 0)) {
        return 0;
    }
    return r >= limit - 1 ? limit - 1 : static_cast<int32_t>(r);
}

// Box edge in [0, limit]. Unlike roundedIndex it may return limit itself, because an edge can lie
// on the frame's border. The cast cuts off fractions, so callers apply floor or ceil first.
int32_t clampedEdge(double value, int32_t limit) {
    if (!(value > 0)) {
        return 0;
    }
    return value >= limit ? limit : static_cast<int32_t>(value);
}

// Working data of one scan, reused by every colour name of it.
class RingScan {
public:
    // The grid sizes must be positive, as they are divisors here; scanNegativeUiRings checks this.
    // cells_ is declared ahead of mask_ and visited_, and must stay so, because their sizes are
    // taken from it. Cell sizes are in frame pixels, e.g. 1920 pixels over 320 columns give 6.0.
    RingScan(const ActiveRegionSession& s, std::vector<RingMatchRecord>& matches)
        : s_(s),
          matches_(matches),
          cells_(static_cast<size_t>(s.gridColumns) * static_cast<size_t>(s.gridRows)),
          cellWidth_(static_cast<double>(s.frameWidth) / s.gridColumns),
          cellHeight_(static_cast<double>(s.frameHeight) / s.gridRows),
          mask_(cells_),
          visited_(cells_) {}

    // Runs the stages for one colour in a fixed order: the mask feeds the components, the accepted
    // components feed the clusters, and each cluster is tested alone. Matches go straight to the
    // caller's list, while the returned record tells how far the best candidate came.
    RingDiagnosticRecord scan(const RingColorGroup& group) {
        RingStageState state = startRingDiagnostic(group.name);
        RingDiagnosticRecord& d = state.diagnostic;

        d.colorPointCount = buildMask(group);
        if (d.colorPointCount < kMinColorPoints) {
            // No stage has been recorded yet, so the reason is still the
            // "insufficient_color_points" set by startRingDiagnostic.
            return d;
        }

        findComponents(state);
        d.acceptedComponentCount = static_cast<int32_t>(accepted_.size());
        if (accepted_.empty()) {
            return d;
        }
        formClusters();
        d.clusterCount = clusterCount_;
        // Clusters are judged independently, so one colour can yield several matches.
        for (int32_t id = 0; id < clusterCount_; ++id) {
            testCluster(state, group, id);
        }
        return d;
    }

private:
    // The cells that match one of the group's rules. Per rule, a pass over all cells tests the channel bounds
    // (the rule's first test) in bytes, without branches; only the cells that pass them get the whole test.
    int32_t buildMask(const RingColorGroup& group) {
        const uint8_t* excluded = s_.cellExcluded.data();
        const uint8_t* c0 = s_.cellC0.data();
        const uint8_t* c1 = s_.cellC1.data();
        const uint8_t* c2 = s_.cellC2.data();
        uint8_t* mask = mask_.data();
        // The visit marks serve as scratch here; the component search clears them before it starts.
        uint8_t* inBounds = visited_.data();
        const size_t n = cells_;  // a local: the byte stores below could otherwise change it
        std::fill(mask_.begin(), mask_.end(), uint8_t{0});
        for (const ColorRule* rule : group.rules) {
            const ByteRange r0 = byteRange(rule->c0Min, rule->c0Max);
            const ByteRange r1 = byteRange(rule->c1Min, rule->c1Max);
            const ByteRange r2 = byteRange(rule->c2Min, rule->c2Max);
            // No byte can satisfy an empty range, so the rule cannot match a cell.
            if (r0.empty || r1.empty || r2.empty) continue;
            uint8_t any = 0;
            for (size_t i = 0; i < n; ++i) {
                const uint8_t pass =
                    static_cast<uint8_t>((excluded[i] == 0) & r0.holds(c0[i]) & r1.holds(c1[i]) & r2.holds(c2[i]));
                inBounds[i] = pass;
                any |= pass;
            }
            if (any == 0) continue;
            for (size_t i = 0; i < n; ++i) {
                // A cell already taken by an earlier rule is skipped: rules combine as an "or",
                // and the cell counts once.
                if (inBounds[i] == 0 || mask[i] != 0) continue;
                if (matchesColorRule(CellPixel{c0[i], c1[i], c2[i]}, *rule)) mask[i] = 1;
            }
        }
        int32_t count = 0;
        for (size_t i = 0; i < n; ++i) count += mask[i];
        return count;
    }

    // An int bound pair as a test on one byte v: lo <= v <= hi as (v - lo) mod 256 <= hi - lo.
    struct ByteRange {
        bool empty = false;
        uint8_t lo = 0;
        uint8_t span = 255;
        // The inner cast is what makes the wrap-around work, as v - lo is computed as an int. For
        // bounds 10 to 20 (span 10), v = 15 gives 5 and passes; v = 5 gives -5, which the cast
        // turns into 251, and fails.
        uint8_t holds(uint8_t v) const { return static_cast<uint8_t>(static_cast<uint8_t>(v - lo) <= span); }
    };
    // Cuts the bounds to what a byte can hold, so that the narrowing casts lose nothing. (-5, 300)
    // becomes lo 0 with span 255 and accepts every byte; (260, 300) leaves lo 260 above hi 255 and
    // is empty.
    static ByteRange byteRange(int32_t minBound, int32_t maxBound) {
        const int32_t lo = std::max(minBound, 0);
        const int32_t hi = std::min(maxBound, 255);
        ByteRange r;
        if (lo > hi) {
            r.empty = true;
            return r;
        }
        r.lo = static_cast<uint8_t>(lo);
        r.span = static_cast<uint8_t>(hi - lo);
        return r;
    }

    // Flood fill over the mask in cell order. Cells two rows or columns apart still join, so a
    // one-cell break in a ring does not split it. Afterwards the store holds just the accepted
    // components, back to back.
    void findComponents(RingStageState& state) {
        RingDiagnosticRecord& d = state.diagnostic;
        // Needed for correctness: buildMask leaves its bounds results in this array, and they
        // would otherwise pass for visited cells.
        std::fill(visited_.begin(), visited_.end(), uint8_t{0});
        accepted_.clear();
        store_.clear();
        const int32_t columns = s_.gridColumns;
        const int32_t rows = s_.gridRows;
        for (size_t seed = 0; seed < cells_; ++seed) {
            if (mask_[seed] == 0 || visited_[seed] != 0) {
                continue;
            }
            // The component grows at the end of the store; a rejected one is cut off again.
            const size_t first = store_.size();
            store_.push_back(static_cast<int32_t>(seed));
            visited_[seed] = 1;
            // The tail of the store doubles as the work queue. It is walked by index with the size
            // read anew each time, because the pushes below lengthen it and may move its memory.
            for (size_t k = first; k < store_.size(); ++k) {
                const int32_t e = store_[k];
                const int32_t row = e / columns;
                const int32_t column = e % columns;
                for (int32_t r = std::max(row - 2, 0); r <= std::min(row + 2, rows - 1); ++r) {
                    for (int32_t c = std::max(column - 2, 0); c <= std::min(column + 2, columns - 1); ++c) {
                        const size_t n = static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c);
                        if (mask_[n] != 0 && visited_[n] == 0) {
                            // Marked when queued, not when expanded, so that a cell reached from
                            // several neighbours enters the store once.
                            visited_[n] = 1;
                            store_.push_back(static_cast<int32_t>(n));
                        }
                    }
                }
            }
            const auto size = static_cast<int32_t>(store_.size() - first);
            // Counted before the tests below, so rejected components are included in both figures.
            d.componentCount += 1;
            d.largestComponentSize = std::max(d.largestComponentSize, size);

            if (size < kMinComponentCells) {
                recordRingStage(state, 1, size, "component_too_small", nullptr, nullptr);
                // The cells stay marked as visited, so a rejected component is not grown again
                // from another of its cells.
                store_.resize(first);
                continue;
            }
            // The fit gets a vector with this component alone, while the store also holds the ones
            // accepted before it.
            componentCells_.assign(store_.begin() + static_cast<std::ptrdiff_t>(first), store_.end());
            CircleFit fit;
            if (!fitCircle(s_, cellWidth_, cellHeight_, componentCells_, fit)) {
                recordRingStage(state, 2, size, "component_fit_failed", nullptr, nullptr);
                store_.resize(first);
                continue;
            }
            if (const char* reason = componentFitRejection(fit)) {
                recordRingStage(state, 2, size, reason, &fit, nullptr);
                store_.resize(first);
                continue;
            }
            accepted_.push_back({first, store_.size() - first, fit});
        }
    }

    // Groups accepted components transitively: if A coincides with B and B with C, all three share
    // a cluster even when A and C do not coincide directly. This lets arcs of one broken ring come
    // together. An id of -1 means not yet assigned.
    void formClusters() {
        clusterOf_.assign(accepted_.size(), -1);
        clusterCount_ = 0;
        std::vector<size_t> queue;
        for (size_t j = 0; j < accepted_.size(); ++j) {
            if (clusterOf_[j] != -1) {
                continue;
            }
            const int32_t id = clusterCount_++;
            clusterOf_[j] = id;
            queue.assign(1, j);
            for (size_t k = 0; k < queue.size(); ++k) {
                const CircleFit& q = accepted_[queue[k]].fit;
                for (size_t l = 0; l < accepted_.size(); ++l) {
                    if (clusterOf_[l] == -1 && circlesCoincide(q, accepted_[l].fit)) {
                        clusterOf_[l] = id;
                        queue.push_back(l);
                    }
                }
            }
        }
    }

    // Fits one circle to the joined cells of the cluster's components, since each component's own
    // fit may rest on a short arc. Ranks 3 to 6 mark how far the cluster came: size, fit, probe,
    // accepted.
    void testCluster(RingStageState& state, const RingColorGroup& group, int32_t id) {
        RingDiagnosticRecord& d = state.diagnostic;
        clusterPoints_.clear();
        for (size_t j = 0; j < accepted_.size(); ++j) {
            if (clusterOf_[j] == id) {
                const auto begin = store_.begin() + static_cast<std::ptrdiff_t>(accepted_[j].first);
                clusterPoints_.insert(clusterPoints_.end(), begin,
                                      begin + static_cast<std::ptrdiff_t>(accepted_[j].count));
            }
        }
        const auto size = static_cast<int32_t>(clusterPoints_.size());
        d.largestClusterSize = std::max(d.largestClusterSize, size);
        if (size < kMinClusterCells) {
            recordRingStage(state, 3, size, "combined_too_small", nullptr, nullptr);
            return;
        }
        CircleFit fit;
        if (!fitCircle(s_, cellWidth_, cellHeight_, clusterPoints_, fit)) {
            recordRingStage(state, 4, size, "combined_fit_failed", nullptr, nullptr);
            return;
        }
        if (const char* reason = combinedFitRejection(fit)) {
            recordRingStage(state, 4, size, reason, &fit, nullptr);
            return;
        }
        const RingProbeCounts probe = probeRing(fit);
        // A ring must be hit on at least 26 of 32 rays (81.25 %), and the mask may be set on at
        // most 4 rays just inside and 4 just outside. The contrast limits keep out filled discs
        // and broad patches, which would also cover the ring itself.
        const bool accepted = probe.ringHits >= 26 && probe.innerHits <= 4 && probe.outerHits <= 4;
        // Names the first failed test in this order: 30 ring hits, 6 inner and 7 outer give
        // "probe_inner_contrast".
        const char* reason = accepted              ? "accepted"
                             : probe.ringHits < 26 ? "probe_ring_coverage"
                             : probe.innerHits > 4 ? "probe_inner_contrast"
                                                   : "probe_outer_contrast";
        recordRingStage(state, accepted ? 6 : 5, size, reason, &fit, &probe);
        if (accepted) {
            appendMatch(group, fit, probe);
        }
    }

    // Centre and radius are in cell units. probeCell clamps to the grid, so a point beyond the
    // border reads a border cell.
    bool maskAt(double cx, double cy, double rho, double cosT, double sinT) const {
        return mask_[static_cast<size_t>(probeCell(s_, cellWidth_, cellHeight_, cx + rho * cosT, cy + rho * sinT))] !=
               0;
    }

    // Casts 32 rays at 11.25 degree steps. It relies on combinedFitRejection having passed: a
    // radius of at least 8 keeps the inner probe at r - 4 at least 4 cells from the centre.
    RingProbeCounts probeRing(const CircleFit& fit) const {
        RingProbeCounts p;
        const double cx = fit.centerX;
        const double cy = fit.centerY;
        const double r = fit.radius;
        for (int32_t k = 0; k < kProbeRays; ++k) {
            const double theta = k * 2 * kPi * 0.03125;
            const double cosT = std::cos(theta);
            const double sinT = std::sin(theta);
            // One cell of tolerance either way absorbs fit error and grid rounding; a ray still
            // adds at most one hit.
            if (maskAt(cx, cy, r - 1, cosT, sinT) || maskAt(cx, cy, r, cosT, sinT) ||
                maskAt(cx, cy, r + 1, cosT, sinT)) {
                ++p.ringHits;
            }
            p.innerHits += maskAt(cx, cy, r - 4, cosT, sinT) ? 1 : 0;
            p.outerHits += maskAt(cx, cy, r + 4, cosT, sinT) ? 1 : 0;
            const auto half =
                static_cast<size_t>(probeCell(s_, cellWidth_, cellHeight_, cx + r * 0.5 * cosT, cy + r * 0.5 * sinT));
            // Only reported in the match; acceptance does not depend on it.
            p.halfRadiusWhite += s_.cellWhite[half] != 0 ? 1 : 0;
        }
        return p;
    }

    void appendMatch(const RingColorGroup& group, const CircleFit& fit, const RingProbeCounts& probe) {
        RingMatchRecord m;
        m.colorName = group.name;
        // Numbered over the whole scan, not per colour, since the colours share one list; the
        // first match is global-ring-1.
        m.matchId = "global-ring-" + std::to_string(matches_.size() + 1);
        // A margin of 5 cells around the ring. With centre x 50, radius 12 and cells 6 pixels
        // wide, R is 17 and the box runs from 33 * 6 = 198 to 67 * 6 = 402. Floor and ceil round
        // outwards before the cut at the frame.
        const double R = fit.radius + 5;
        m.box.left = clampedEdge(std::floor((fit.centerX - R) * cellWidth_), s_.frameWidth);
        m.box.top = clampedEdge(std::floor((fit.centerY - R) * cellHeight_), s_.frameHeight);
        m.box.right = clampedEdge(std::ceil((fit.centerX + R) * cellWidth_), s_.frameWidth);
        m.box.bottom = clampedEdge(std::ceil((fit.centerY + R) * cellHeight_), s_.frameHeight);
        m.ringProbeCount = kProbeRays;
        m.ringHitCount = probe.ringHits;
        m.halfRadiusProbeCount = kProbeRays;
        m.halfRadiusWhiteCount = probe.halfRadiusWhite;
        m.sectorCount = fit.sectorCount;
        m.ringCoverage = probe.ringHits * 0.03125;
        m.halfRadiusWhiteFraction = probe.halfRadiusWhite * 0.03125;
        matches_.push_back(std::move(m));
    }

    const ActiveRegionSession& s_;
    std::vector<RingMatchRecord>& matches_;
    size_t cells_;
    double cellWidth_;
    double cellHeight_;
    std::vector<uint8_t> mask_;
    // Has two uses per colour: bounds results in buildMask, then visit marks in findComponents.
    std::vector<uint8_t> visited_;
    std::vector<int32_t> store_;
    std::vector<int32_t> componentCells_;
    std::vector<AcceptedComponent> accepted_;
    std::vector<int32_t> clusterOf_;
    int32_t clusterCount_ = 0;
    std::vector<int32_t> clusterPoints_;
};

}  // namespace

// Starts with poor values (residuals of 1, a gap of the full circle), so that a colour which never
// gets a fit does not look like a good one.
RingStageState startRingDiagnostic(const std::string& name) {
    RingStageState state;
    RingDiagnosticRecord& d = state.diagnostic;
    d.colorName = name;
    d.reason = "insufficient_color_points";
    d.medianResidual = 1.0;
    d.p90Residual = 1.0;
    d.largestGapDegrees = 360.0;
    return state;
}

// Keeps the event of the highest rank, and within a rank the one with the most cells. A rank 2
// event with 40 cells replaces one with 30, but a rank 1 event with 500 does not. A null fit or
// probe leaves the fields of an earlier event as they are.
void recordRingStage(RingStageState& state, int32_t rank, int32_t points, const char* reason, const CircleFit* fit,
                     const RingProbeCounts* probe) {
    if (rank < state.rank || (rank == state.rank && points <= state.points)) {
        return;  // on a tie the earlier event stays
    }
    state.rank = rank;
    state.points = points;
    RingDiagnosticRecord& d = state.diagnostic;
    d.reason = reason;
    if (fit != nullptr) {
        d.radius = fit->radius;
        d.medianResidual = fit->medianResidual;
        d.p90Residual = fit->p90Residual;
        d.sectorCount = fit->sectorCount;
        d.longestSectorRun = fit->longestSectorRun;
        d.largestGapDegrees = fit->largestGap * 180 / kPi;
    }
    if (probe != nullptr) {
        d.ringHitCount = probe->ringHits;
        d.innerHitCount = probe->innerHits;
        d.outerHitCount = probe->outerHits;
    }
}

// Loose limits, since a component may be just an arc of the ring. Radii are in cells. Returns null
// when the fit passes, else the reason of the first failed test; the strings are literals, so the
// pointer stays valid.
const char* componentFitRejection(const CircleFit& f) {
    if (f.radius < 8) return "component_radius_too_small";
    if (f.radius > 24) return "component_radius_too_large";
    if (f.medianResidual > 0.12) return "component_median_residual";
    if (f.p90Residual > 0.2) return "component_p90_residual";
    if (f.sectorCount <= 4) return "component_sector_coverage";
    if (f.longestSectorRun < 4) return "component_continuous_sectors";
    return nullptr;
}

// Same radius range as for a component, but tighter residuals and nearly closed coverage. The gap
// is in radians here, with a limit of 67.5 degrees, while the diagnostic reports degrees.
const char* combinedFitRejection(const CircleFit& f) {
    if (f.radius < 8) return "combined_radius_too_small";
    if (f.radius > 24) return "combined_radius_too_large";
    if (f.medianResidual > 0.08) return "combined_median_residual";
    if (f.p90Residual > 0.15) return "combined_p90_residual";
    if (f.sectorCount < 14) return "combined_sector_coverage";
    if (f.longestSectorRun < 12) return "combined_continuous_sectors";
    if (f.largestGap > kMaxCombinedGap) return "combined_angular_gap";
    return nullptr;
}

// Maps a point in cell units to the nearest cell's index. The row comes first because odd rows lie
// half a cell to the right. With cells 6 pixels wide, x = 21.0 gives 20.58 and column 21 in an
// even row, but 20.08 and column 20 in an odd one.
int32_t probeCell(const ActiveRegionSession& s, double cellWidth, double cellHeight, double x, double y) {
    const int32_t row = roundedIndex(y - 0.5 + 0.5 / cellHeight, s.gridRows);
    const double shift = (row % 2 == 1) ? 0.5 : 0;
    const int32_t column = roundedIndex(x - 0.5 + 0.5 / cellWidth - shift, s.gridColumns);
    return row * s.gridColumns + column;
}

void scanNegativeUiRings(ActiveRegionSession& session, const std::vector<NamedColorRule>& ringRules,
                         std::vector<RingMatchRecord>& matches, std::vector<RingDiagnosticRecord>& diagnostics) {
    // Cleared before the checks, so an early return leaves empty lists rather than the results of
    // an earlier scan.
    matches.clear();
    diagnostics.clear();
    const size_t cells =
        static_cast<size_t>(std::max(session.gridColumns, 0)) * static_cast<size_t>(std::max(session.gridRows, 0));
    if (ringRules.empty() || session.gridColumns <= 0 || session.gridRows <= 0 || session.cellC0.size() != cells ||
        session.cellC1.size() != cells || session.cellC2.size() != cells) {
        return;
    }
    // The other arrays the scan reads come from the same lay-out; checked so that no read can run past them.
    if (session.cellX.size() != cells || session.cellY.size() != cells || session.cellExcluded.size() != cells ||
        session.cellWhite.size() != cells) {
        return;
    }

    // Rules of the same name are gathered even when they are not adjacent, and groups keep the
    // order of first appearance: names A, B, A give two groups and two diagnostics, A before B.
    std::vector<RingColorGroup> groups;
    // Must bind by reference: the groups store addresses of the rules, which would dangle if each
    // pass worked on a copy.
    for (const NamedColorRule& named : ringRules) {
        auto it =
            std::find_if(groups.begin(), groups.end(), [&](const RingColorGroup& g) { return g.name == named.name; });
        if (it == groups.end()) {
            groups.push_back({named.name, {&named.rule}});
        } else {
            it->rules.push_back(&named.rule);
        }
    }

    RingScan scan(session, matches);
    for (const RingColorGroup& group : groups) {
        diagnostics.push_back(scan.scan(group));
    }
}

}  // namespace tableseer
