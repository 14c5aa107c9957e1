/*
 * Feeds trackRegions a sequence of updates and compares, after each one, the reported regions and
 * the surviving tracks with lines of text. Candidates and rings are handed over directly, so no
 * pixels are painted or classified. One session lives as long as its scenario, so ids, hits,
 * misses and labels carry over from step to step, and the order of the steps is part of each test.
 * Between runs a test may change the config or edit the session's tracks to reach a state that
 * would take many updates.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cells.h"
#include "stages.h"
#include "test_frame.h"

namespace tableseer {
namespace {

// Left, top, right, bottom, the order the expected lines use: kBox reads "100,100,200,200".
std::string describe(const PixelRect& b) {
    return std::to_string(b.left) + "," + std::to_string(b.top) + "," + std::to_string(b.right) + "," +
           std::to_string(b.bottom);
}

// One update: its input and the complete output expected of it. Both expected lists are compared
// in order, so an empty one asserts that no region is reported or that no track is left.
struct Step {
    const char* what;
    std::vector<PixelRect> dense;  // candidates with score 0.9
    std::vector<std::pair<const char*, PixelRect>> rings;
    std::vector<std::string> regions;  // "id state box hits"
    std::vector<std::string> tracks;   // "id hits misses"
    // With false no cell of an anchor is white, although the candidates keep their score of 0.9;
    // this is how a step makes an anchor fade under a piece that is still dense.
    bool whiteCells = true;            // whether the grid under the boxes is white in this update
};

// Every cell of a 1920 × 1080 grid white (or none), candidates given directly.
struct TrackerScenario {
    // Kept across calls of run(), so a second run continues with the tracks and the track numbers
    // the first one left behind.
    GridSession g{1920, 1080, 378};
    PreprocessUpdateConfig config;

    void run(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            // The flags are written before finish(), because finish() derives the session's lists
            // and row prefix sums from the state it finds; a later change would leave those sums
            // stale.
            std::fill(g.s.cellWhite.begin(), g.s.cellWhite.end(), step.whiteCells ? 1 : 0);
            g.finish();
            std::vector<RegionRecord> candidates;
            for (const PixelRect& box : step.dense) {
                RegionRecord c;
                c.box = box;
                c.score = 0.9;
                c.nonExcludedCells = countNonExcludedCells(g.s, box);
                candidates.push_back(c);
            }
            std::vector<RingMatchRecord> rings;
            for (const auto& [name, box] : step.rings) {
                RingMatchRecord ring;
                ring.colorName = name;
                ring.box = box;
                rings.push_back(ring);
            }
            std::vector<RegionRecord> regions = {RegionRecord{}};  // the tracker empties the list first
            // Updates g.s.tracks in place and writes the reports into regions, so both have to be
            // read after the call and before the next step.
            trackRegions(g.s, candidates, rings, config, regions);
            std::vector<std::string> gotRegions;
            for (const RegionRecord& r : regions) {
                gotRegions.push_back(r.id + " " + r.state + " " + describe(r.box) + " " + std::to_string(r.hits));
                // Holds for each report whatever its state: a probe carries the id of its track
                // just as an active region does.
                EXPECT_EQ(r.id, "region-" + r.parentId);
            }
            std::vector<std::string> gotTracks;
            for (const ActiveRegionTrack& t : g.s.tracks) {
                gotTracks.push_back(t.id + " " + std::to_string(t.hits) + " " + std::to_string(t.misses));
            }
            EXPECT_EQ(gotRegions, step.regions) << step.what;
            EXPECT_EQ(gotTracks, step.tracks) << step.what;
        }
    }
};

// Areas 10000 and 20000 with an IoU of 0.5, so the two match each other, but going from one to the
// other is a jump in area.
const PixelRect kBox{100, 100, 200, 200};
const PixelRect kWide{100, 100, 300, 200};

// Runs on the default limits. The third dense update confirms, and the doubled area of kWide turns
// the state to reconfirming while the hits go on to 4. The first miss sets the track's hits to 0,
// yet the probe still shows the 4 from before it. Misses 1 and 2 keep the track, and the third
// removes it.
TEST(Tracker, ConfirmReconfirmExitAndEnd) {
    TrackerScenario t;
    t.run({
        {"created", {kBox}, {}, {}, {"track-1 1 0"}},
        {"second dense", {kBox}, {}, {}, {"track-1 2 0"}},
        {"confirmed", {kBox}, {}, {"region-track-1 active 100,100,200,200 3"}, {"track-1 3 0"}},
        {"shape jumps", {kWide}, {}, {"region-track-1 reconfirming 100,100,300,200 4"}, {"track-1 4 0"}},
        {"gone: one probe", {}, {}, {"region-track-1 exit_probe 100,100,300,200 4"}, {"track-1 0 1"}},
        {"still gone: no second probe", {}, {}, {}, {"track-1 0 2"}},
        {"dropped", {}, {}, {}, {}},
        {"a new track takes a new number", {kBox}, {}, {}, {"track-2 1 0"}},
    });
}

// With confirmHits at 1 the first dense update would already report, so the empty region list of
// the first step is the ring's doing. The claim still creates the track and counts the hit; it
// puts a label in place of the report, and the label also suppresses the probe until a reported
// match clears it.
TEST(Tracker, RingClaimsLabelInsteadOfReporting) {
    TrackerScenario t;
    t.config.confirmHits = 1;
    const PixelRect ring{140, 140, 160, 160};  // holds the centre (150, 150)
    t.run({
        {"claimed by a ring", {kBox}, {{"red", ring}}, {}, {"track-1 1 0"}},
        {"labelled tracks give no probe", {}, {}, {}, {"track-1 0 1"}},
        {"a region report clears the label", {kBox}, {}, {"region-track-1 active 100,100,200,200 1"}, {"track-1 1 0"}},
        {"then the probe comes", {}, {}, {"region-track-1 exit_probe 100,100,200,200 1"}, {"track-1 0 1"}},
    });
    // The label is not part of the compared lines, so it is read from the session. The last step
    // was a miss without a ring, which must not bring the label back.
    EXPECT_TRUE(t.g.s.tracks[0].label.empty());
}

// Covers two ways to miss: no candidate at all, which sets the hits to 0, and a piece of a faded
// anchor, which leaves them at 1. In both the ring labels the track through its anchor, and the
// label outlasts the update that set it.
TEST(Tracker, RingClaimingAReportedTrackHidesItsExitProbe) {
    const PixelRect ring{140, 140, 160, 160};
    const PixelRect piece{100, 100, 190, 200};
    TrackerScenario unmatched;
    unmatched.config.confirmHits = 1;
    unmatched.run({
        {"reported", {kBox}, {}, {"region-track-1 active 100,100,200,200 1"}, {"track-1 1 0"}},
        {"gone, a ring over its anchor", {}, {{"red", ring}}, {}, {"track-1 0 1"}},
        {"still labelled: no probe later either", {}, {}, {}, {"track-1 0 2"}},
    });
    EXPECT_EQ(unmatched.g.s.tracks[0].label, "red");
    TrackerScenario fading;
    fading.config.confirmHits = 1;
    fading.run({
        {"reported", {kBox}, {}, {"region-track-1 active 100,100,200,200 1"}, {"track-1 1 0"}},
        {"a fading piece, a ring over its anchor", {piece}, {{"red", ring}}, {}, {"track-1 1 1"}, false},
        {"still labelled: no probe later either", {piece}, {}, {}, {"track-1 1 2"}, false},
    });
    EXPECT_EQ(fading.g.s.tracks[0].label, "red");
}

// In the first update track-1 goes from 1 miss to 2, above the limit of 1, and ends with its
// probe. Track-2 goes to 1 miss and stays, its probe still owed. In the second update it passes
// the limit too and gets the probe on its way out.
TEST(Tracker, ExitProbePutOffByAFullCapComesLater) {
    TrackerScenario t;
    t.config.maxRegions = 1;
    t.config.maxMisses = 1;
    // Two reported tracks: the first ends in this update and its probe takes the only place.
    ActiveRegionTrack ending;
    ending.id = "track-1";
    ending.box = ending.anchorBox = {500, 500, 600, 600};
    // An exit probe is for a track that was already reported, so both flags are set by hand in
    // place of the updates that would have set them.
    ending.anchored = ending.regionReported = true;
    ending.hits = 3;
    ending.misses = 1;
    // Copied with its 3 hits, but the delayed probe reads 0: the miss in the first update resets
    // the hits before the probe is given.
    ActiveRegionTrack waiting = ending;
    waiting.id = "track-2";
    waiting.box = waiting.anchorBox = kBox;
    waiting.misses = 0;
    // The order decides who gets the single place: track-1 stands first and takes it.
    t.g.s.tracks = {ending, waiting};
    t.run({
        {"the cap is full: the second probe waits",
         {},
         {},
         {"region-track-1 exit_probe 500,500,600,600 3"},
         {"track-2 0 1"}},
        {"and comes in the next update", {}, {}, {"region-track-2 exit_probe 100,100,200,200 0"}, {}},
    });
}

// The first ring ends at x = 150, which is exclusive, so the centre (150, 150) lies outside, and
// it covers only 200 of 10000 pixels. The second ring has the centre on the same edge but covers
// 5000 of 10000, so its claim rests on the coverage alone, with 0.5 included.
TEST(Tracker, RingCentreOnEdgeDoesNotClaimButHalfCoverageDoes) {
    TrackerScenario t;
    t.config.confirmHits = 1;
    t.run({
        {"centre on the ring's right edge",
         {kBox},
         {{"red", {140, 140, 150, 160}}},
         {"region-track-1 active 100,100,200,200 1"},
         {"track-1 1 0"}},
    });
    TrackerScenario half;
    half.config.confirmHits = 1;
    half.run({
        {"coverage exactly 0.5", {kBox}, {{"red", {100, 100, 150, 200}}}, {}, {"track-1 1 0"}},
    });
}

// The piece has 9000 of the anchor's 10000 pixels. Over a dense anchor it counts as a hit and the
// report shows the anchor's box, not the piece's. Over a faded one the hits stay at 2 while the
// misses rise, and the third miss removes the track.
TEST(Tracker, PiecesOfTheAnchor) {
    TrackerScenario t;
    t.config.confirmHits = 1;
    const PixelRect piece{100, 100, 190, 200};  // smaller than the anchor and wholly inside it
    t.run({
        {"reported", {kBox}, {}, {"region-track-1 active 100,100,200,200 1"}, {"track-1 1 0"}},
        {"a piece of a dense anchor reports the anchor",
         {piece},
         {},
         {"region-track-1 active 100,100,200,200 2"},
         {"track-1 2 0"}},
        {"a piece of a faded anchor is a miss with one probe",
         {piece},
         {},
         {"region-track-1 exit_probe 100,100,200,200 2"},
         {"track-1 2 1"},
         false},
        {"and again, without a probe", {piece}, {}, {}, {"track-1 2 2"}, false},
        {"until the misses run out", {piece}, {}, {}, {}, false},
    });
    // A white density of the anchor exactly at denseScore counts as faded.
    TrackerScenario limit;
    limit.config.confirmHits = 1;
    limit.run({{"reported", {kBox}, {}, {"region-track-1 active 100,100,200,200 1"}, {"track-1 1 0"}}});
    // Changed between two runs on one session: the track is created under the default limit and
    // then judged under the new one. A density of 1 is not above 1, so the piece counts as a miss.
    limit.config.denseScore = 1.0;  // every cell is white: the anchor's density is exactly 1
    limit.run({{"density at the limit: a miss with its probe",
                {piece},
                {},
                {"region-track-1 exit_probe 100,100,200,200 1"},
                {"track-1 1 1"}}});
}

TEST(Tracker, PieceReportsTheCountsOfItsAnchor) {
    TrackerScenario t;
    t.config.confirmHits = 1;
    t.run({{"reported", {kBox}, {}, {"region-track-1 active 100,100,200,200 1"}, {"track-1 1 0"}}});
    // Special cells only where the anchor reaches beyond the piece.
    for (size_t i = 0; i < t.g.s.cellX.size(); ++i) {
        // Marks the strip from x = 190 to 199, inside the anchor and outside the piece, so a
        // special cell can enter the count only through the anchor's box.
        t.g.s.cellSpecial[i] =
            t.g.s.cellX[i] >= 190 && t.g.s.cellX[i] < 200 && t.g.s.cellY[i] >= 100 && t.g.s.cellY[i] < 200;
    }
    // Called again because the flags changed after the last run; the counts below are to be taken
    // from the new state.
    t.g.finish();
    RegionRecord piece;
    piece.box = {100, 100, 190, 200};
    piece.score = 0.9;
    // Counts set by hand, not taken from the grid. Copying the candidate's 0 special cells into
    // the report would fail the check for more than 0.
    piece.nonExcludedCells = 1;
    piece.specialCells = 0;
    std::vector<RegionRecord> regions;
    trackRegions(t.g.s, {piece}, {}, t.config, regions);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].box, kBox);
    EXPECT_EQ(regions[0].nonExcludedCells, countNonExcludedCells(t.g.s, kBox));
    EXPECT_GT(regions[0].specialCells, 0);
    EXPECT_EQ(regions[0].specialCells, countSpecialCells(t.g.s, kBox));
    // The grid is still white from the run above, which gives 1.0, while the piece came with 0.9.
    EXPECT_EQ(regions[0].score, 1.0) << "the anchor's white density";
}

// A candidate beyond the cap gets no track either, not just no report. In the second scenario
// track-3 and track-1 fill both places, so the unmatched track-2 loses its probe and also drops
// out of the track list. The tracks come out in the order of the reports, and the probes of the
// last step follow that order.
TEST(Tracker, SharedCapAndCut) {
    TrackerScenario t;
    t.config.confirmHits = 1;
    t.config.maxRegions = 0;  // cap 1
    const PixelRect other{500, 500, 600, 600};
    t.run({
        {"only the first fits", {kBox, other}, {}, {"region-track-1 active 100,100,200,200 1"}, {"track-1 1 0"}},
    });
    TrackerScenario two;
    two.config.confirmHits = 1;
    two.config.maxRegions = 2;
    two.run({
        {"two reported",
         {kBox, other},
         {},
         {"region-track-1 active 100,100,200,200 1", "region-track-2 active 500,500,600,600 1"},
         {"track-1 1 0", "track-2 1 0"}},
        {"a new region and a probe share the cap",
         {{900, 900, 1000, 1000}, kBox},
         {},
         {"region-track-3 active 900,900,1000,1000 1", "region-track-1 active 100,100,200,200 2"},
         {"track-3 1 0", "track-1 2 0"}},
        {"both probes fit the cap",
         {},
         {},
         {"region-track-3 exit_probe 900,900,1000,1000 1", "region-track-1 exit_probe 100,100,200,200 2"},
         {"track-3 0 1", "track-1 0 1"}},
    });
}

TEST(Tracker, MatchingRules) {
    TrackerScenario t;
    t.config.confirmHits = 1;
    t.config.maxMisses = -1;
    // With maxMisses below 0 an unmatched track ends at once, probe first.
    t.run({
        {"reported", {kBox}, {}, {"region-track-1 active 100,100,200,200 1"}, {"track-1 1 0"}},
        {"same box matches", {kBox}, {}, {"region-track-1 active 100,100,200,200 2"}, {"track-1 2 0"}},
        {"gone: probe, then the end", {}, {}, {"region-track-1 exit_probe 100,100,200,200 2"}, {}},
    });
    TrackerScenario iou;
    // High enough to keep the track unconfirmed, so the hits alone show what was stable. 10000 to
    // 6000 pixels is a change of 0.4 and restarts them; 6000 against 20000 is an IoU of 0.3; 10000
    // to 7000 is a change of 0.3 and counts. Each step is measured against the box of the step
    // before, as even an unstable match moves the track.
    iou.config.confirmHits = 5;
    // An area change of 0.4 makes a match unstable; an IoU of exactly 0.3 still matches.
    iou.run({
        {"created", {kBox}, {}, {}, {"track-1 1 0"}},
        {"unstable unconfirmed match restarts the hits", {{100, 100, 160, 200}}, {}, {}, {"track-1 1 0"}},
        {"IoU exactly 0.3 still matches", {kWide}, {}, {}, {"track-1 1 0"}},
        {"back to the first box", {kBox}, {}, {}, {"track-1 1 0"}},
        {"an area change of exactly 0.3 is stable", {{100, 100, 170, 200}}, {}, {}, {"track-1 2 0"}},
    });
    // Of two free tracks with the same IoU the later one takes the candidate.
    TrackerScenario equal;
    ActiveRegionTrack first;
    first.id = "track-1";
    first.box = kBox;
    // Copied so that both tracks have the same box and tie exactly. The winner also moves to the
    // front of the list, ahead of the missed track.
    ActiveRegionTrack second = first;
    second.id = "track-2";
    equal.g.s.tracks = {first, second};
    equal.run({{"equal IoU", {kBox}, {}, {}, {"track-2 1 0", "track-1 0 1"}}});
    // A candidate whose score equals denseScore is not dense.
    ActiveRegionSession& s = iou.g.s;
    std::vector<RegionRecord> regions;
    RegionRecord c;
    // The track's box is 70 wide here and this one 78, an IoU of about 0.9 and a small area
    // change. A dense candidate would have made a stable match, so the 0 hits come from the score.
    c.box = {100, 100, 178, 200};
    c.score = iou.config.denseScore;
    trackRegions(s, {c}, {}, iou.config, regions);
    EXPECT_EQ(s.tracks[0].hits, 0);
}

// The counter starts at the largest 32-bit value, so the second track needs the number after it:
// the counter and its conversion to text both have to be 64 bits wide.
TEST(Tracker, NumbersDoNotWrapAtThirtyTwoBits) {
    TrackerScenario t;
    t.g.s.nextTrackNumber = int64_t{INT32_MAX};
    t.run({{"two new tracks", {kBox, {500, 500, 600, 600}}, {}, {}, {"track-2147483647 1 0", "track-2147483648 1 0"}}});
}

}  // namespace
}  // namespace tableseer
