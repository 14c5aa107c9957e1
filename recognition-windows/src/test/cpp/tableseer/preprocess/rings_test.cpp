// Negative-UI ring scan on hand-painted cell grids: the check lists, the recording rule of the diagnostic,
// and whole scans of rings, arcs, specks and edge cases.
#include "rings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cells.h"
#include "stages.h"
#include "test_rules.h"

namespace tableseer {
namespace {

constexpr double kPi = 3.141592653589793;

// A laid-out grid whose cells the test paints directly.
struct Grid {
    ActiveRegionSession s;
    // Pixels per cell across and down, kept as real numbers: 200 pixels over 100 columns give 2.
    // Dividing a pixel position by them gives grid units, in which the tests state centres and
    // radii.
    double cw = 1;
    double ch = 1;

    Grid(int32_t width, int32_t height, int32_t gridCells) {
        // The layout has to come first, because it sets the column and row counts that the two
        // divisions below use. The stride is four bytes per pixel without padding; no frame is
        // read here.
        layoutSampleGrid(s, width, height, width * 4, gridCells);
        cw = static_cast<double>(width) / s.gridColumns;
        ch = static_cast<double>(height) / s.gridRows;
    }
    size_t cells() const { return s.cellX.size(); }
    // Position of the cell's sample pixel in grid units, which is not simply the column number:
    // samples of odd rows are shifted sideways. Shapes are drawn and checked against these points.
    double gx(size_t i) const { return s.cellX[i] / cw; }
    double gy(size_t i) const { return s.cellY[i] / ch; }
    size_t at(int32_t row, int32_t column) const { return static_cast<size_t>(row * s.gridColumns + column); }

    // Sets one channel to 255 and the others to 0, replacing whatever was there. A channel outside
    // 0 to 2 leaves the cell black.
    void paint(size_t i, int channel) {
        s.cellC0[i] = channel == 0 ? 255 : 0;
        s.cellC1[i] = channel == 1 ? 255 : 0;
        s.cellC2[i] = channel == 2 ? 255 : 0;
    }
    // Cells outside the shape keep their colour, so shapes drawn one after another add up on the
    // same grid.
    void paintWhere(int channel, const std::function<bool(double, double)>& inside) {
        for (size_t i = 0; i < cells(); ++i) {
            if (inside(gx(i), gy(i))) {
                paint(i, channel);
            }
        }
    }
    // A ring band `2 x halfWidth` grid units thick; `gap` leaves out arcs of that many radians after each cut.
    void ring(int channel, double cx, double cy, double r, std::vector<double> cuts = {}, double gap = 0,
              double halfWidth = 0.6) {
        paintWhere(channel, [&](double x, double y) {
            // With the default half width a ring of radius 16 takes the cells whose sample lies
            // 15.4 to 16.6 units from the centre.
            if (std::fabs(std::hypot(x - cx, y - cy) - r) > halfWidth) {
                return false;
            }
            double theta = std::atan2(y - cy, x - cx);
            // atan2 returns -pi to pi, so negative angles are moved up to the range 0 to 2 pi in
            // which the cuts are given. A gap does not wrap past 2 pi: a cut at 6.2 with a gap of
            // 0.3 would leave the cells just after angle 0 in place.
            if (theta < 0) theta += 2 * kPi;
            for (double c : cuts) {
                if (theta >= c && theta < c + gap) return false;
            }
            return true;
        });
    }

    // An accepted ring adds a match, while each distinct colour name adds one diagnostic whether
    // or not a ring was found.
    struct Scan {
        std::vector<RingMatchRecord> matches;
        std::vector<RingDiagnosticRecord> diagnostics;
    };
    // Each call fills fresh lists, so a test can change the cells and scan the same grid again
    // without old records mixing in.
    Scan scan(const std::vector<NamedColorRule>& rules) {
        Scan out;
        scanNegativeUiRings(s, rules, out.matches, out.diagnostics);
        return out;
    }
};

// The name is only the label under which results are grouped. The rule on channel 0 is what picks
// the cells painted with channel 0.
const std::vector<NamedColorRule> kRed = {{"red", channelRule(0)}};

TEST(RingChecks, ComponentAndCombinedThresholds) {
    // Passes both checks, so whatever a case changes is the sole cause of its rejection.
    CircleFit good;
    good.radius = 16;
    good.medianResidual = 0.01;
    good.p90Residual = 0.02;
    good.sectorCount = 16;
    good.longestSectorRun = 16;
    good.largestGap = 0.2;
    struct Case {
        const char* what;
        std::function<void(CircleFit&)> change;
        const char* component;
        const char* combined;
    } cases[] = {
        {"good", [](CircleFit&) {}, nullptr, nullptr},
        {"radius 8", [](CircleFit& f) { f.radius = 8; }, nullptr, nullptr},
        {"radius 24", [](CircleFit& f) { f.radius = 24; }, nullptr, nullptr},
        {"radius under 8", [](CircleFit& f) { f.radius = std::nextafter(8.0, 0.0); }, "component_radius_too_small",
         "combined_radius_too_small"},
        {"radius over 24", [](CircleFit& f) { f.radius = std::nextafter(24.0, 99.0); }, "component_radius_too_large",
         "combined_radius_too_large"},
        {"median 0.08", [](CircleFit& f) { f.medianResidual = 0.08; }, nullptr, nullptr},
        {"median over 0.08", [](CircleFit& f) { f.medianResidual = 0.0801; }, nullptr, "combined_median_residual"},
        {"median 0.12", [](CircleFit& f) { f.medianResidual = 0.12; }, nullptr, "combined_median_residual"},
        {"median over 0.12", [](CircleFit& f) { f.medianResidual = 0.1201; }, "component_median_residual",
         "combined_median_residual"},
        {"p90 0.15", [](CircleFit& f) { f.p90Residual = 0.15; }, nullptr, nullptr},
        {"p90 over 0.15", [](CircleFit& f) { f.p90Residual = 0.1501; }, nullptr, "combined_p90_residual"},
        {"p90 over 0.2", [](CircleFit& f) { f.p90Residual = 0.2001; }, "component_p90_residual",
         "combined_p90_residual"},
        {"sectors 5 run 4",
         [](CircleFit& f) {
             // The least coverage that a component may have. The combined check turns it down at
             // the sector count.
             f.sectorCount = 5;
             f.longestSectorRun = 4;
         },
         nullptr, "combined_sector_coverage"},
        {"sectors 4", [](CircleFit& f) { f.sectorCount = 4; }, "component_sector_coverage", "combined_sector_coverage"},
        {"run 3",
         [](CircleFit& f) {
             // Here the component check gets past the sector count and fails on the run. The
             // combined check already stops at 5 sectors, which shows that the count is tested
             // before the run.
             f.sectorCount = 5;
             f.longestSectorRun = 3;
         },
         "component_continuous_sectors", "combined_sector_coverage"},
        {"combined 14, 12, 3 pi / 8",
         [](CircleFit& f) {
             // All three combined limits at once, each still allowed: 14 sectors, a run of 12 and
             // a gap of 67.5 degrees. The next three cases each step over one of them.
             f.sectorCount = 14;
             f.longestSectorRun = 12;
             f.largestGap = 3 * kPi / 8;
         },
         nullptr, nullptr},
        {"sectors 13", [](CircleFit& f) { f.sectorCount = 13; }, nullptr, "combined_sector_coverage"},
        {"run 11", [](CircleFit& f) { f.longestSectorRun = 11; }, nullptr, "combined_continuous_sectors"},
        {"gap beyond 3 pi / 8", [](CircleFit& f) { f.largestGap = std::nextafter(3 * kPi / 8, 9.0); }, nullptr,
         "combined_angular_gap"},
        {"first failure wins",
         [](CircleFit& f) {
             // Both values are out of range, and the reason names the radius because it is tested
             // first.
             f.radius = 30;
             f.medianResidual = 0.5;
         },
         "component_radius_too_large", "combined_radius_too_large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CircleFit fit = good;
        c.change(fit);
        const char* component = componentFitRejection(fit);
        const char* combined = combinedFitRejection(fit);
        // A null reason means the fit passed. It is turned into "-" because a std::string must not
        // be built from a null pointer, and comparing strings compares the text rather than the
        // addresses.
        EXPECT_EQ(std::string(component ? component : "-"), std::string(c.component ? c.component : "-"));
        EXPECT_EQ(std::string(combined ? combined : "-"), std::string(c.combined ? c.combined : "-"));
    }
}

TEST(RingChecks, RecordingKeepsTheFurthestEvent) {
    CircleFit fitA;
    fitA.radius = 10;
    fitA.medianResidual = 0.05;
    fitA.p90Residual = 0.07;
    fitA.sectorCount = 9;
    fitA.longestSectorRun = 6;
    fitA.largestGap = kPi / 2;
    // The second fit differs only in its radius, so the recorded radius tells which of the two was
    // stored last.
    CircleFit fitB = fitA;
    fitB.radius = 20;
    RingProbeCounts probe{27, 3, 2, 5};

    RingStageState s = startRingDiagnostic("red");
    // This reason stands until a first event is recorded. A residual of 1 and a gap of 360 degrees
    // are the starting values for a scan that never gets as far as a fit.
    EXPECT_EQ(s.diagnostic.reason, "insufficient_color_points");
    EXPECT_EQ(s.diagnostic.medianResidual, 1.0);
    EXPECT_EQ(s.diagnostic.largestGapDegrees, 360.0);

    // The steps act on one state in turn, so their order matters. A higher rank wins whatever its
    // points, and within a rank more points win: rank 4 with 500 points loses to rank 5 with 50,
    // which then gives way to rank 5 with 51.
    struct Step {
        int32_t rank, points;
        const char* reason;
        const CircleFit* fit;
        const RingProbeCounts* probe;
        const char* expectReason;
        double expectRadius;
        int32_t expectRingHits;
    } steps[] = {
        {1, 5, "component_too_small", nullptr, nullptr, "component_too_small", 0, 0},
        {1, 5, "tie", nullptr, nullptr, "component_too_small", 0, 0},  // a tie keeps the first
        {1, 4, "fewer", nullptr, nullptr, "component_too_small", 0, 0},
        {2, 3, "component_median_residual", &fitA, nullptr, "component_median_residual", 10, 0},  // higher rank
        {2, 9, "component_fit_failed", nullptr, nullptr, "component_fit_failed", 10, 0},  // keeps replaced fit values
        {1, 99, "lower rank", nullptr, nullptr, "component_fit_failed", 10, 0},
        {5, 50, "probe_outer_contrast", &fitB, &probe, "probe_outer_contrast", 20, 27},
        {4, 500, "combined_sector_coverage", &fitA, nullptr, "probe_outer_contrast", 20, 27},
        {5, 51, "probe_ring_coverage", &fitA, &probe, "probe_ring_coverage", 10, 27},  // more points
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.reason);
        // The fit and the probe may be null. The values stored earlier then stay, which is why the
        // fifth step changes the reason yet keeps radius 10.
        recordRingStage(s, st.rank, st.points, st.reason, st.fit, st.probe);
        EXPECT_EQ(s.diagnostic.reason, st.expectReason);
        EXPECT_EQ(s.diagnostic.radius, st.expectRadius);
        EXPECT_EQ(s.diagnostic.ringHitCount, st.expectRingHits);
    }
    // The stored gap is the last fit's pi / 2, converted to degrees.
    EXPECT_EQ(s.diagnostic.largestGapDegrees, 90.0);
    EXPECT_EQ(s.diagnostic.innerHitCount, 3);
    EXPECT_EQ(s.diagnostic.outerHitCount, 2);
}

TEST(RingProbe, OwnPointGivesTheCellWhereCellsAreWiderThanAPixel) {
    for (auto [w, h, cells] : {std::tuple{1920, 1080, 378}, {640, 480, 378}, {200, 100, 5}, {1000, 700, 333}}) {
        Grid g(w, h, cells);
        for (size_t i = 0; i < g.cells(); ++i) {
            // probeCell takes a point in grid units together with the cell size. A cell's own
            // sample point must lead back to its own index in these layouts.
            ASSERT_EQ(probeCell(g.s, g.cw, g.ch, g.gx(i), g.gy(i)), static_cast<int32_t>(i)) << w << "x" << h;
        }
    }
    // One pixel per cell: an odd row's sample sits a whole pixel right, so its point probes the right neighbour.
    Grid one(100, 50, 378);
    // 378 cells were asked for, but a frame 100 pixels wide gets no more than one column per
    // pixel. The index checks below depend on this.
    ASSERT_EQ(one.s.gridColumns, 100);
    EXPECT_EQ(probeCell(one.s, 1, 1, one.gx(one.at(0, 10)), one.gy(one.at(0, 10))), one.at(0, 10));
    EXPECT_EQ(probeCell(one.s, 1, 1, one.gx(one.at(1, 10)), one.gy(one.at(1, 10))), one.at(1, 11));
    // Beyond the grid: the nearest border cell.
    EXPECT_EQ(probeCell(one.s, 1, 1, -30, -30), 0);
    // Both coordinates are clamped separately from the index, so a far point below and to the
    // right ends at the last cell.
    EXPECT_EQ(probeCell(one.s, 1, 1, 500, 500), static_cast<int32_t>(one.cells() - 1));
}

TEST(RingScan, GuardsAndGrouping) {
    Grid g(200, 200, 100);
    g.ring(0, 50, 50, 16);
    // Without rules there are no names, so not even a diagnostic is written.
    EXPECT_TRUE(g.scan({}).diagnostics.empty());

    // Two rules of one name are one group: a cell matching both counts once.
    ColorRule loose = channelRule(0);
    // Painted cells hold 255 in this channel, so they satisfy both the plain rule and this wider
    // one.
    loose.c0Min = 100;
    auto twice = g.scan({{"red", channelRule(0)}, {"blue", channelRule(2)}, {"red", loose}});
    ASSERT_EQ(twice.diagnostics.size(), 2u);
    // The groups come in the order in which their names first appear, and the second red rule adds
    // no third entry.
    EXPECT_EQ(twice.diagnostics[0].colorName, "red");
    EXPECT_EQ(twice.diagnostics[1].colorName, "blue");
    auto once = g.scan(kRed);
    EXPECT_EQ(twice.diagnostics[0].colorPointCount, once.diagnostics[0].colorPointCount);
    EXPECT_EQ(twice.matches.size(), 1u);

    // A grid the cell bytes do not fit: nothing at all.
    g.s.cellC1.pop_back();
    // One missing byte in a single channel is enough: the scan gives up before it writes any
    // diagnostic.
    EXPECT_TRUE(g.scan(kRed).diagnostics.empty());
}

TEST(RingScan, AcceptedRingIsBoxedAndCounted) {
    Grid g(200, 200, 100);  // cells of 2 x 2 pixels
    // Thick enough that every ray meets it: the probe takes the cell under a point, up to 0.7 units off.
    g.ring(0, 50, 50, 16, {}, 0, 0.9);
    // A white disc of radius 10 covers the circle at half the ring's radius, 8, so all 32 white
    // probes find a white cell.
    for (size_t i = 0; i < g.cells(); ++i) {
        if (std::hypot(g.gx(i) - 50, g.gy(i) - 50) < 10) g.s.cellWhite[i] = 1;
    }
    auto out = g.scan(kRed);
    ASSERT_EQ(out.matches.size(), 1u);
    const RingMatchRecord& m = out.matches[0];
    EXPECT_EQ(m.colorName, "red");
    EXPECT_EQ(m.matchId, "global-ring-1");
    EXPECT_EQ(m.ringProbeCount, 32);
    EXPECT_EQ(m.ringHitCount, 32);
    EXPECT_EQ(m.halfRadiusProbeCount, 32);
    EXPECT_EQ(m.halfRadiusWhiteCount, 32);
    EXPECT_EQ(m.ringCoverage, 1.0);
    EXPECT_EQ(m.halfRadiusWhiteFraction, 1.0);
    EXPECT_GE(m.sectorCount, 14);
    // (50 - 21) x 2 = 58 and (50 + 21) x 2 = 142, give or take the fit's rounding.
    EXPECT_NEAR(m.box.left, 58, 1);
    EXPECT_NEAR(m.box.top, 58, 1);
    EXPECT_NEAR(m.box.right, 142, 1);
    EXPECT_NEAR(m.box.bottom, 142, 1);

    // This refers into the result above, which has to stay alive and unchanged because the last
    // check of the test still compares with it. The later scans therefore use their own variables.
    const RingDiagnosticRecord& d = out.diagnostics[0];
    EXPECT_EQ(d.reason, "accepted");
    EXPECT_EQ(d.componentCount, 1);
    EXPECT_EQ(d.acceptedComponentCount, 1);
    EXPECT_EQ(d.clusterCount, 1);
    // The ring is one component in one cluster, so that cluster holds all the colour points.
    EXPECT_EQ(d.largestClusterSize, d.colorPointCount);
    EXPECT_NEAR(d.radius, 16, 0.2);
    EXPECT_EQ(d.ringHitCount, 32);
    // Hits inside and outside the ring count cells of the ring's colour. Only the band is painted,
    // so both are 0.
    EXPECT_EQ(d.innerHitCount, 0);
    EXPECT_EQ(d.outerHitCount, 0);

    // The white probe is taken at exactly half the radius (8): a white band there meets every ray, bands a few
    // units in or out meet none.
    struct Band {
        double at;
        int32_t white;
    } bands[] = {{8, 32}, {10.5, 0}, {5.5, 0}};
    // A band reaches 1 unit to either side. The one at 10.5 starts at 9.5 and the one at 5.5 ends
    // at 6.5, both more than the 0.7 units by which a probed cell can be off from radius 8.
    for (const Band& band : bands) {
        SCOPED_TRACE(band.at);
        // Each cell is assigned anew, which also clears the disc or the band of the pass before.
        for (size_t i = 0; i < g.cells(); ++i) {
            g.s.cellWhite[i] = std::fabs(std::hypot(g.gx(i) - 50, g.gy(i) - 50) - band.at) <= 1.0;
        }
        auto probed = g.scan(kRed);
        // The ring is accepted for all three bands, even with no white hit: the white count is
        // reported but does not decide the match.
        ASSERT_EQ(probed.matches.size(), 1u);
        EXPECT_EQ(probed.matches[0].halfRadiusWhiteCount, band.white);
    }

    // Excluded cells are no colour points: with a third of the ring excluded it fails the combined checks.
    for (size_t i = 0; i < g.cells(); ++i) {
        // The line x = 58 is half a radius right of the centre and cuts off the arc within 60
        // degrees either side. That leaves a gap of about 120 degrees, well over the 67.5 allowed.
        if (g.gx(i) > 58) g.s.cellExcluded[i] = 1;
    }
    auto cut = g.scan(kRed);
    EXPECT_TRUE(cut.matches.empty());
    EXPECT_LT(cut.diagnostics[0].colorPointCount, d.colorPointCount);
}

TEST(RingScan, ColourPointsAndComponentSizes) {
    struct Case {
        const char* what;
        std::function<void(Grid&)> draw;
        const char* reason;
        int32_t colorPoints, components, largest;
    } cases[] = {
        {"47 specks",
         [](Grid& g) {
             // Specks stand three cells apart, ten to a row, so none joins another. With 47 the
             // scan stops before grouping, which is why the component count is 0.
             for (int i = 0; i < 47; ++i) g.paint(g.at(3 * (i / 10), 3 * (i % 10)), 0);
         },
         "insufficient_color_points", 47, 0, 0},
        {"48 specks three apart",
         [](Grid& g) {
             // The 48th speck is enough for grouping to run. Each speck forms a component of one
             // cell, too small to be fitted.
             for (int i = 0; i < 48; ++i) g.paint(g.at(3 * (i / 10), 3 * (i % 10)), 0);
         },
         "component_too_small", 48, 48, 1},
        {"48 specks, one excluded",
         [](Grid& g) {
             // The excluded cell drops out before the points are counted, so this ends like the
             // case of 47.
             for (int i = 0; i < 48; ++i) g.paint(g.at(3 * (i / 10), 3 * (i % 10)), 0);
             g.s.cellExcluded[g.at(0, 0)] = 1;
         },
         "insufficient_color_points", 47, 0, 0},
        {"48 cells two apart in a row join",
         [](Grid& g) {
             // Every second cell of one row is painted, and the step of two still joins them all.
             // The points lie on a straight line, so no circle can be fitted.
             for (int i = 0; i < 48; ++i) g.paint(g.at(40, 2 * i), 0);
         },
         "component_fit_failed", 48, 1, 48},
        {"an 11-cell arc among specks",
         [](Grid& g) {
             // 40 specks and one row of 11 make 51 points in 41 components. The row is one cell
             // short of the size that gets fitted.
             for (int i = 0; i < 40; ++i) g.paint(g.at(3 * (i / 10), 3 * (i % 10)), 0);
             for (int i = 0; i < 11; ++i) g.paint(g.at(60, 40 + i), 0);
         },
         "component_too_small", 51, 41, 11},
        {"a 12-cell row among specks is fitted",
         [](Grid& g) {
             // The twelfth cell takes the row on to the circle fit, where it fails for being
             // straight. This event ranks above the specks that are too small, so its reason is
             // kept.
             for (int i = 0; i < 40; ++i) g.paint(g.at(3 * (i / 10), 3 * (i % 10)), 0);
             for (int i = 0; i < 12; ++i) g.paint(g.at(60, 40 + i), 0);
         },
         "component_fit_failed", 52, 41, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case draws on a new grid, since painted and excluded cells would otherwise carry
        // over.
        Grid g(200, 200, 100);
        c.draw(g);
        auto out = g.scan(kRed);
        ASSERT_EQ(out.diagnostics.size(), 1u);
        const RingDiagnosticRecord& d = out.diagnostics[0];
        EXPECT_EQ(d.reason, c.reason);
        EXPECT_EQ(d.colorPointCount, c.colorPoints);
        EXPECT_EQ(d.componentCount, c.components);
        EXPECT_EQ(d.largestComponentSize, c.largest);
        EXPECT_EQ(d.acceptedComponentCount, 0);
        EXPECT_EQ(d.clusterCount, 0);
        // In none of these cases was a fit stored, so the values from the start of the diagnostic
        // remain.
        EXPECT_EQ(d.radius, 0);
        EXPECT_EQ(d.medianResidual, 1.0);
        EXPECT_EQ(d.p90Residual, 1.0);
        EXPECT_EQ(d.largestGapDegrees, 360.0);
    }
}

// The colour points of a name are found by a byte-wide pre-test of each rule's channel bounds; on random cells
// and rules, with bounds beyond 0..255, empty bounds, several rules per name and excluded cells, they must be
// the cells that the rule test itself accepts.
TEST(RingScan, ColourPointsAreTheCellsTheRulesMatch) {
    std::mt19937 rng(17);
    // Gives -20 to 279, so bounds fall below 0 and above 255 as well as inside the byte range.
    auto bound = [&] { return int32_t(rng() % 300) - 20; };
    for (int round = 0; round < 30; ++round) {
        Grid g(160, 120, 80);
        for (size_t i = 0; i < g.cells(); ++i) {
            g.s.cellC0[i] = uint8_t(rng());
            g.s.cellC1[i] = uint8_t(rng());
            g.s.cellC2[i] = uint8_t(rng());
            g.s.cellExcluded[i] = rng() % 7 == 0;
        }
        std::vector<NamedColorRule> rules;
        // The limit is drawn anew before each pass. k = 0 always gets through and k = 3 never
        // does, so a round has one to three rules.
        for (int k = 0; k < 1 + int(rng() % 3); ++k) {
            ColorRule r;
            r.c0Min = bound(), r.c0Max = bound(), r.c1Min = bound(), r.c1Max = bound();
            r.c2Min = bound(), r.c2Max = bound();
            if (r.c0Min > r.c0Max) std::swap(r.c0Min, r.c0Max);
            // In about a quarter of the swapped cases the bounds stay the wrong way round, and
            // such a rule can match no cell.
            if (r.c1Min > r.c1Max && rng() % 4 != 0) std::swap(r.c1Min, r.c1Max);  // now and then empty
            if (r.c2Min > r.c2Max) std::swap(r.c2Min, r.c2Max);
            r.maxSpread = int32_t(rng() % 300) - 40;
            r.dominantChannel = int32_t(rng() % 4);
            r.minDominance = int32_t(rng() % 80) - 10;
            if (rng() % 2) r.d01Min = -int32_t(rng() % 100), r.d01Max = int32_t(rng() % 100);
            // All rules share one name, so the scan treats them as one group and writes a single
            // diagnostic.
            rules.push_back({"name", r});
        }
        std::vector<ColorRule> plain;
        for (const NamedColorRule& r : rules) plain.push_back(r.rule);
        int32_t expected = 0;
        for (size_t i = 0; i < g.cells(); ++i) {
            // A cell counts once however many rules accept it, and an excluded cell counts not at
            // all.
            expected += g.s.cellExcluded[i] == 0 && anyRuleMatches(plain, storedCellPixel(g.s, i)) ? 1 : 0;
        }
        std::vector<RingMatchRecord> matches;
        std::vector<RingDiagnosticRecord> diagnostics;
        scanNegativeUiRings(g.s, rules, matches, diagnostics);
        // Whether the random cells happen to form a ring does not matter here; only the number of
        // colour points is compared.
        ASSERT_EQ(diagnostics.size(), 1u);
        ASSERT_EQ(diagnostics[0].colorPointCount, expected) << round;
    }
}

TEST(RingScan, ArcsOfOneCircleClusterAndConcentricRingsDoNot) {
    Grid arcs(200, 200, 100);
    // Each gap of 0.22 radians is about 3.5 units long at radius 16, wider than the reach that
    // joins cells, so three separate arcs remain. Their fits agree on one circle, and together
    // they cover enough of it to be accepted.
    arcs.ring(0, 50, 50, 16, {0.3, 2.4, 4.5}, 0.22);
    auto a = arcs.scan(kRed);
    EXPECT_EQ(a.diagnostics[0].componentCount, 3);
    EXPECT_EQ(a.diagnostics[0].acceptedComponentCount, 3);
    EXPECT_EQ(a.diagnostics[0].clusterCount, 1);
    EXPECT_EQ(a.diagnostics[0].reason, "accepted");
    EXPECT_EQ(a.matches.size(), 1u);

    Grid two(200, 200, 100);
    two.ring(0, 50, 50, 16);
    // The two bands are 2.8 units apart, so they stay separate components. They share a centre,
    // and only the difference in radius keeps them from forming one cluster.
    two.ring(0, 50, 50, 12);
    auto t = two.scan(kRed);
    const RingDiagnosticRecord& d = t.diagnostics[0];
    EXPECT_TRUE(t.matches.empty());
    EXPECT_EQ(d.componentCount, 2);
    EXPECT_EQ(d.clusterCount, 2);
    // The outer ring holds more cells, so its rank-5 event is the one kept.
    EXPECT_EQ(d.reason, "probe_inner_contrast");
    EXPECT_NEAR(d.radius, 16, 0.3);
    // The inner probes of the outer ring land on the ring of radius 12. The lone ring of the
    // earlier test had 0 such hits.
    EXPECT_GT(d.innerHitCount, 4);

    // Alone in the scan, the inner ring shows its own failure.
    Grid inner(200, 200, 100);
    inner.ring(0, 50, 50, 16);
    inner.ring(0, 50, 50, 12);
    for (size_t i = 0; i < inner.cells(); ++i) {
        // 14 is halfway between the two radii, so the whole outer ring is excluded and the inner
        // one is left untouched.
        if (std::hypot(inner.gx(i) - 50, inner.gy(i) - 50) > 14) inner.s.cellExcluded[i] = 1;
    }
    // Excluded cells are no colour: the inner ring's outer probe lands on the excluded outer ring and finds none.
    auto in = inner.scan(kRed);
    // The same ring found no match above, so it was the colour around it that stood in the way,
    // not its own shape.
    EXPECT_EQ(in.diagnostics[0].reason, "accepted");
}

TEST(RingScan, MatchesAreNumberedAcrossNamesAndBoxesClampToTheFrame) {
    Grid g(200, 200, 100);
    g.ring(0, 12, 12, 9);   // near the top left corner
    g.ring(0, 88, 88, 9);   // near the bottom right corner
    g.ring(2, 50, 70, 10);  // another name
    // Blue is listed first although it was drawn last. Matches follow the order of the rules, and
    // their numbers run on from one name to the next instead of starting again.
    auto out = g.scan({{"blue", channelRule(2)}, {"red", channelRule(0)}});
    ASSERT_EQ(out.matches.size(), 3u);
    EXPECT_EQ(out.matches[0].colorName, "blue");
    EXPECT_EQ(out.matches[0].matchId, "global-ring-1");
    EXPECT_EQ(out.matches[1].colorName, "red");
    EXPECT_EQ(out.matches[1].matchId, "global-ring-2");
    EXPECT_EQ(out.matches[2].matchId, "global-ring-3");
    // The circle itself starts at 12 - 9 = 3 units, inside the frame. It is the margin of the box
    // around it that would go below 0 and is cut off.
    EXPECT_EQ(out.matches[1].box.left, 0);
    EXPECT_EQ(out.matches[1].box.top, 0);
    // The far edges are clamped to the frame's width and height, 200, not to the last pixel, 199.
    EXPECT_EQ(out.matches[2].box.right, 200);
    EXPECT_EQ(out.matches[2].box.bottom, 200);
    EXPECT_EQ(out.diagnostics[1].reason, "accepted");
}

}  // namespace
}  // namespace tableseer
