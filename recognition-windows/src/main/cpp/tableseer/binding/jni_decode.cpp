/*
 * Turns the arrays and scalars of a Java call into native values. Colour rules and boxes are
 * copied whole and go through decoders that take a pointer and a count, while strings are
 * converted one element at a time. buildUpdateConfig draws on these helpers to fill a complete
 * config from one call's arguments.
 */
#include "jni_decode.h"

#include "../../jni_support.h"

namespace tableseer {

std::vector<ColorRule> decodeColorRules(JNIEnv* env, jintArray values) {
    // An array of fewer than ten ints yields no rules, and its elements are not copied.
    if (jni::arrayLength(env, values) < 10) {
        return {};
    }
    const auto copy = jni::copyElements(env, values);
    const std::vector<int32_t> ints(copy.begin(), copy.end());  // jint is long on Windows
    return decodeColorRuleValues(ints.data(), ints.size());
}

std::vector<NormalizedBox> decodeNormalizedBoxes(JNIEnv* env, jdoubleArray values) {
    if (jni::arrayLength(env, values) < 4) {
        return {};
    }
    const auto copy = jni::copyElements(env, values);
    return decodeNormalizedBoxValues(copy.data(), copy.size());
}

NormalizedBox readNormalizedBox(JNIEnv* env, jdoubleArray values, jsize start) {
    const jsize length = jni::arrayLength(env, values);
    // Comparing with length - 4 avoids the overflow that start + 4 could cause near the top of
    // jsize. With length 8, start 4 reads elements 4 to 7, while start 5 gives the default box.
    if (start < 0 || length < 4 || start > length - 4) {
        return {};
    }
    double v[4] = {0, 0, 0, 0};
    env->GetDoubleArrayRegion(values, start, 4, v);
    if (jni::pending(env)) {
        throw jni::JavaPending{};
    }
    return {v[0], v[1], v[2], v[3]};
}

std::vector<std::string> decodeStringArray(JNIEnv* env, jobjectArray values) {
    std::vector<std::string> out;
    const jsize length = jni::arrayLength(env, values);
    out.reserve(static_cast<size_t>(length));
    for (jsize i = 0; i < length; ++i) {
        // The reference is dropped at the end of each pass, so a long array does not pile up local
        // references.
        jni::LocalRef<jstring> element(env, static_cast<jstring>(env->GetObjectArrayElement(values, i)));
        if (jni::pending(env)) {
            throw jni::JavaPending{};
        }
        out.push_back(jni::jstringToUtf8(env, element.get()));
        if (jni::pending(env)) {
            throw jni::JavaPending{};
        }
    }
    return out;
}

PreprocessUpdateConfig buildUpdateConfig(JNIEnv* env, const UpdateScalars& a, jintArray specialRules,
                                         jintArray whiteRules, jobjectArray ringNames, jintArray ringRules) {
    PreprocessUpdateConfig config;
    config.gridCells = a.gridCells;
    // Durations arrive in seconds and are stored in milliseconds; the cell, hit and region counts
    // are copied unchanged.
    config.staleAfterMs = durationSecondsToMs(a.staleAfterSeconds);
    config.shortStaleAfterMs = durationSecondsToMs(a.shortStaleAfterSeconds);
    config.whiteHoldMs = durationSecondsToMs(a.whiteHoldSeconds);
    config.minRegionCells = a.minRegionCells;
    config.denseScore = clampDenseScore(a.denseScore);
    config.confirmHits = a.confirmHits;
    config.mergeGapCells = a.mergeGapCells;
    config.maxRegions = a.maxRegions;
    config.maxMisses = a.maxMisses;
    config.specialEnabled = a.specialEnabled == JNI_TRUE;
    config.minSpecialCells = a.minSpecialCells;
    config.filterSpecialAreas = a.filterSpecialAreas == JNI_TRUE;
    config.specialRules = decodeColorRules(env, specialRules);
    config.whiteRules = decodeColorRules(env, whiteRules);
    const std::vector<std::string> names = decodeStringArray(env, ringNames);
    const std::vector<ColorRule> rules = decodeColorRules(env, ringRules);
    config.ringRules = pairRingRules(names, rules);
    return config;
}

}  // namespace tableseer
