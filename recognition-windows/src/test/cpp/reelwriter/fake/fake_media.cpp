/*
 * Keeps one process-wide state behind a single mutex, through which tests script the fake media
 * calls and read back what happened. A faked call passes through `enter`, which counts it by name
 * and delivers a staged failure, while lifecycle steps go to the event log and on to the hook.
 * Both do nothing on a thread where a ReadBack is alive. A frame write can be parked in `passGate`
 * until a test opens the gate. The mutex is not recursive, so hooks, staged throws and COM
 * releases run after it is unlocked.
 */
#include "fake_media.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <new>

namespace fakemedia {
namespace {

struct Staged {
    int nth;
    HRESULT hresult;
    Failure how;
};

struct State {
    std::mutex mutex;
    std::condition_variable gateChanged;
    std::vector<std::string> events;
    std::map<std::string, int> calls;
    std::map<std::string, Staged> staged;
    WriterRecord record;
    // Owned references: keepSample takes them over without an AddRef, and dropKept releases them.
    IMFSample* keptSample = nullptr;
    IMFMediaBuffer* keptBuffer = nullptr;
    bool holding = false;
    bool held = false;
    std::function<void(const std::string&)> eventHook;
};

// Never destroyed: sessions still registered when the library unloads end after every static, and log.
State& state() {
    static State* s = new State();
    return *s;
}

// Per thread, so that one thread's read-back does not hide calls made on another; a depth, so that
// nested ReadBacks work.
thread_local int readBackDepth = 0;

}  // namespace

void reset() {
    // Before the lock, because dropKept takes the same mutex.
    dropKept();
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.events.clear();
    s.calls.clear();
    s.staged.clear();
    s.record = WriterRecord{};
    s.holding = false;
    s.held = false;
    // Wakes a write still parked in passGate, which then sees `holding` false and goes on.
    s.gateChanged.notify_all();
}

void failAt(const std::string& call, int nth, HRESULT hresult, Failure how) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.staged[call] = Staged{nth, hresult, how};
    // With failAt("SetGUID", 2, ...), the next call counts 1 and passes, the second counts 2 and
    // fails, and the third passes again. Staging the same name anew replaces the earlier entry.
    s.calls[call] = 0;  // counted from now
}

HRESULT enter(const char* call) {
    if (readingBack()) {
        return S_OK;
    }
    Failure how = Failure::Hresult;
    HRESULT hresult = S_OK;
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        const int n = ++s.calls[call];
        auto it = s.staged.find(call);
        if (it == s.staged.end() || it->second.nth != n) {
            return S_OK;
        }
        how = it->second.how;
        hresult = it->second.hresult;
        // A staged failure strikes once.
        s.staged.erase(it);
    }
    switch (how) {
        case Failure::BadAlloc:
            throw std::bad_alloc();
        case Failure::NonStandard:
            throw 42;
        case Failure::Hresult:
            break;
    }
    return hresult;
}

void logEvent(const std::string& event) {
    if (readingBack()) {
        return;
    }
    State& s = state();
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.events.push_back(event);
        hook = s.eventHook;
    }
    // Runs on a copy and without the lock, so the hook may use these controls itself, or block,
    // without locking out other threads.
    if (hook) hook(event);
}

void onEvent(std::function<void(const std::string&)> hook) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.eventHook = std::move(hook);
}

std::vector<std::string> events() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.events;
}

ReadBack::ReadBack() { ++readBackDepth; }
ReadBack::~ReadBack() { --readBackDepth; }
bool readingBack() { return readBackDepth > 0; }

WriterRecord record() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.record;
}

void setRecord(WriterRecord record) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.record = std::move(record);
}

void updateRecord(const std::function<void(WriterRecord&)>& change) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Runs under the lock, so `change` must not call the functions here that take it.
    change(s.record);
}

void keepSample(IMFSample* sample, IMFMediaBuffer* buffer) {
    dropKept();
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.keptSample = sample;
    s.keptBuffer = buffer;
}

std::pair<ULONG, ULONG> dropKept() {
    IMFSample* sample = nullptr;
    IMFMediaBuffer* buffer = nullptr;
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        // Taken out under the lock but released after it, since a release may come back into
        // `enter` or `logEvent`.
        sample = std::exchange(s.keptSample, nullptr);
        buffer = std::exchange(s.keptBuffer, nullptr);
    }
    ReadBack quiet;
    // The sample first: it holds a reference to its buffer.
    const ULONG sampleLeft = sample ? sample->Release() : 0;
    const ULONG bufferLeft = buffer ? buffer->Release() : 0;
    // If the session still holds the sample, this gives {1, 1}: the sample survives and keeps its
    // own reference to the buffer. Nothing kept also reads as {0, 0}.
    return {sampleLeft, bufferLeft};
}

void holdWrites(bool hold) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.holding = hold;
    s.gateChanged.notify_all();
}

bool awaitHeldWrite(int timeoutMs) {
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    // Returns at once when a write is already parked, and false on timeout.
    return s.gateChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return s.held; });
}

void letGo() { holdWrites(false); }

void passGate() {
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    if (!s.holding) {
        return;
    }
    s.held = true;
    s.gateChanged.notify_all();
    // Waiting gives up the mutex, which lets awaitHeldWrite see `held` and holdWrites open the
    // gate.
    s.gateChanged.wait(lock, [&] { return !s.holding; });
    s.held = false;
}

}  // namespace fakemedia
