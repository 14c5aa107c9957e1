/*
 * Finds coloured cell groups in a box of the grid and decides for each whether a white group lies
 * suitably beside it. detectHandColorCandidates drives the work: it checks the session's arrays,
 * then has HandColorScan pick the candidate cells and split them into plain white and the rest.
 * The white groups are built once and shared by all rules. Each rule then gets its own pass over
 * the non-white cells, whose groups are merged and judged one by one. Rejected groups are reported
 * too, with a reason.
 */
#include "hand_color_scan.h"

#include <algorithm>

#include "../failure_points.h"
#include "cells.h"

namespace tableseer {
namespace {

// An all-zero rectangle is not treated as empty here: it would pull the union to the origin, so
// callers pass only real boxes.
PixelRect unionRect(const PixelRect& a, const PixelRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Masks and lists of one scan over the candidate cells of the box.
class HandColorScan {
public:
    // All masks hold one zeroed byte per cell, indexed like the session's cell arrays. The session
    // is kept by reference and must outlive the scan.
    explicit HandColorScan(const ActiveRegionSession& s)
        : s_(s), cells_(s.cellX.size()), candidate_(cells_), white_(cells_), rule_(cells_), visited_(cells_) {
        candidates_.reserve(cells_ / 2);
        queue_.reserve(128);
    }

    // Candidates: non-excluded cells whose sample point lies in `rect`, row-major.
    int32_t selectCandidates(const PixelRect& rect) {
        // Must run once, before either group search: both read the lists filled here, and a second
        // call would append the same cells again.
        for (size_t i = 0; i < cells_; ++i) {
            const int32_t x = s_.cellX[i];
            const int32_t y = s_.cellY[i];
            if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom && s_.cellExcluded[i] == 0) {
                candidate_[i] = 1;
                candidates_.push_back(static_cast<int32_t>(i));
            }
        }
        nonWhite_.reserve(candidates_.size());
        for (int32_t i : candidates_) {
            // White and non-white are disjoint, so a cell counted in a white group can never also
            // be a hit of a colour rule.
            if (isPlainWhite(storedCellPixel(s_, static_cast<size_t>(i)))) {
                white_[static_cast<size_t>(i)] = 1;
            } else {
                nonWhite_.push_back(i);
            }
        }
        return static_cast<int32_t>(candidates_.size());
    }

    std::vector<GridComponent> whiteGroups() { return findGridComponents(white_); }

    // Groups of the non-white candidates that match `rule`; none when no cell matches.
    std::vector<GridComponent> ruleGroups(const ColorRule& rule) {
        // The mask is reused from rule to rule; without the reset, hits of the previous rule would
        // join this rule's groups.
        std::fill(rule_.begin(), rule_.end(), uint8_t{0});
        bool any = false;
        for (int32_t i : nonWhite_) {
            if (matchesColorRule(storedCellPixel(s_, static_cast<size_t>(i)), rule)) {
                rule_[static_cast<size_t>(i)] = 1;
                any = true;
            }
        }
        return any ? findGridComponents(rule_) : std::vector<GridComponent>{};
    }

private:
    // Breadth-first flood fill over the set cells of `mask`. Seeds are tried in row-major order,
    // so groups come out in the order of their first cell.
    std::vector<GridComponent> findGridComponents(const std::vector<uint8_t>& mask) {
        std::fill(visited_.begin(), visited_.end(), uint8_t{0});
        std::vector<GridComponent> out;
        const int32_t columns = s_.gridColumns;
        for (int32_t seed : candidates_) {
            const auto si = static_cast<size_t>(seed);
            if (visited_[si] != 0 || mask[si] == 0) {
                continue;
            }
            queue_.clear();
            // Cells are marked when queued, not when taken out, so each enters the queue once and
            // `cells` counts it once.
            visited_[si] = 1;
            queue_.push_back(seed);
            GridComponent g;
            // Needs at least one column; detectHandColorCandidates rules out an empty grid before
            // a scan is built.
            g.minRow = g.maxRow = seed / columns;
            g.minColumn = g.maxColumn = seed % columns;
            CellExtents extents;
            // Walks by index because the loop body appends to the queue, which may reallocate and
            // would invalidate iterators.
            for (size_t k = 0; k < queue_.size(); ++k) {
                const int32_t cell = queue_[k];
                const int32_t row = cell / columns;
                const int32_t column = cell % columns;
                extents.addCell(s_, static_cast<size_t>(cell));
                g.minRow = std::min(g.minRow, row);
                g.maxRow = std::max(g.maxRow, row);
                g.minColumn = std::min(g.minColumn, column);
                g.maxColumn = std::max(g.maxColumn, column);
                g.cells += 1;
                forEachAdjacentCell(s_, cell, [&](int32_t n) {
                    if (visited_[n] == 0 && candidate_[n] != 0 && mask[n] != 0) {
                        visited_[n] = 1;
                        queue_.push_back(n);
                    }
                });
            }
            g.box = cellExtentBox(s_, extents);
            out.push_back(g);
        }
        return out;
    }

    const ActiveRegionSession& s_;
    size_t cells_;
    std::vector<uint8_t> candidate_;
    std::vector<uint8_t> white_;
    std::vector<uint8_t> rule_;
    std::vector<uint8_t> visited_;
    std::vector<int32_t> candidates_;
    std::vector<int32_t> nonWhite_;
    // A member so that its capacity carries over from one group and one search to the next.
    std::vector<int32_t> queue_;
};

}  // namespace

int32_t rowOverlap(const GridComponent& a, const GridComponent& b) {
    // Ranges are inclusive, hence the + 1: rows 2..5 and 4..9 give 5 - 4 + 1 = 2. Disjoint rows
    // give zero or less, reported as 0.
    const int32_t shared = std::min(a.maxRow, b.maxRow) - std::max(a.minRow, b.minRow) + 1;
    return shared < 0 ? 0 : shared;
}

int32_t columnGap(const GridComponent& a, const GridComponent& b) {
    if (a.maxColumn < b.minColumn) {
        // Columns 0..3 and 6..8 give 6 - 3 - 1 = 2, the columns 4 and 5.
        return b.minColumn - a.maxColumn - 1;
    }
    if (b.maxColumn < a.minColumn) {
        return a.minColumn - b.maxColumn - 1;
    }
    return 0;
}

std::vector<GridComponent> mergeGridComponents(std::vector<GridComponent> groups, int32_t maxColumnGap,
                                               int32_t minSharedRows) {
    // Each merge can make the merged group meet one it did not meet before, so the search starts over.
    bool merged = true;
    while (merged && groups.size() > 1) {
        merged = false;
        for (size_t i = 0; i < groups.size() && !merged; ++i) {
            for (size_t j = i + 1; j < groups.size(); ++j) {
                // Tests the bounding ranges, not the cells, so a merged group may qualify through
                // rows or columns where it has no cell itself.
                if (rowOverlap(groups[i], groups[j]) >= minSharedRows &&
                    columnGap(groups[i], groups[j]) <= maxColumnGap) {
                    GridComponent& a = groups[i];
                    const GridComponent& b = groups[j];
                    a.box = unionRect(a.box, b.box);
                    a.minRow = std::min(a.minRow, b.minRow);
                    a.maxRow = std::max(a.maxRow, b.maxRow);
                    a.minColumn = std::min(a.minColumn, b.minColumn);
                    a.maxColumn = std::max(a.maxColumn, b.maxColumn);
                    a.cells += b.cells;
                    // `b` refers to the erased element, so everything needed from it is taken
                    // first. As j > i, `a` stays in place.
                    groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
            }
        }
    }
    return groups;
}

HandColorComponentRecord judgeHandColorGroup(const GridComponent& g, const std::vector<GridComponent>& whites,
                                             const HandColorScanParams& p, const std::string& ruleName) {
    const GridComponent* partner = nullptr;
    int32_t bestGap = 0;
    for (const GridComponent& w : whites) {
        const int32_t gap = columnGap(g, w);
        // The partner is the nearest white group sharing a row; on equal gaps the earlier one in
        // the list stays.
        if (rowOverlap(g, w) >= 1 && gap <= p.maxWhiteGap && (partner == nullptr || gap < bestGap)) {
            partner = &w;
            bestGap = gap;
        }
    }

    HandColorComponentRecord r;
    r.ruleName = ruleName;
    r.box = g.box;
    r.hitPoints = g.cells;
    r.unionBox = g.box;
    if (partner != nullptr) {
        r.partnerBox = partner->box;
        r.unionBox = unionRect(g.box, partner->box);
        r.whiteGap = bestGap;
        r.adjacency = rowOverlap(g, *partner);
        // Rows by which the group sticks out past its partner. Group rows 3..10 beside partner
        // rows 5..9 give 2 above, 1 below and an adjacency of 5, which the default limits accept.
        r.overflowAbove = std::max(partner->minRow - g.minRow, 0);
        r.overflowBelow = std::max(g.maxRow - partner->maxRow, 0);
    }

    // The first failing test names the reason, so a small group without a partner reports its
    // size. An accepted group keeps an empty reason.
    if (r.hitPoints < p.minHitPoints) {
        r.reason = "below_min_hit_points";
    } else if (partner == nullptr) {
        r.reason = "no_adjacent_white";
    } else if (r.adjacency < p.minAdjacency) {
        r.reason = "insufficient_adjacency";
    } else if (p.allowVerticalOverflow ||
               (r.overflowAbove <= p.maxVerticalOverflow && r.overflowBelow <= p.maxVerticalOverflow)) {
        r.accepted = true;
    } else {
        r.reason = "vertical_overflow";
    }
    return r;
}

HandColorScanResult detectHandColorCandidates(const ActiveRegionSession& s, int64_t frameRef, int64_t timeMs,
                                              const HandColorScanParams& p) {
    const double start = steadyNowMs();
    HandColorScanResult result;
    result.frameWidth = s.frameWidth;
    result.frameHeight = s.frameHeight;
    result.frameRef = frameRef;
    result.timeMs = timeMs;
    result.ruleCount = static_cast<int32_t>(p.rules.size());
    // Moves the result out, so it may only be called as the final return. Early exits thus still
    // carry the frame data, rule count and elapsed time.
    auto finish = [&]() {
        result.elapsedMs = steadyNowMs() - start;
        return std::move(result);
    };

    // Negative dimensions become 0 before the cast, which would otherwise turn them into huge
    // sizes.
    const size_t cells = static_cast<size_t>(std::max(s.gridColumns, 0)) * static_cast<size_t>(std::max(s.gridRows, 0));
    // The arrays read below must all belong to the current grid.
    const bool laidOut = cells > 0 && s.cellX.size() == cells && s.cellY.size() == cells && s.cellC0.size() == cells &&
                         s.cellC1.size() == cells && s.cellC2.size() == cells && s.cellExcluded.size() == cells;
    if (p.rules.empty() || s.frameWidth <= 0 || s.frameHeight <= 0 || !laidOut) {
        return finish();
    }
    const PixelRect rect = normalizedBoxToRect(p.box, s.frameWidth, s.frameHeight);
    if (rect.right <= rect.left || rect.bottom <= rect.top) {
        return finish();
    }

    HandColorScan scan(s);
    result.candidateCellCount = scan.selectCandidates(rect);
    if (result.candidateCellCount == 0) {
        return finish();
    }
    const std::vector<GridComponent> whites = scan.whiteGroups();
    for (size_t n = 0; n < p.rules.size(); ++n) {
        failurePoint("hand.rule");
        const std::vector<GridComponent> raw = scan.ruleGroups(p.rules[n]);
        if (!raw.empty()) {
            result.matchedRuleCount += 1;
            result.rawComponentCount += static_cast<int32_t>(raw.size());
        }
        const std::vector<GridComponent> merged = mergeGridComponents(raw, p.mergeMaxColumnGap, p.mergeMinSharedRows);
        result.mergedComponentCount += static_cast<int32_t>(merged.size());
        // A missing or empty name falls back to the zero-based index: the third rule becomes
        // "rule_2".
        const std::string name =
            n < p.ruleNames.size() && !p.ruleNames[n].empty() ? p.ruleNames[n] : "rule_" + std::to_string(n);
        for (const GridComponent& g : merged) {
            result.components.push_back(judgeHandColorGroup(g, whites, p, name));
        }
    }
    return finish();
}

}  // namespace tableseer
