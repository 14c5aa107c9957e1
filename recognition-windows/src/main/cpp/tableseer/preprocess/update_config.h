// The per-call tuning record of a preprocessing update and the pure halves of its decoders
// (the JNI halves, which only copy Java arrays out, are in jni_decode.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records.h"

namespace tableseer {

struct PreprocessUpdateConfig {
    int32_t gridCells = 378;
    double staleAfterMs = 5000;
    double shortStaleAfterMs = 3000;
    double whiteHoldMs = 500;
    int32_t minRegionCells = 35;
    int32_t confirmHits = 3;
    int32_t mergeGapCells = 8;
    int32_t maxRegions = 32;
    int32_t maxMisses = 2;
    int32_t mergeGapPx = 10;
    double mergeMinOverlap = 0.35;
    double mergeMinIoU = 0.55;
    double trackMinIoU = 0.3;
    double trackMaxAreaChange = 0.3;
    double denseScore = 0.4;
    bool densitySplitEnabled = true;
    int32_t densitySplitMinCells = 1200;
    double densitySplitMaxScore = 0.38;
    int32_t densityWindowColumns = 9;
    int32_t densityWindowRows = 5;
    int32_t densityWindowMinWhite = 8;
    double densityWindowMinRatio = 0.18;
    int32_t densityPartMinCells = 35;
    double densityPartMinScore = 0.4;
    int32_t densityMaxParts = 12;
    std::vector<ColorRule> whiteRules;
    bool specialEnabled = true;
    int32_t minSpecialCells = 1;
    bool filterSpecialAreas = true;
    std::vector<ColorRule> specialRules;
    std::vector<NamedColorRule> ringRules;
};

// Seconds from the host to milliseconds: negative and not-a-number give 0.
double durationSecondsToMs(double seconds);

// The host's dense score: below 0 gives 0, above 1 gives 1, anything else (not-a-number too) stays.
double clampDenseScore(double value);

// The ColorRule wire format: 16-int records when the length is a multiple of 16, else 10-int records
// (whose difference bounds stay unset); int 9 of a record is never read; a trailing partial record is ignored.
std::vector<ColorRule> decodeColorRuleValues(const int32_t* values, size_t count);

// Consecutive groups of four doubles; 1 to 3 trailing values are ignored.
std::vector<NormalizedBox> decodeNormalizedBoxValues(const double* values, size_t count);

// Name i with rule i for i below the shorter list's length; the surplus of either list is dropped.
std::vector<NamedColorRule> pairRingRules(const std::vector<std::string>& names, const std::vector<ColorRule>& rules);

}  // namespace tableseer
