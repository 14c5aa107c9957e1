// Plain records that pass between the stages of a preprocessing update and to the Java result builder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tableseer {

// Pixel rectangle; right and bottom are exclusive.
struct PixelRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// A box as fractions of the frame: x, y, width, height.
struct NormalizedBox {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// A test of bytes 0, 1 and 2 of one pixel. A difference bound of -1000 is unset.
struct ColorRule {
    int32_t c0Min = 0;
    int32_t c0Max = 0;
    int32_t c1Min = 0;
    int32_t c1Max = 0;
    int32_t c2Min = 0;
    int32_t c2Max = 0;
    int32_t maxSpread = 0;
    int32_t dominantChannel = 0;
    int32_t minDominance = 0;
    int32_t d01Min = kUnsetBound;
    int32_t d01Max = kUnsetBound;
    int32_t d02Min = kUnsetBound;
    int32_t d02Max = kUnsetBound;
    int32_t d12Min = kUnsetBound;
    int32_t d12Max = kUnsetBound;

    static constexpr int32_t kUnsetBound = -1000;

    friend bool operator==(const ColorRule&, const ColorRule&) = default;
};

struct NamedColorRule {
    std::string name;
    ColorRule rule;
};

struct RegionRecord {
    std::string id;
    std::string parentId;
    PixelRect box;
    double score = 0;
    int32_t hits = 0;
    std::string state;
    int32_t nonExcludedCells = 0;
    int32_t specialCells = 0;
};

struct RingMatchRecord {
    std::string colorName;
    std::string matchId;
    PixelRect box;
    int32_t ringProbeCount = 0;
    int32_t ringHitCount = 0;
    int32_t halfRadiusProbeCount = 0;
    int32_t halfRadiusWhiteCount = 0;
    int32_t sectorCount = 0;
    double ringCoverage = 0;
    double halfRadiusWhiteFraction = 0;
};

struct RingDiagnosticRecord {
    std::string colorName;
    std::string reason;
    int32_t colorPointCount = 0;
    int32_t componentCount = 0;
    int32_t acceptedComponentCount = 0;
    int32_t largestComponentSize = 0;
    int32_t clusterCount = 0;
    int32_t largestClusterSize = 0;
    double radius = 0;
    double medianResidual = 0;
    double p90Residual = 0;
    int32_t sectorCount = 0;
    int32_t longestSectorRun = 0;
    double largestGapDegrees = 0;
    int32_t ringHitCount = 0;
    int32_t innerHitCount = 0;
    int32_t outerHitCount = 0;
};

struct PreprocessStats {
    int32_t candidateCount = 0;
    int32_t regionCount = 0;
    int32_t gridColumns = 0;
    int32_t cellCount = 0;
    int32_t specialCellSum = 0;
    int32_t specialCellMax = 0;
    bool staleCheckNeeded = false;
};

// The result of one update (and of one special-area scan).
struct PreprocessFrameResult {
    int32_t width = 0;
    int32_t height = 0;
    int64_t frameRef = 0;
    int64_t timeMs = 0;
    std::vector<RegionRecord> regions;
    std::vector<RingMatchRecord> ringMatches;
    std::vector<RingDiagnosticRecord> ringDiagnostics;
    double ringScanMs = 0;
    PreprocessStats stats;
};

}  // namespace tableseer
