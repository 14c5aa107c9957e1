// JNI halves of the update's decoders: they copy Java values out and hand them to the pure decoders.
// A Java error left pending by a failed access stops the decoding (JavaPending); no JNI call runs after it.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

#include "tableseer/preprocess/records.h"
#include "tableseer/preprocess/update_config.h"

namespace tableseer {

std::vector<ColorRule> decodeColorRules(JNIEnv* env, jintArray values);
std::vector<NormalizedBox> decodeNormalizedBoxes(JNIEnv* env, jdoubleArray values);
NormalizedBox readNormalizedBox(JNIEnv* env, jdoubleArray values, jsize start);
std::vector<std::string> decodeStringArray(JNIEnv* env, jobjectArray values);

// The scalar arguments of nativeUpdate, in their Java order (the reserved ones are accepted and not used).
struct UpdateScalars {
    jint gridCells;
    jdouble staleAfterSeconds;
    jdouble shortStaleAfterSeconds;
    jdouble whiteHoldSeconds;
    jint minRegionCells;
    jdouble denseScore;
    jint confirmHits;
    jint mergeGapCells;
    jint maxRegions;
    jint maxMisses;
    jboolean specialEnabled;
    jint minSpecialCells;
    jboolean filterSpecialAreas;
};

PreprocessUpdateConfig buildUpdateConfig(JNIEnv* env, const UpdateScalars& scalars, jintArray specialRules,
                                         jintArray whiteRules, jobjectArray ringNames, jintArray ringRules);

}  // namespace tableseer
