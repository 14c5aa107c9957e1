/*
 * Fits a circle to points by linear least squares and measures how well, and how completely, the
 * points cover it. Cell indices become grid-unit points, whose sums form a 3 x 4 system; its
 * solution gives the centre and radius. A second pass over the points then yields each one's
 * radial error and angle, from which come the residual percentiles, the widest angular gap and the
 * sector coverage. The functions share no state beyond their arguments.
 */
#include "circle_fit.h"

#include <algorithm>
#include <cmath>

namespace tableseer {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int32_t kSectors = 16;

}  // namespace

// Each pass scales the pivot row to a leading 1 and clears that column in both other rows, so
// column 3 ends up holding the solution without back substitution. On failure the outputs are not
// written, but the matrix is already partly reduced.
bool solveLinearSystem3(double (&m)[3][4], double& a, double& b, double& c) {
    for (int i = 0; i < 3; ++i) {
        int p = i;
        for (int row = i + 1; row < 3; ++row) {
            if (std::fabs(m[row][i]) > std::fabs(m[p][i])) {  // ties keep the upper row
                p = row;
            }
        }
        if (std::fabs(m[p][i]) < 1e-9) {
            return false;
        }
        if (p != i) {
            // Columns left of i are already zero in both rows, so the swap can start at i.
            for (int j = i; j < 4; ++j) {
                std::swap(m[i][j], m[p][j]);
            }
        }
        const double pivot = m[i][i];
        for (int j = i; j < 4; ++j) {
            m[i][j] /= pivot;
        }
        for (int k = 0; k < 3; ++k) {
            if (k == i) {
                continue;
            }
            const double f = m[k][i];
            for (int j = i; j < 4; ++j) {
                m[k][j] -= f * m[i][j];
            }
        }
    }
    a = m[0][3];
    b = m[1][3];
    c = m[2][3];
    return true;
}

// Flags 1, 1, 0, 1 give 3: the run starting at the last entry continues into the first two on the
// second lap.
int32_t longestCircularRun(const int32_t* flags, int32_t count) {
    int32_t run = 0;
    int32_t best = 0;
    // Two laps join a run that wraps from the last entry to the first; the cap keeps a full circle at `count`.
    for (int32_t i = 0; i < 2 * count; ++i) {
        if (flags[i % count] != 0) {
            run = std::min(run + 1, count);
            best = std::max(best, run);
        } else {
            run = 0;
        }
    }
    return best;
}

bool circlesCoincide(const CircleFit& a, const CircleFit& b) {
    return std::hypot(a.centerX - b.centerX, a.centerY - b.centerY) <= 2.5 && std::fabs(a.radius - b.radius) <= 2.5;
}

// Needs at least one residual. With 10 values, the median is index 5 and p90 is index 8, from
// floor(0.9 * 9).
void residualPercentiles(std::vector<double>& residuals, double& median, double& p90) {
    std::sort(residuals.begin(), residuals.end());
    const size_t n = residuals.size();
    median = residuals[n / 2];
    p90 = residuals[static_cast<size_t>(std::floor(0.9 * static_cast<double>(n - 1)))];
}

int32_t sectorOfAngle(double theta) {
    return std::clamp(static_cast<int32_t>(theta / kTwoPi * kSectors), 0, kSectors - 1);
}

bool fitCirclePoints(const double* xs, const double* ys, size_t count, CircleFit& fit) {
    if (count < 3) {
        return false;
    }
    const double n = static_cast<double>(count);
    double mx = 0;
    double my = 0;
    for (size_t i = 0; i < count; ++i) {
        mx += xs[i];
        my += ys[i];
    }
    mx /= n;
    my /= n;

    // Normal equations of min sum (2a u + 2b v + c - s)^2 on centred coordinates, which keeps them well scaled.
    double m[3][4] = {};
    for (size_t i = 0; i < count; ++i) {
        const double u = xs[i] - mx;
        const double v = ys[i] - my;
        const double s = u * u + v * v;
        m[0][0] += 4 * u * u;
        m[0][1] += 4 * u * v;
        m[0][2] += 2 * u;
        m[0][3] += 2 * u * s;
        m[1][0] += 4 * u * v;
        m[1][1] += 4 * v * v;
        m[1][2] += 2 * v;
        m[1][3] += 2 * v * s;
        m[2][0] += 2 * u;
        m[2][1] += 2 * v;
        m[2][3] += s;
    }
    m[2][2] = n;
    double a = 0;
    double b = 0;
    double c = 0;
    // Collinear or coincident points leave the system singular, so no circle is determined.
    if (!solveLinearSystem3(m, a, b, c)) {
        return false;
    }
    // Expanding (u - a)^2 + (v - b)^2 = r^2 gives c = r^2 - a^2 - b^2, hence this sum.
    const double r2 = a * a + b * b + c;
    // Written as a negation so that a NaN is rejected too.
    if (!(r2 > 0)) {
        return false;
    }
    const double cx = a + mx;
    const double cy = b + my;
    const double radius = std::sqrt(r2);

    std::vector<double> residuals(count);
    std::vector<double> angles(count);
    int32_t sectors[kSectors] = {};
    for (size_t i = 0; i < count; ++i) {
        const double dx = xs[i] - cx;
        const double dy = ys[i] - cy;
        // Dividing by the radius makes the error relative: 0.1 means 10 percent off at any circle
        // size.
        residuals[i] = std::fabs(std::hypot(dx, dy) - radius) / radius;
        double theta = std::atan2(dy, dx);
        if (theta < 0) {
            theta += kTwoPi;
        }
        angles[i] = theta;
        sectors[sectorOfAngle(theta)] = 1;
    }

    double median = 0;
    double p90 = 0;
    residualPercentiles(residuals, median, p90);
    std::sort(angles.begin(), angles.end());
    double gap = 0;
    for (size_t i = 1; i < count; ++i) {
        gap = std::max(gap, angles[i] - angles[i - 1]);
    }
    // The gap across angle zero: sorted angles from 0.1 to 6.2 leave about 0.18 there.
    gap = std::max(gap, angles.front() + kTwoPi - angles.back());

    fit.centerX = cx;
    fit.centerY = cy;
    fit.radius = radius;
    fit.medianResidual = median;
    fit.p90Residual = p90;
    fit.largestGap = gap;
    fit.sectorCount = 0;
    for (int32_t flag : sectors) {
        fit.sectorCount += flag;
    }
    fit.longestSectorRun = longestCircularRun(sectors, kSectors);
    return true;
}

bool fitCircle(const ActiveRegionSession& session, double cellWidth, double cellHeight,
               const std::vector<int32_t>& cellIndices, CircleFit& fit) {
    if (cellIndices.size() < 3) {
        return false;
    }
    std::vector<double> xs(cellIndices.size());
    std::vector<double> ys(cellIndices.size());
    for (size_t i = 0; i < cellIndices.size(); ++i) {
        const auto cell = static_cast<size_t>(cellIndices[i]);
        xs[i] = session.cellX[cell] / cellWidth;
        ys[i] = session.cellY[cell] / cellHeight;
    }
    return fitCirclePoints(xs.data(), ys.data(), xs.size(), fit);
}

}  // namespace tableseer
