// What a library holds at process exit. When the process terminates, Windows has already ended every other
// thread (one of them may have held a lock for good) and runs the library's static destructors under the
// loader lock, where the Windows Runtime, Media Foundation and COM must not be called. Objects kept in an
// UnloadOwned are destroyed when the library is unloaded from a living process and left to the system when
// the process is ending. The library's DllMain reports the process end (its reserved argument is non-null
// then); a build without DllMain always destroys.
#pragma once

#include <atomic>
#include <memory>

namespace process_exit {

// One flag per library: each library has its own copy of this header's statics.
inline std::atomic<bool>& ProcessEnding() {
    static std::atomic<bool> ending{false};
    return ending;
}

// DllMain's DLL_PROCESS_DETACH: `reserved` is null for an unload, non-null when the process terminates.
inline void OnProcessDetach(const void* reserved) {
    if (reserved != nullptr) ProcessEnding().store(true);
}

template <class T>
class UnloadOwned {
public:
    UnloadOwned() : value_(new T) {}
    UnloadOwned(const UnloadOwned&) = delete;
    UnloadOwned& operator=(const UnloadOwned&) = delete;
    ~UnloadOwned() {
        if (ProcessEnding().load()) {
            value_.release();  // the system takes back the memory and the handles with the process
        }
    }
    T& get() { return *value_; }

private:
    std::unique_ptr<T> value_;
};

}  // namespace process_exit
