// Circle fit of a set of grid cells and how much of the circumference they cover; the ring scan tests
// the result against its thresholds. Coordinates are grid units: a cell's sample pixel over the cell pitch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "session.h"

namespace tableseer {

struct CircleFit {
    double centerX = 0;
    double centerY = 0;
    double radius = 0;
    double medianResidual = 1.0;
    double p90Residual = 1.0;
    double largestGap = 6.283185307179586;
    int32_t sectorCount = 0;
    int32_t longestSectorRun = 0;
};

// Algebraic least-squares fit of the cells' points (cellX / cellWidth, cellY / cellHeight). False, with `fit`
// untouched, for fewer than 3 points, a singular system or a non-positive squared radius.
bool fitCircle(const ActiveRegionSession& session, double cellWidth, double cellHeight,
               const std::vector<int32_t>& cellIndices, CircleFit& fit);

// The same fit on points already in grid units.
bool fitCirclePoints(const double* xs, const double* ys, size_t count, CircleFit& fit);

// Gauss-Jordan elimination with partial pivoting on a 3 x 4 augmented matrix (overwritten). False when a
// pivot is below 1e-9 in magnitude.
bool solveLinearSystem3(double (&matrix)[3][4], double& a, double& b, double& c);

// Sorts the residuals and picks the median (the upper middle one for an even count) and the 90th percentile.
void residualPercentiles(std::vector<double>& residuals, double& median, double& p90);

// Which of the 16 equal sectors an angle in 0..2 pi falls in; exactly 2 pi counts as the last one.
int32_t sectorOfAngle(double theta);

// Longest run of non-zero flags in a circular array; a full circle counts as `count`.
int32_t longestCircularRun(const int32_t* flags, int32_t count);

// Centres and radii within 2.5 grid units of each other (inclusive).
bool circlesCoincide(const CircleFit& a, const CircleFit& b);

}  // namespace tableseer
