// Java result objects of the preprocessing natives (classes of com/zunth/recognition/core/preprocess).
// Classes and method ids are looked up on every call. A failed lookup or allocation leaves the JVM's error
// pending and raises jni::JavaPending; every local reference made here is deleted on every path.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

#include "../../jni_support.h"
#include "tableseer/preprocess/records.h"

namespace tableseer {

jobject buildPreprocessFrame(JNIEnv* env, const PreprocessFrameResult& result, const std::string& regionKind,
                             const std::string& areaKind, const std::string& idText, bool withNumber);

jobject buildPreprocessRegionList(JNIEnv* env, const std::vector<RegionRecord>& regions, const std::string& regionKind,
                                  const std::string& areaKind, const std::string& idText, jlong number,
                                  bool withNumber);

jobject newPackedGeometryBox(JNIEnv* env, const PixelRect& rect);
jobject newLong(JNIEnv* env, jlong value);
jobject newStringList(JNIEnv* env, const std::vector<std::string>& values);

// A class with one constructor, looked up together.
struct Constructor {
    jni::LocalRef<jclass> cls;
    jmethodID ctor;
};

Constructor lookUp(JNIEnv* env, const char* className, const char* descriptor);

template <class... Args>
jobject construct(JNIEnv* env, const Constructor& c, Args... args) {
    return jni::require(env->NewObject(c.cls.get(), c.ctor, args...));
}

// A new java/util/ArrayList with its "add" method looked up once; add() ignores the boolean result.
class JavaList {
public:
    explicit JavaList(JNIEnv* env);
    void add(jobject element);
    jobject get() const { return list_; }
    // Hands the list's local reference to the caller.
    jobject release();
    ~JavaList();
    JavaList(const JavaList&) = delete;
    JavaList& operator=(const JavaList&) = delete;

private:
    JNIEnv* env_;
    jobject list_ = nullptr;
    jmethodID add_ = nullptr;
};

// A Java string from native bytes, and the same but null for an empty value.
jstring newUtf(JNIEnv* env, const std::string& value);
jstring newUtfOrNull(JNIEnv* env, const std::string& value);

}  // namespace tableseer
