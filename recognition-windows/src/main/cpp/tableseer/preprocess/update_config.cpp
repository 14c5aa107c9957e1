/*
 * Converts plain values and flat arrays from the host into the settings and rule lists of an
 * update. These functions keep no state and do not throw on short or null arrays; they return what
 * can be read, which may be an empty list.
 */
#include "update_config.h"

#include <algorithm>

namespace tableseer {

double durationSecondsToMs(double seconds) {
    const double ms = seconds * 1000.0;
    return ms > 0 ? ms : 0.0;  // a not-a-number product is not greater than 0
}

double clampDenseScore(double value) {
    // Both comparisons are false for not-a-number, which is thus returned; the tracker's `score >
    // denseScore` then holds for no candidate.
    if (value < 0) {
        return 0;
    }
    if (value > 1) {
        return 1;
    }
    return value;
}

std::vector<ColorRule> decodeColorRuleValues(const int32_t* values, size_t count) {
    std::vector<ColorRule> rules;
    if (values == nullptr || count < 10) {
        return rules;
    }
    // The longer format wins when both fit: 160 values are ten records of 16, not sixteen of 10,
    // while 30 values are three of 10.
    const size_t recordLength = count % 16 == 0 ? 16 : 10;
    // Checking for 10 values also covers the longer records, because that length is chosen only
    // when the count divides evenly by 16.
    for (size_t start = 0; start + 10 <= count; start += recordLength) {
        const int32_t* v = values + start;
        ColorRule rule;
        rule.c0Min = v[0];
        rule.c0Max = v[1];
        rule.c1Min = v[2];
        rule.c1Max = v[3];
        rule.c2Min = v[4];
        rule.c2Max = v[5];
        rule.maxSpread = v[6];
        rule.dominantChannel = v[7];
        rule.minDominance = v[8];
        if (recordLength == 16) {
            rule.d01Min = v[10];
            rule.d01Max = v[11];
            rule.d02Min = v[12];
            rule.d02Max = v[13];
            rule.d12Min = v[14];
            rule.d12Max = v[15];
        }
        rules.push_back(rule);
    }
    return rules;
}

std::vector<NormalizedBox> decodeNormalizedBoxValues(const double* values, size_t count) {
    std::vector<NormalizedBox> boxes;
    if (values == nullptr) {
        return boxes;
    }
    boxes.reserve(count / 4);
    // Nine values give two boxes, and the ninth is left unread.
    for (size_t start = 0; start + 4 <= count; start += 4) {
        boxes.push_back({values[start], values[start + 1], values[start + 2], values[start + 3]});
    }
    return boxes;
}

std::vector<NamedColorRule> pairRingRules(const std::vector<std::string>& names, const std::vector<ColorRule>& rules) {
    std::vector<NamedColorRule> paired;
    const size_t n = std::min(names.size(), rules.size());
    paired.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        paired.push_back({names[i], rules[i]});
    }
    return paired;
}

}  // namespace tableseer
