// Hand-colour bootstrap scan: on demand, the groups of cells inside a box that match each hand-colour rule,
// merged when close, each judged by the white group beside it. Reads the last update's cells, writes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records.h"
#include "session.h"

namespace tableseer {

struct HandColorScanParams {
    NormalizedBox box;
    bool allowVerticalOverflow = false;
    int32_t minHitPoints = 6;
    int32_t maxWhiteGap = 2;
    int32_t minAdjacency = 4;
    int32_t maxVerticalOverflow = 2;
    int32_t mergeMaxColumnGap = 2;
    int32_t mergeMinSharedRows = 4;
    std::vector<std::string> ruleNames;
    std::vector<ColorRule> rules;
};

// A group of cells: its box, its inclusive row and column ranges and its cell count.
struct GridComponent {
    PixelRect box;
    int32_t minRow = 0;
    int32_t maxRow = 0;
    int32_t minColumn = 0;
    int32_t maxColumn = 0;
    int32_t cells = 0;
};

struct HandColorComponentRecord {
    std::string ruleName;
    PixelRect box;
    PixelRect partnerBox;
    PixelRect unionBox;
    int32_t hitPoints = 0;
    int32_t whiteGap = 0;
    int32_t adjacency = 0;
    int32_t overflowAbove = 0;
    int32_t overflowBelow = 0;
    bool accepted = false;
    std::string reason;
};

struct HandColorScanResult {
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    int64_t frameRef = 0;
    int64_t timeMs = 0;
    std::vector<HandColorComponentRecord> components;
    double elapsedMs = 0;
    int32_t ruleCount = 0;
    int32_t candidateCellCount = 0;
    int32_t matchedRuleCount = 0;
    int32_t rawComponentCount = 0;
    int32_t mergedComponentCount = 0;
};

HandColorScanResult detectHandColorCandidates(const ActiveRegionSession& session, int64_t frameRef, int64_t timeMs,
                                              const HandColorScanParams& params);

// Grid rows two groups share, and grid columns strictly between them (0 when they touch or overlap).
int32_t rowOverlap(const GridComponent& a, const GridComponent& b);
int32_t columnGap(const GridComponent& a, const GridComponent& b);

// Merges, one pair at a time and always from the first qualifying pair, groups that share at least
// `minSharedRows` rows with at most `maxColumnGap` columns between them.
std::vector<GridComponent> mergeGridComponents(std::vector<GridComponent> components, int32_t maxColumnGap,
                                               int32_t minSharedRows);

// Partner choice and verdict of one merged group among the white groups.
HandColorComponentRecord judgeHandColorGroup(const GridComponent& group, const std::vector<GridComponent>& whites,
                                             const HandColorScanParams& params, const std::string& ruleName);

}  // namespace tableseer
