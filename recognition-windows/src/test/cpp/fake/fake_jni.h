// A JNIEnv of our own for C++ tests of the JNI boundaries: Java values are plain records, and every call the
// natives make is counted, so a test can see how often an array was released, what was thrown, and which
// lookups ran. Slots that no test has needed abort with a message (fill them in when a test needs them).
#pragma once

#include <jni.h>

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace fakejni {

enum class Kind {
    ByteArray,
    IntArray,
    FloatArray,
    DoubleArray,
    LongArray,
    String,
    ObjectArray,
    Class,
    Object,
    CharArray
};

struct Value {
    Kind kind = Kind::Object;
    std::vector<jbyte> bytes;
    std::vector<jint> ints;
    std::vector<jfloat> floats;
    std::vector<jdouble> doubles;
    std::vector<jlong> longs;
    std::u16string chars;          // String
    std::vector<jchar> jchars;     // CharArray
    bool failChars = false;        // String: the JVM refuses its characters (an error is raised)
    std::vector<Value*> elements;  // ObjectArray
    std::string className;         // Class, Object
    std::vector<jvalue> ctorArgs;  // Object made by NewObject
};

class Env;

// The JNIEnv handed to natives, followed by its owner: a JNIEnv* leads back to the Env.
struct EnvSlot {
    JNIEnv env;
    Env* owner;
};

class Env {
public:
    Env();
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;

    JNIEnv* env() { return &slot_.env; }

    // Java values owned by this environment.
    jbyteArray byteArray(std::vector<jbyte> bytes);
    jintArray intArray(std::vector<jint> ints);
    jfloatArray floatArray(std::vector<jfloat> floats);
    jdoubleArray doubleArray(std::vector<jdouble> doubles);
    jstring string(const std::u16string& chars);
    jstring utf8String(const std::string& ascii);
    jobjectArray objectArray(std::vector<jobject> elements);
    Value* value(jobject ref) { return reinterpret_cast<Value*>(ref); }

    // Failures to stage: the JVM refusing elements or characters, or a class that cannot be found.
    bool failArrayElements = false;
    bool failStringChars = false;
    bool failArrayRegion = false;  // Get*ArrayRegion raises instead of copying
    std::set<std::string> missingClasses;
    // Allocation failures (each raises OutOfMemoryError): new arrays, and NewStringUTF from its Nth call on
    // (counting from 1; 0 = never).
    bool failNewArrays = false;
    int failNewStringUtfFrom = 0;
    int newStringUtfCalls = 0;

    // Static method calls as received (the two object arguments of the callbacks), with what they answer.
    struct StaticCall {
        bool returnsBoolean;
        jobject first;
        jobject second;
    };
    std::vector<StaticCall> staticCalls;
    jboolean staticBooleanResult = JNI_FALSE;
    std::string staticCallThrows;  // class of an exception each static call raises; empty = none
    int exceptionsDescribed = 0;
    std::set<std::string> failNewObjectOf;  // NewObject of these classes raises OutOfMemoryError
    // Allocating calls ("NewObject", "NewObjectArray", "NewString", "NewStringUTF", "NewByteArray",
    // "GetPrimitiveArrayCritical") fail with an OutOfMemoryError on their nth call (1-based) when listed.
    std::map<std::string, int> failOnCall;
    std::map<std::string, int> calls;
    bool failNow(const char* function);

    // What the natives did.
    int arrayElementGets = 0;
    int arrayElementReleases = 0;
    int arrayRegionCopies = 0;
    std::vector<jint> releaseModes;
    int stringCharGets = 0;
    int stringCharReleases = 0;
    int localRefsDeleted = 0;
    int callsWithExceptionPending = 0;
    std::vector<std::string> foundClasses;
    std::vector<std::pair<jsize, jsize>> regionWrites;  // start and length of every Set<Type>ArrayRegion

    // The pending exception: class name and message; empty class = none.
    std::string pendingClass;
    std::string pendingMessage;
    bool exceptionPending() const { return !pendingClass.empty(); }
    void raise(const std::string& cls, const std::string& message) {
        pendingClass = cls;
        pendingMessage = message;
    }

    static Env& of(JNIEnv* env) { return *reinterpret_cast<EnvSlot*>(env)->owner; }
    Value* make(Kind kind);

    // A JavaVM whose GetEnv hands out this environment (or fails with `getEnvResult`).
    JavaVM* vm() { return &vmSlot_.vm; }
    jint getEnvResult = JNI_OK;

private:
    struct VmSlot {
        JavaVM vm;
        Env* owner;
    };
    VmSlot vmSlot_;
    JNIInvokeInterface_ vmTable_;
    EnvSlot slot_;
    JNINativeInterface_ table_;
    std::deque<Value> values_;
};

}  // namespace fakejni

static_assert(std::is_standard_layout_v<fakejni::EnvSlot>, "a JNIEnv* must convert back to its slot");
