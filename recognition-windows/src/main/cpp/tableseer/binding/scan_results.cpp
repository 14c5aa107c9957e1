/*
 * Converts the results of two scans into Java objects, under two different failure rules. The
 * hand-colour builder relies on the shared helpers, which leave a Java error pending when they
 * throw. The white-component builder uses them only for its lookups and makes its objects through
 * allocated and append, which clear the error and throw std::bad_alloc. Both build the inner
 * objects first and return the outermost one as a local reference for the caller.
 */
#include "scan_results.h"

#include <new>
#include <string>

#include "../../jni_support.h"
#include "jni_results.h"

namespace tableseer {
namespace {

using jni::LocalRef;

constexpr const char* kComponentClass = "com/zunth/recognition/core/preprocess/HandColorCandidateComponent";
// Three boxes, five ints, a boolean and a string follow the name, in the order of the construct
// call below; NewObject cannot detect a mismatch.
constexpr const char* kComponentCtor =
    "(Ljava/lang/String;Lcom/zunth/recognition/core/preprocess/PackedGeometryBox;Lcom/zunth/recognition/core/"
    "preprocess/PackedGeometryBox;Lcom/zunth/recognition/core/preprocess/PackedGeometryBox;IIIIIZLjava/lang/String;)V";
constexpr const char* kMetricsClass = "com/zunth/recognition/core/preprocess/HandColorBootstrapScanMetrics";
constexpr const char* kMetricsCtor = "(DIIIII)V";
constexpr const char* kHandResultClass = "com/zunth/recognition/core/preprocess/HandColorBootstrapScanResult";
constexpr const char* kHandResultCtor =
    "(IIJJLjava/lang/String;Ljava/util/List;Lcom/zunth/recognition/core/preprocess/HandColorBootstrapScanMetrics;)V";
constexpr const char* kWhiteFrameClass = "com/zunth/recognition/core/preprocess/WhiteComponentConnectionFrame";
constexpr const char* kWhiteFrameCtor = "(Ljava/util/List;)V";
constexpr const char* kWhiteSummaryClass = "com/zunth/recognition/core/preprocess/WhiteComponentConnectionSummary";
constexpr const char* kWhiteSummaryCtor = "(Ljava/lang/String;Ljava/util/List;)V";

// A Java allocation of the white builder: a null result is a failed allocation, reported as running out of
// memory once the JVM's own error is cleared.
template <class T>
T allocated(JNIEnv* env, T value) {
    // Both signs of failure are tested because a constructor can throw as well as an allocation.
    // Such an exception is also turned into std::bad_alloc, whatever its Java type.
    if (value == nullptr || jni::pending(env)) {
        if (jni::pending(env)) {
            env->ExceptionClear();
        }
        // A reference that came back beside a pending error has no owner yet, so it is deleted
        // before the throw.
        if (value != nullptr) {
            env->DeleteLocalRef(value);
        }
        throw std::bad_alloc();
    }
    return value;
}

}  // namespace

// The sign stays in the text: 1500 gives "hand-color-1500" and -5 gives "hand-color--5".
std::string handColorScanId(int64_t timeMs) { return "hand-color-" + std::to_string(timeMs); }

jobject buildHandColorScanResult(JNIEnv* env, const HandColorScanResult& result) {
    JavaList list(env);
    {
        Constructor component = lookUp(env, kComponentClass, kComponentCtor);
        for (const HandColorComponentRecord& r : result.components) {
            LocalRef<jstring> name(env, newUtf(env, r.ruleName));
            LocalRef<jobject> box(env, newPackedGeometryBox(env, r.box));
            LocalRef<jobject> partner(env, newPackedGeometryBox(env, r.partnerBox));
            LocalRef<jobject> unionBox(env, newPackedGeometryBox(env, r.unionBox));
            // Only the reason may be null, when it is empty; the three boxes are created for each
            // component, even where their coordinates are all zero.
            LocalRef<jstring> reason(env, newUtfOrNull(env, r.reason));
            LocalRef<jobject> object(
                env, construct(env, component, name.get(), box.get(), partner.get(), unionBox.get(), jint(r.hitPoints),
                               jint(r.whiteGap), jint(r.adjacency), jint(r.overflowAbove), jint(r.overflowBelow),
                               jboolean(r.accepted ? JNI_TRUE : JNI_FALSE), reason.get()));
            list.add(object.get());
        }
    }
    Constructor metrics = lookUp(env, kMetricsClass, kMetricsCtor);
    LocalRef<jobject> metricsObject(env, construct(env, metrics, jdouble(result.elapsedMs), jint(result.ruleCount),
                                                   jint(result.candidateCellCount), jint(result.matchedRuleCount),
                                                   jint(result.rawComponentCount), jint(result.mergedComponentCount)));
    // The id is derived from the same time that is passed as a number below, so the two agree, and
    // two results with equal times share an id.
    LocalRef<jstring> id(env, newUtf(env, handColorScanId(result.timeMs)));
    Constructor outer = lookUp(env, kHandResultClass, kHandResultCtor);
    return construct(env, outer, jint(result.frameWidth), jint(result.frameHeight), jlong(result.frameRef),
                     jlong(result.timeMs), id.get(), list.get(), metricsObject.get());
}

// JavaList and newUtf are avoided here because they would raise JavaPending on a failed allocation
// and leave the Java error in place.
jobject buildWhiteComponentConnectionFrame(JNIEnv* env, const WhiteConnectionResult& result) {
    // Every class and constructor first: a missing one stops the build with the lookup error pending.
    Constructor arrayList = lookUp(env, "java/util/ArrayList", "()V");
    const jmethodID add = jni::require(env->GetMethodID(arrayList.cls.get(), "add", "(Ljava/lang/Object;)Z"));
    Constructor summary = lookUp(env, kWhiteSummaryClass, kWhiteSummaryCtor);
    Constructor frame = lookUp(env, kWhiteFrameClass, kWhiteFrameCtor);

    auto newList = [&]() { return allocated(env, env->NewObject(arrayList.cls.get(), arrayList.ctor)); };
    // Adding can fail when the ArrayList has to grow. The error is cleared first, so
    // std::bad_alloc leaves with no Java exception pending.
    auto append = [&](jobject list, jobject element) {
        env->CallBooleanMethod(list, add, element);
        if (jni::pending(env)) {
            env->ExceptionClear();
            throw std::bad_alloc();
        }
    };

    LocalRef<jobject> outer(env, newList());
    // References made in a pass end with it. While a name is appended, seven are held here: three
    // classes, the outer list, the id, the names list and the string. That number does not grow
    // with the entries or names.
    for (const WhiteComponentEntry& entry : result.entries) {
        LocalRef<jstring> id(env, allocated(env, jni::newStringUtf8(env, entry.id)));
        LocalRef<jobject> names(env, newList());
        for (const std::string& name : entry.names) {
            LocalRef<jstring> s(env, allocated(env, jni::newStringUtf8(env, name)));
            append(names.get(), s.get());
        }
        LocalRef<jobject> object(
            env, allocated(env, env->NewObject(summary.cls.get(), summary.ctor, id.get(), names.get())));
        append(outer.get(), object.get());
    }
    // The frame constructor gets the outer list even when there are no entries. The local
    // reference to that list is deleted on return, while the frame object keeps the list
    // reachable.
    return allocated(env, env->NewObject(frame.cls.get(), frame.ctor, outer.get()));
}

}  // namespace tableseer
