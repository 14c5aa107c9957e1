/*
 * Builds the Java objects that carry a preprocessing result back to the caller, from the innermost
 * values outwards. Strings and boxes are made first, then the region, ring match or diagnostic
 * that holds them, then the lists, and last the frame. Failed steps throw, so the code after a
 * helper call can use its result without testing it. Temporary references belong to LocalRef or
 * JavaList, and the object a builder returns is a local reference that passes to its caller.
 */
#include "jni_results.h"

#include <utility>

#include "../../jni_support.h"

namespace tableseer {
namespace {

using jni::LocalRef;
using jni::require;

constexpr const char* kBoxClass = "com/zunth/recognition/core/preprocess/PackedGeometryBox";
constexpr const char* kRegionClass = "com/zunth/recognition/core/preprocess/PreprocessRegion";
constexpr const char* kRingMatchClass = "com/zunth/recognition/core/preprocess/NegativeUiRingMatch";
constexpr const char* kRingDiagnosticClass = "com/zunth/recognition/core/preprocess/NegativeUiRingScanDiagnostic";
constexpr const char* kFrameClass = "com/zunth/recognition/core/preprocess/PreprocessFrame";

// NewObject takes variable arguments, so the compiler cannot check a call against this descriptor.
// The fifteen parameters here must match, in order and type, the arguments that
// buildPreprocessRegionList passes; the same bond holds between the other descriptors and their
// construct calls.
constexpr const char* kRegionCtor =
    "(Ljava/lang/String;Ljava/lang/String;Lcom/zunth/recognition/core/preprocess/PackedGeometryBox;DILjava/lang/"
    "String;IILjava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/Long;Ljava/lang/String;Lcom/zunth/"
    "recognition/core/preprocess/PackedGeometryBox;Lcom/zunth/recognition/core/preprocess/PackedGeometryBox;)V";
constexpr const char* kRingMatchCtor =
    "(Ljava/lang/String;Ljava/lang/String;Lcom/zunth/recognition/core/preprocess/PackedGeometryBox;IIIIIDD)V";
constexpr const char* kRingDiagnosticCtor = "(Ljava/lang/String;Ljava/lang/String;IIIIIIDDDIIDIII)V";
constexpr const char* kFrameCtor = "(IIJJLjava/util/List;IIIIIILjava/util/List;Ljava/util/List;D)V";

}  // namespace

// The class reference travels with the constructor id because an id stays valid only while its
// class is loaded.
Constructor lookUp(JNIEnv* env, const char* className, const char* descriptor) {
    LocalRef<jclass> cls(env, require(env->FindClass(className)));
    jmethodID ctor = require(env->GetMethodID(cls.get(), "<init>", descriptor));
    return {std::move(cls), ctor};
}

jstring newUtf(JNIEnv* env, const std::string& value) { return require(jni::newStringUtf8(env, value)); }

jstring newUtfOrNull(JNIEnv* env, const std::string& value) { return value.empty() ? nullptr : newUtf(env, value); }

// If a step here throws, the destructor does not run, but nothing is lost: list_ is assigned last,
// and the class reference is freed by its own holder.
JavaList::JavaList(JNIEnv* env) : env_(env) {
    Constructor list = lookUp(env, "java/util/ArrayList", "()V");
    add_ = require(env->GetMethodID(list.cls.get(), "add", "(Ljava/lang/Object;)Z"));
    list_ = construct(env, list);
}

JavaList::~JavaList() {
    if (list_ != nullptr) {
        env_->DeleteLocalRef(list_);
    }
}

// The list keeps its own hold on the element, so the caller may delete its local reference as soon
// as this returns.
void JavaList::add(jobject element) {
    env_->CallBooleanMethod(list_, add_, element);
    if (jni::pending(env_)) {
        throw jni::JavaPending{};
    }
}

// Clearing list_ stops the destructor from deleting the reference just handed over. No add() may
// follow, since there is no list left to call.
jobject JavaList::release() { return std::exchange(list_, nullptr); }

jobject newPackedGeometryBox(JNIEnv* env, const PixelRect& r) {
    Constructor box = lookUp(env, kBoxClass, "(IIII)V");
    return construct(env, box, jint(r.left), jint(r.top), jint(r.right), jint(r.bottom));
}

// Goes through Long.valueOf instead of a constructor, so small values may come back as shared
// cached objects.
jobject newLong(JNIEnv* env, jlong value) {
    LocalRef<jclass> cls(env, require(env->FindClass("java/lang/Long")));
    jmethodID valueOf = require(env->GetStaticMethodID(cls.get(), "valueOf", "(J)Ljava/lang/Long;"));
    jobject boxed = env->CallStaticObjectMethod(cls.get(), valueOf, value);
    if (jni::pending(env)) {
        throw jni::JavaPending{};
    }
    return require(boxed);
}

jobject newStringList(JNIEnv* env, const std::vector<std::string>& values) {
    JavaList list(env);
    for (const std::string& value : values) {
        LocalRef<jstring> s(env, newUtf(env, value));
        list.add(s.get());
    }
    return list.release();
}

jobject buildPreprocessRegionList(JNIEnv* env, const std::vector<RegionRecord>& regions, const std::string& regionKind,
                                  const std::string& areaKind, const std::string& idText, jlong number,
                                  bool withNumber) {
    // Should a region fail halfway, the exception unwinds through this list and the holders below,
    // which free what was built so far.
    JavaList list(env);
    Constructor region = lookUp(env, kRegionClass, kRegionCtor);
    for (const RegionRecord& r : regions) {
        LocalRef<jstring> id(env, newUtf(env, r.id));
        // An empty parent id reaches Java as null, as do an empty area kind and id text; the id,
        // state and region kind stay strings even when empty.
        LocalRef<jstring> parentId(env, newUtfOrNull(env, r.parentId));
        LocalRef<jobject> box(env, newPackedGeometryBox(env, r.box));
        LocalRef<jstring> state(env, newUtf(env, r.state));
        LocalRef<jstring> kind(env, newUtf(env, regionKind));
        LocalRef<jstring> area(env, newUtfOrNull(env, areaKind));
        LocalRef<jstring> text(env, newUtfOrNull(env, idText));
        // Without a number the field is null, not a boxed 0, so Java can tell a missing number
        // from a zero one.
        LocalRef<jobject> boxedNumber(env, withNumber ? newLong(env, number) : nullptr);
        // The casts give each argument the width its descriptor letter calls for, as variable
        // arguments are not converted to it. The three trailing nulls fill the last String and the
        // last two boxes of the constructor.
        LocalRef<jobject> object(
            env, construct(env, region, id.get(), parentId.get(), box.get(), jdouble(r.score), jint(r.hits),
                           state.get(), jint(r.nonExcludedCells), jint(r.specialCells), kind.get(), area.get(),
                           text.get(), boxedNumber.get(), jobject(nullptr), jobject(nullptr), jobject(nullptr)));
        list.add(object.get());
    }
    return list.release();
}

jobject buildPreprocessFrame(JNIEnv* env, const PreprocessFrameResult& result, const std::string& regionKind,
                             const std::string& areaKind, const std::string& idText, bool withNumber) {
    // The frame time serves as the number of each region, so with withNumber set all regions of
    // one frame carry the same value.
    LocalRef<jobject> regions(
        env, buildPreprocessRegionList(env, result.regions, regionKind, areaKind, idText, result.timeMs, withNumber));

    JavaList matches(env);
    {
        // The block ends the life of this class reference before the diagnostics are built; the
        // list outside it must last until the frame is constructed. With no matches the frame
        // still gets an empty list, not null.
        Constructor match = lookUp(env, kRingMatchClass, kRingMatchCtor);
        for (const RingMatchRecord& m : result.ringMatches) {
            LocalRef<jstring> name(env, newUtf(env, m.colorName));
            LocalRef<jstring> matchId(env, newUtfOrNull(env, m.matchId));
            LocalRef<jobject> box(env, newPackedGeometryBox(env, m.box));
            LocalRef<jobject> object(
                env, construct(env, match, name.get(), matchId.get(), box.get(), jint(m.ringProbeCount),
                               jint(m.ringHitCount), jint(m.halfRadiusProbeCount), jint(m.halfRadiusWhiteCount),
                               jint(m.sectorCount), jdouble(m.ringCoverage), jdouble(m.halfRadiusWhiteFraction)));
            matches.add(object.get());
        }
    }

    JavaList diagnostics(env);
    {
        Constructor diagnostic = lookUp(env, kRingDiagnosticClass, kRingDiagnosticCtor);
        for (const RingDiagnosticRecord& d : result.ringDiagnostics) {
            LocalRef<jstring> name(env, newUtf(env, d.colorName));
            LocalRef<jstring> reason(env, newUtf(env, d.reason));
            LocalRef<jobject> object(
                env, construct(env, diagnostic, name.get(), reason.get(), jint(d.colorPointCount),
                               jint(d.componentCount), jint(d.acceptedComponentCount), jint(d.largestComponentSize),
                               jint(d.clusterCount), jint(d.largestClusterSize), jdouble(d.radius),
                               jdouble(d.medianResidual), jdouble(d.p90Residual), jint(d.sectorCount),
                               jint(d.longestSectorRun), jdouble(d.largestGapDegrees), jint(d.ringHitCount),
                               jint(d.innerHitCount), jint(d.outerHitCount)));
            diagnostics.add(object.get());
        }
    }

    Constructor frame = lookUp(env, kFrameClass, kFrameCtor);
    const PreprocessStats& s = result.stats;
    // The lists are passed with get(), not release(): the new frame object takes hold of them, and
    // the local references are then deleted when this function returns.
    return construct(env, frame, jint(result.width), jint(result.height), jlong(result.frameRef), jlong(result.timeMs),
                     regions.get(), jint(s.cellCount), jint(s.gridColumns), jint(s.candidateCount), jint(s.regionCount),
                     jint(s.specialCellSum), jint(s.specialCellMax), matches.get(), diagnostics.get(),
                     jdouble(result.ringScanMs));
}

}  // namespace tableseer
