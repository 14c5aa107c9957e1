// Region tracker and exit probes.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "cells.h"
#include "stages.h"

namespace tableseer {

namespace {

constexpr const char* kStateActive = "active";
constexpr const char* kStateReconfirming = "reconfirming";
constexpr const char* kStateExitProbe = "exit_probe";

// The strict area test means a box of equal size is never a piece, even when the two boxes
// coincide.
bool isPieceOf(const PixelRect& a, const PixelRect& b) {
    return rectArea(a) < rectArea(b) && rectContainment(a, b) >= 0.9;
}

double rectWhiteDensity(const ActiveRegionSession& s, const PixelRect& r) {
    // A rectangle whose cells are all excluded has density 0, which the tracker treats as not
    // dense.
    const int32_t n = countNonExcludedCells(s, r);
    return n > 0 ? static_cast<double>(countWhiteCells(s, r)) / n : 0.0;
}

// The first ring in list order that holds the box's centre or covers at least half its area claims
// it; 50 of 100 pixels is enough. Centre sums use 64 bits so that adding two large coordinates
// cannot overflow, and the area floor of 1 keeps an empty box from dividing by zero.
const RingMatchRecord* findClaimingRing(const std::vector<RingMatchRecord>& rings, const PixelRect& box) {
    const int32_t cx = static_cast<int32_t>((static_cast<int64_t>(box.left) + box.right) / 2);
    const int32_t cy = static_cast<int32_t>((static_cast<int64_t>(box.top) + box.bottom) / 2);
    const int32_t area = std::max(1, rectArea(box));
    for (const RingMatchRecord& ring : rings) {
        const PixelRect& r = ring.box;
        const bool holdsCentre = cx >= r.left && cx < r.right && cy >= r.top && cy < r.bottom;
        if (holdsCentre || static_cast<double>(rectIntersectionArea(r, box)) / area >= 0.5) return &ring;
    }
    return nullptr;
}

struct TrackContext {
    const ActiveRegionSession& session;
    std::vector<RegionRecord>& regions;
    size_t regionCap;

    bool hasRoom() const { return regions.size() < regionCap; }

    // Sends one final region for a track that was reported earlier and has now gone missing. The
    // flag is set only once the probe is stored, so a track turned away for lack of room can try
    // again at its next miss. Callers must use the track before moving it into the next list.
    void emitExitProbe(ActiveRegionTrack& t) {
        if (!t.regionReported || t.exitEmitted || !hasRoom()) return;
        const PixelRect probe = t.anchored ? t.anchorBox : t.box;
        RegionRecord region;
        region.id = "region-" + t.id;
        region.parentId = t.id;
        region.box = probe;
        region.score = 0.0;
        region.hits = t.hits;
        region.state = kStateExitProbe;
        region.nonExcludedCells = countNonExcludedCells(session, probe);
        region.specialCells = countSpecialCells(session, probe);
        regions.push_back(std::move(region));
        t.exitEmitted = true;
    }
};

}  // namespace

// Matches each candidate to at most one old track, then carries the unmatched tracks on as misses.
// A track is reported once it has enough dense hits and no ring claims it. Candidates go in list
// order, and a track taken by an earlier one is not offered again, so reordering them can change
// which ids survive.
void trackRegions(ActiveRegionSession& s, const std::vector<RegionRecord>& candidates,
                  const std::vector<RingMatchRecord>& ringMatches, const PreprocessUpdateConfig& config,
                  std::vector<RegionRecord>& regions) {
    regions.clear();
    const int32_t confirmCount = std::max(1, config.confirmHits);
    const size_t regionCap = static_cast<size_t>(std::max(1, config.maxRegions));
    TrackContext ctx{s, regions, regionCap};
    // The old list stays untouched while the next one is built, so the indexes in `matched` remain
    // valid until the final assignment to the session.
    const std::vector<ActiveRegionTrack>& old = s.tracks;
    std::vector<ActiveRegionTrack> next;
    next.reserve(candidates.size() + old.size());
    std::vector<uint8_t> matched(old.size(), 0);

    for (const RegionRecord& c : candidates) {
        // The bound is strict: with denseScore 0.4, a score of exactly 0.4 is not dense.
        const bool dense = c.score > config.denseScore;
        size_t best = old.size();
        double bestIoU = 0;
        for (size_t k = 0; k < old.size(); ++k) {
            if (matched[k]) continue;
            const double iou = rectIoU(c.box, old[k].box);
            // Of two equal values the later track wins.
            if (iou >= config.trackMinIoU && iou >= bestIoU) {
                best = k;
                bestIoU = iou;
            }
        }

        ActiveRegionTrack w;
        const char* state = kStateActive;
        // The old list's size stands for "no match". A new dense track starts at 1 hit, so with
        // confirmHits 3 it is first reported in its third dense update, provided it stays stable.
        if (best == old.size()) {
            w.id = "track-" + std::to_string(s.nextTrackNumber);
            ++s.nextTrackNumber;
            w.box = c.box;
            w.hits = dense ? 1 : 0;
        } else {
            matched[best] = 1;
            w = old[best];
            const bool confirmed = w.hits >= confirmCount;
            // Applies only when the anchor box itself is no longer dense; a small candidate inside
            // a still dense anchor goes on as a normal match. Box and hits are left unchanged
            // here, unlike for an unmatched track, and the `continue` skips the reset of misses
            // further down.
            if (confirmed && w.anchored && isPieceOf(c.box, w.anchorBox) &&
                rectWhiteDensity(s, w.anchorBox) <= config.denseScore) {
                // A fading piece of a confirmed region counts as a miss of its track.
                ++w.misses;
                if (const RingMatchRecord* ring = findClaimingRing(ringMatches, w.anchorBox)) w.label = ring->colorName;
                if (w.label.empty()) ctx.emitExitProbe(w);
                if (w.misses <= config.maxMisses) next.push_back(std::move(w));
                continue;
            }
            const int64_t a = rectArea(c.box);
            const int64_t b = rectArea(w.box);
            // Relative to the larger area: 1000 against 800 gives 200 / 1000 = 0.2, which passes a
            // limit of 0.3.
            const double areaChange = static_cast<double>(std::llabs(a - b)) / std::max<int64_t>(1, std::max(a, b));
            const bool stable = areaChange <= config.trackMaxAreaChange &&
                                std::max(rectIoU(c.box, w.box), rectContainment(c.box, w.box)) >= config.trackMinIoU;
            w.box = c.box;
            // A confirmed track keeps gaining hits even when its box jumps, and is then reported
            // as "reconfirming". An unconfirmed one starts over: 2 hits followed by an unstable
            // dense box give 1. A candidate that is not dense drops the count to 0. Clearing
            // exitEmitted lets the track send a new exit probe after its return.
            if (dense && (stable || confirmed)) {
                ++w.hits;
                if (!stable) state = kStateReconfirming;
                w.exitEmitted = false;
            } else if (dense) {
                w.hits = 1;
                w.exitEmitted = false;
            } else {
                w.hits = 0;
            }
        }
        w.misses = 0;

        PixelRect reportBox = c.box;
        double reportScore = c.score;
        int32_t reportNonExcluded = c.nonExcludedCells;
        int32_t reportSpecial = c.specialCells;
        // A candidate that covers only part of the anchor is reported with the full anchor box, so
        // the region does not shrink with it. The counts and the score are measured again to fit
        // that larger box.
        if (w.anchored && isPieceOf(c.box, w.anchorBox)) {
            reportBox = w.anchorBox;
            reportNonExcluded = countNonExcludedCells(s, reportBox);
            reportScore = rectWhiteDensity(s, reportBox);
            reportSpecial = countSpecialCells(s, reportBox);
        }
        // The track is kept whether or not it is reported below; `w` is moved from, so later
        // changes must go through `t`.
        next.push_back(std::move(w));
        ActiveRegionTrack& t = next.back();

        // Without room the track keeps its hits but gets no new anchor or label, so it can be
        // reported in a later update.
        if (!dense || t.hits < confirmCount || !ctx.hasRoom()) continue;
        t.anchorBox = reportBox;
        t.anchored = true;
        if (const RingMatchRecord* ring = findClaimingRing(ringMatches, reportBox)) {
            // The ring accounts for the activity: label the track instead of reporting it.
            t.label = ring->colorName;
            // With this flag off, emitExitProbe returns at once, so a claimed track leaves without
            // an exit probe.
            t.regionReported = false;
            t.exitEmitted = false;
            continue;
        }
        // A label left from an earlier ring would block the exit probe on a later miss.
        t.label.clear();
        t.regionReported = true;
        RegionRecord region;
        region.id = "region-" + t.id;
        region.parentId = t.id;
        region.box = reportBox;
        region.score = reportScore;
        region.hits = t.hits;
        region.state = state;
        region.nonExcludedCells = reportNonExcluded;
        region.specialCells = reportSpecial;
        regions.push_back(std::move(region));
    }

    for (size_t k = 0; k < old.size(); ++k) {
        if (matched[k]) continue;
        ActiveRegionTrack u = old[k];
        ++u.misses;
        // An anchored track is tested at the box it was last reported or claimed with, not at its
        // latest candidate box.
        if (const RingMatchRecord* ring = findClaimingRing(ringMatches, u.anchored ? u.anchorBox : u.box)) {
            u.label = ring->colorName;
        }
        // Runs before hits is set to 0, because the probe reports the hits gathered so far.
        if (u.label.empty()) ctx.emitExitProbe(u);
        // With maxMisses 2 the track survives its first and second miss and is dropped at the
        // third. One that returns in between must collect its confirming hits again.
        if (u.misses <= config.maxMisses) {
            u.hits = 0;
            next.push_back(std::move(u));
        }
    }

    // Tracks matched or created in this update come first in the list, so the cut removes
    // carried-over unmatched tracks before them.
    if (next.size() > regionCap) next.resize(regionCap);
    s.tracks = std::move(next);
}

}  // namespace tableseer
