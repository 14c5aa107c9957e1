/*
 * Checks how flat int and double arrays become colour rules and boxes, how names are paired with
 * rules, and how scalar settings are clamped. The rule arrays count up from 0, so a decoded field
 * shows the index it was read from. Lengths just below and above a whole record fix which tail is
 * dropped, and null, NaN and infinite inputs each have a fixed result.
 */
#include "update_config.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

namespace tableseer {
namespace {

// Each value equals its index, so offset f of record k decodes to k * step + f.
std::vector<int32_t> iota(size_t n) {
    std::vector<int32_t> v(n);
    std::iota(v.begin(), v.end(), 0);
    return v;
}

struct RuleCase {
    size_t length;
    size_t records;
    bool sixteen;  // records carry difference bounds
};

// 80 is a multiple of both 16 and 10, and 16 wins, giving 5 records. 39 is not a multiple of 16,
// so it holds three 10-int records and 9 leftover ints.
TEST(ColorRuleDecoding, RecordLengthFollowsTheArrayLength) {
    const RuleCase cases[] = {
        {80, 5, true},   // a multiple of 16 is read as 16-int records, not eight 10-int ones
        {26, 2, false},  // two 10-int records, ints 20..25 ignored
        {16, 1, true},  {15, 1, false}, {10, 1, false}, {9, 0, false}, {0, 0, false}, {32, 2, true}, {39, 3, false},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.length);
        const auto values = iota(c.length);
        const auto rules = decodeColorRuleValues(values.data(), values.size());
        ASSERT_EQ(rules.size(), c.records);
        const int32_t step = c.sixteen ? 16 : 10;
        for (size_t k = 0; k < rules.size(); ++k) {
            const int32_t b = int32_t(k) * step;
            const ColorRule& r = rules[k];
            EXPECT_EQ(r.c0Min, b + 0);
            EXPECT_EQ(r.c0Max, b + 1);
            EXPECT_EQ(r.c1Min, b + 2);
            EXPECT_EQ(r.c1Max, b + 3);
            EXPECT_EQ(r.c2Min, b + 4);
            EXPECT_EQ(r.c2Max, b + 5);
            EXPECT_EQ(r.maxSpread, b + 6);
            EXPECT_EQ(r.dominantChannel, b + 7);
            EXPECT_EQ(r.minDominance, b + 8);
            if (c.sixteen) {
                EXPECT_EQ(r.d01Min, b + 10);
                EXPECT_EQ(r.d01Max, b + 11);
                EXPECT_EQ(r.d02Min, b + 12);
                EXPECT_EQ(r.d02Max, b + 13);
                EXPECT_EQ(r.d12Min, b + 14);
                EXPECT_EQ(r.d12Max, b + 15);
            } else {
                // The short record has no room for these six, so they must hold the unset marker
                // and not ints of the following record.
                for (int32_t bound : {r.d01Min, r.d01Max, r.d02Min, r.d02Max, r.d12Min, r.d12Max}) {
                    EXPECT_EQ(bound, ColorRule::kUnsetBound);
                }
            }
        }
    }
}

TEST(ColorRuleDecoding, IntNineNeverChangesTheRule) {
    auto a = iota(16);
    auto b = a;
    b[9] = 123456;
    EXPECT_EQ(decodeColorRuleValues(a.data(), a.size()), decodeColorRuleValues(b.data(), b.size()));
    // A null pointer gives no rules even when the length claims a full record.
    EXPECT_TRUE(decodeColorRuleValues(nullptr, 16).empty());
}

TEST(NormalizedBoxDecoding, GroupsOfFourWithTheTailIgnored) {
    const double values[] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7};
    auto boxes = decodeNormalizedBoxValues(values, 7);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].x, 0.1);
    EXPECT_EQ(boxes[0].height, 0.4);
    EXPECT_TRUE(decodeNormalizedBoxValues(values, 3).empty());
    EXPECT_EQ(decodeNormalizedBoxValues(values, 4).size(), 1u);
    EXPECT_TRUE(decodeNormalizedBoxValues(nullptr, 8).empty());
}

TEST(RingRulePairing, ShorterListDecides) {
    // 20 ints make two 10-int rules against three names, so "blue" finds no partner. The temporary
    // array lives until the decoding call has returned.
    const auto rules = decodeColorRuleValues(iota(20).data(), 20);
    const auto paired = pairRingRules({"red", "", "blue"}, rules);
    ASSERT_EQ(paired.size(), 2u);
    EXPECT_EQ(paired[0].name, "red");
    EXPECT_EQ(paired[1].name, "");  // a null Java name arrives as an empty one
    EXPECT_EQ(paired[1].rule, rules[1]);
    EXPECT_EQ(pairRingRules({"red"}, rules).size(), 1u);
}

// A duration that is negative or NaN becomes 0, while positive infinity stays infinite. The dense
// score is held between 0 and 1 but lets NaN through, which needs isnan because NaN equals
// nothing, itself included.
TEST(ScalarClamps, DurationsAndDenseScore) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double seconds, ms;
    } durations[] = {{2.5, 2500}, {-1, 0}, {nan, 0}, {0, 0}, {inf, inf}, {-inf, 0}, {0.0005, 0.5}};
    for (const Case& c : durations) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(durationSecondsToMs(c.seconds), c.ms);
    }
    EXPECT_EQ(clampDenseScore(1.7), 1);
    EXPECT_EQ(clampDenseScore(-0.2), 0);
    EXPECT_EQ(clampDenseScore(0.4), 0.4);
    EXPECT_TRUE(std::isnan(clampDenseScore(nan)));
}

}  // namespace
}  // namespace tableseer
