// Circle fit and arc coverage: the failure cases, the percentile and sector rules, and the fit itself
// against an independent long-double solve of the same least-squares problem.
#include "circle_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace tableseer {
namespace {

constexpr double kPi = 3.141592653589793;

// Coordinates sit in two parallel arrays because fitCirclePoints takes separate x and y pointers;
// add keeps them the same length.
struct Points {
    std::vector<double> x;
    std::vector<double> y;
    void add(double px, double py) {
        x.push_back(px);
        y.push_back(py);
    }
    void onCircle(double cx, double cy, double r, double theta) {
        add(cx + r * std::cos(theta), cy + r * std::sin(theta));
    }
};

// Compares exactly, since a failed fit must not write to the record at all. The starting gap of 2
// pi stands for a circle with no point on it.
bool isInitial(const CircleFit& f) {
    return f.centerX == 0 && f.centerY == 0 && f.radius == 0 && f.medianResidual == 1.0 && f.p90Residual == 1.0 &&
           f.largestGap == 2 * kPi && f.sectorCount == 0 && f.longestSectorRun == 0;
}

// One or two points do not determine a circle, and points on one line or in one place make the
// least-squares system singular, however many there are.
TEST(CircleFit, FailuresLeaveTheInitialRecord) {
    struct Case {
        const char* what;
        Points points;
    };
    Points one;
    one.add(1, 1);
    Points two = one;
    two.add(5, 2);
    Points row;
    for (int i = 0; i < 10; ++i) {
        row.add(i, 3);
    }
    Points coincident;
    for (int i = 0; i < 5; ++i) {
        coincident.add(4, 4);
    }
    const Case cases[] = {
        {"none", {}}, {"one point", one}, {"two points", two}, {"one row", row}, {"one point five times", coincident}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CircleFit fit;
        EXPECT_FALSE(fitCirclePoints(c.points.x.data(), c.points.y.data(), c.points.x.size(), fit));
        EXPECT_TRUE(isInitial(fit));
    }
}

TEST(CircleFit, PercentilesSectorsAndRuns) {
    std::vector<double> r = {0.4, 0.1, 0.3, 0.2};
    double median = 0;
    double p90 = 0;
    residualPercentiles(r, median, p90);
    EXPECT_EQ(median, 0.3);  // upper middle of an even count
    EXPECT_EQ(p90, 0.3);     // floor(0.9 * 3) = 2

    // Residual i is i itself, so the picked value is the picked index.
    for (auto [n, medianIndex, p90Index] : {std::tuple{12, 6, 9}, {48, 24, 42}, {3, 1, 1}, {10, 5, 8}}) {
        // Values go in descending, so the function has to order them itself. The median index is n
        // / 2 and the other is floor(0.9 * (n - 1)): for 12 values 6 and floor(9.9) = 9, for 48
        // values 24 and floor(42.3) = 42.
        std::vector<double> values;
        for (int i = n - 1; i >= 0; --i) {
            values.push_back(i);
        }
        residualPercentiles(values, median, p90);
        EXPECT_EQ(median, medianIndex) << n;
        EXPECT_EQ(p90, p90Index) << n;
    }

    // A sector is 2 pi / 16 wide and owns its lower edge, so 2 pi / 16 itself is already sector 1.
    // A full 2 pi would divide to 16, one past the last sector, and must be held at 15.
    struct SectorCase {
        double theta;
        int32_t sector;
    } sectors[] = {{0, 0}, {2 * kPi / 16 - 1e-12, 0}, {2 * kPi / 16, 1}, {kPi, 8}, {2 * kPi - 1e-9, 15}, {2 * kPi, 15}};
    for (const SectorCase& c : sectors) {
        EXPECT_EQ(sectorOfAngle(c.theta), c.sector) << c.theta;
    }

    // Runs wrap from sector 15 to 0, so 14, 15, 0, 1 count as 4. In the row with 0, 2, 4, 5, 6 and
    // 15 the wrapped run 15, 0 is 2 long and loses to 4, 5, 6.
    struct RunCase {
        std::vector<int> occupied;
        int32_t run;
    } runs[] = {{{}, 0},  {{14, 15, 0, 1}, 4},      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 16},
                {{3}, 1}, {{0, 2, 4, 5, 6, 15}, 3}, {{15, 0}, 2}};
    for (const RunCase& c : runs) {
        int32_t flags[16] = {};
        for (int s : c.occupied) {
            flags[s] = 1;
        }
        EXPECT_EQ(longestCircularRun(flags, 16), c.run);
    }
}

TEST(CircleFit, LongestCircularRunAgreesWithBruteForceOnEveryPattern) {
    // All 2^16 occupancy patterns are tried, bit i standing for sector i.
    for (uint32_t pattern = 0; pattern < 65536; ++pattern) {
        int32_t flags[16];
        for (int i = 0; i < 16; ++i) {
            flags[i] = (pattern >> i) & 1u;
        }
        int32_t best = 0;
        for (int start = 0; start < 16; ++start) {
            int32_t length = 0;
            // The bound on length ends the walk when all 16 flags are set; the modulo would
            // otherwise circle forever.
            while (length < 16 && flags[(start + length) % 16] != 0) {
                ++length;
            }
            best = std::max(best, length);
        }
        ASSERT_EQ(longestCircularRun(flags, 16), best) << pattern;
    }
}

TEST(CircleFit, ExactPointsGiveTheirCircle) {
    // Three points on a circle: no residual, at most three sectors.
    Points three;
    three.onCircle(10, 20, 5, 0.3);
    three.onCircle(10, 20, 5, 2.0);
    three.onCircle(10, 20, 5, 4.1);
    CircleFit fit;
    ASSERT_TRUE(fitCirclePoints(three.x.data(), three.y.data(), 3, fit));
    EXPECT_NEAR(fit.centerX, 10, 1e-9);
    EXPECT_NEAR(fit.centerY, 20, 1e-9);
    EXPECT_NEAR(fit.radius, 5, 1e-9);
    EXPECT_NEAR(fit.medianResidual, 0, 1e-12);
    EXPECT_NEAR(fit.p90Residual, 0, 1e-12);
    // Rounding may put a point on either side of a sector edge, but three points can occupy no
    // more than three sectors.
    EXPECT_LE(fit.sectorCount, 3);

    // Straight right of the centre is sector 0; a hair above it (smaller y) is just under 2 pi, sector 15.
    // The points pair up through the centre, so the fitted centre is exactly the origin.
    Points axes;
    for (double theta : {0.0, kPi / 2, kPi, 3 * kPi / 2}) {
        // Rounding removes residues such as 10 * cos(pi / 2), which is about 6e-16 and not 0. A
        // tiny negative y at angle 0 would move that point from sector 0 to 15.
        axes.add(std::round(10 * std::cos(theta)), std::round(10 * std::sin(theta)));
    }
    ASSERT_TRUE(fitCirclePoints(axes.x.data(), axes.y.data(), 4, fit));
    ASSERT_EQ(fit.centerY, 0.0);
    EXPECT_EQ(fit.sectorCount, 4);  // 0, 4, 8, 12
    EXPECT_EQ(fit.longestSectorRun, 1);
    Points tilted;
    // Turning the four points back by 1e-7 drops them into the sector below: angle 0 becomes just
    // under 2 pi, so 0, 4, 8, 12 turn into 15, 3, 7, 11.
    for (double theta : {-1e-7, kPi / 2 - 1e-7, kPi - 1e-7, 3 * kPi / 2 - 1e-7}) {
        tilted.onCircle(0, 0, 10, theta);
    }
    ASSERT_TRUE(fitCirclePoints(tilted.x.data(), tilted.y.data(), 4, fit));
    EXPECT_EQ(fit.sectorCount, 4);  // 3, 7, 11, 15
    EXPECT_EQ(fit.longestSectorRun, 1);
    EXPECT_NEAR(fit.largestGap, kPi / 2, 1e-9);

    // A quarter arc leaves a gap of at least three quarters.
    Points quarter;
    for (int i = 0; i <= 20; ++i) {
        // The arc runs from 0.01 to pi / 2 - 0.01, which keeps its ends off the sector edges; it
        // covers sectors 0 to 3 and leaves a gap of 3 pi / 2 + 0.02.
        quarter.onCircle(3, 3, 12, 0.01 + (kPi / 2 - 0.02) * i / 20);
    }
    ASSERT_TRUE(fitCirclePoints(quarter.x.data(), quarter.y.data(), quarter.x.size(), fit));
    EXPECT_GE(fit.largestGap, 3 * kPi / 2 - 1e-9);
    EXPECT_EQ(fit.sectorCount, 4);

    // Every sector occupied.
    Points full;
    for (int i = 0; i < 64; ++i) {
        // The half step keeps points off the sector edges, with four in each sector and 2 pi / 64
        // between neighbours.
        full.onCircle(-4, 7, 9, 2 * kPi * (i + 0.5) / 64);
    }
    ASSERT_TRUE(fitCirclePoints(full.x.data(), full.y.data(), full.x.size(), fit));
    EXPECT_EQ(fit.sectorCount, 16);
    EXPECT_EQ(fit.longestSectorRun, 16);
    EXPECT_NEAR(fit.largestGap, 2 * kPi / 64, 1e-9);
}

TEST(CircleFit, LatticeCircleOfCellsGivesItsCentreAndRadius) {
    // The 20 integer points of x^2 + y^2 = 625, as sample pixels around (100, 60) on a grid of 2 x 3 pixel cells.
    ActiveRegionSession s;
    std::vector<int32_t> cells;
    for (int x = -25; x <= 25; ++x) {
        for (int y = -25; y <= 25; ++y) {
            // The solutions are (25, 0), (7, 24) and (15, 20) with their swaps and signs: 4 + 8 +
            // 8 = 20.
            if (x * x + y * y == 625) {
                // The index is taken before the push, so it names the cell about to be added.
                cells.push_back(static_cast<int32_t>(s.cellX.size()));
                s.cellX.push_back(100 + x);
                s.cellY.push_back(60 + y);
            }
        }
    }
    ASSERT_EQ(cells.size(), 20u);
    CircleFit fit;
    ASSERT_TRUE(fitCircle(s, 1.0, 1.0, cells, fit));
    EXPECT_NEAR(fit.centerX, 100, 1e-9);
    EXPECT_NEAR(fit.centerY, 60, 1e-9);
    EXPECT_NEAR(fit.radius, 25, 1e-9);
    EXPECT_NEAR(fit.p90Residual, 0, 1e-12);
    // In the first quadrant the points off the axes lie at about 16, 37, 53 and 74 degrees, one in
    // each 22.5 degree sector, and symmetry fills the rest. The count therefore does not hang on
    // which side of an edge the axis points fall.
    EXPECT_EQ(fit.sectorCount, 16);

    // Grid units are pixels over the cell pitch: a pitch of 2 halves centre and radius.
    ASSERT_TRUE(fitCircle(s, 2.0, 2.0, cells, fit));
    EXPECT_NEAR(fit.centerX, 50, 1e-9);
    EXPECT_NEAR(fit.radius, 12.5, 1e-9);
}

// The same normal equations summed and solved (Cramer's rule) in long double.
bool referenceFit(const Points& p, long double& cx, long double& cy, long double& r) {
    const size_t n = p.x.size();
    long double mx = 0, my = 0;
    for (size_t i = 0; i < n; ++i) {
        mx += p.x[i];
        my += p.y[i];
    }
    // Working relative to the mean keeps the sums small, so less precision is lost when the
    // determinants subtract.
    mx /= n;
    my /= n;
    long double m[3][4] = {};
    for (size_t i = 0; i < n; ++i) {
        const long double u = p.x[i] - mx, v = p.y[i] - my, s = u * u + v * v;
        // A circle with centre (a, b) satisfies u^2 + v^2 = 2au + 2bv + c, where c = r^2 - a^2 -
        // b^2. That is linear in a, b and c, and this row holds their coefficients; the fourth
        // column of m gathers the right-hand side.
        const long double row[3] = {2 * u, 2 * v, 1};
        for (int a = 0; a < 3; ++a) {
            for (int b = 0; b < 3; ++b) {
                m[a][b] += row[a] * row[b];
            }
            m[a][3] += row[a] * s;
        }
    }
    // Replaces one column with the right-hand side; -1 matches no column and so gives the
    // determinant of the system itself.
    auto det = [&](int replace) {
        long double q[3][3];
        for (int a = 0; a < 3; ++a) {
            for (int b = 0; b < 3; ++b) {
                q[a][b] = b == replace ? m[a][3] : m[a][b];
            }
        }
        return q[0][0] * (q[1][1] * q[2][2] - q[1][2] * q[2][1]) - q[0][1] * (q[1][0] * q[2][2] - q[1][2] * q[2][0]) +
               q[0][2] * (q[1][0] * q[2][1] - q[1][1] * q[2][0]);
    };
    const long double d = det(-1);
    if (fabsl(d) < 1e-12L) {
        return false;
    }
    const long double a = det(0) / d, b = det(1) / d, c = det(2) / d;
    cx = a + mx;
    cy = b + my;
    // Undoes the substitution for c, giving the radius; the centre above had the mean added back.
    r = sqrtl(a * a + b * b + c);
    return true;
}

TEST(CircleFit, AgreesWithLongDoubleSolveOnNoisyArcs) {
    std::mt19937 rng(20261221);
    std::uniform_real_distribution<double> unit(0, 1);
    std::normal_distribution<double> noise(0, 0.15);
    for (int trial = 0; trial < 500; ++trial) {
        const double cx = 20 + 300 * unit(rng), cy = 20 + 200 * unit(rng), r = 4 + 30 * unit(rng);
        const double start = 2 * kPi * unit(rng), span = 0.6 + (2 * kPi - 0.6) * unit(rng);
        // Gives 3 to 122 points, since unit stays below 1; fewer than three could not be fitted.
        const int n = 3 + static_cast<int>(unit(rng) * 120);
        Points p;
        for (int i = 0; i < n; ++i) {
            p.onCircle(cx + noise(rng), cy + noise(rng), r, start + span * unit(rng));
        }
        long double rx, ry, rr;
        // Near-singular draws are skipped. The trial's random numbers have all been drawn by now,
        // so skipping does not shift the later trials.
        if (!referenceFit(p, rx, ry, rr)) {
            continue;
        }
        CircleFit fit;
        ASSERT_TRUE(fitCirclePoints(p.x.data(), p.y.data(), p.x.size(), fit)) << trial;
        // The allowance grows with the radius: about 2.6e-6 for a radius of 25.
        const double tolerance = 1e-7 * (1 + static_cast<double>(rr));
        EXPECT_NEAR(fit.centerX, static_cast<double>(rx), tolerance) << trial;
        EXPECT_NEAR(fit.centerY, static_cast<double>(ry), tolerance) << trial;
        EXPECT_NEAR(fit.radius, static_cast<double>(rr), tolerance) << trial;
        // Holds from three points up, where floor(0.9 * (n - 1)) is at least n / 2; two values
        // would give index 0 against 1.
        EXPECT_GE(fit.p90Residual, fit.medianResidual);
        EXPECT_LE(fit.longestSectorRun, fit.sectorCount);
    }
}

}  // namespace
}  // namespace tableseer
