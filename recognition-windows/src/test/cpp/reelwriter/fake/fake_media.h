// Test controls shared by the recording fake sink writer and, in the linux builds, the COM and Media
// Foundation stand-ins: an ordered log of lifecycle calls, failures staged at the nth call of a name,
// what the fake writer was handed (read back from the media types and samples), and a gate that holds a
// frame write until a test lets it go.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "reelwriter/mf_platform.h"

namespace fakemedia {

// What a staged failure does: return its HRESULT, or throw a standard or a non-standard exception.
enum class Failure { Hresult, BadAlloc, NonStandard };

// Forgets the log, the record, every staged failure and the gate; stand-in knobs go back to normal.
void reset();

// The nth (from 1) call of `call` from now on (its platform name, e.g. "SetGUID", "AddStream") fails.
void failAt(const std::string& call, int nth, HRESULT hresult, Failure how = Failure::Hresult);

// Counts one call of `call` and returns what a staged failure says (S_OK otherwise); throws for the
// exception kinds. Calls the fake writer makes itself while it reads back are not counted.
HRESULT enter(const char* call);

// Lifecycle log: "CoInitializeEx", "MFStartup", "MFShutdown", "CoUninitialize" (stand-ins) and the fake
// writer's "writer.<call>" entries, in the order they happened.
void logEvent(const std::string& event);
std::vector<std::string> events();
// Runs for each logged event, after it is logged, until set again (reset() does not clear it).
void onEvent(std::function<void(const std::string&)> hook);

// Marks the calls the fake writer makes on what it was handed (Get*, Lock): neither counted nor failed.
class ReadBack {
public:
    ReadBack();
    ~ReadBack();
    ReadBack(const ReadBack&) = delete;
    ReadBack& operator=(const ReadBack&) = delete;
};
bool readingBack();

struct TypeRecord {
    UINT32 count = 0;  // attributes in the type
    std::optional<GUID> major, subtype;
    std::optional<UINT32> bitrate, interlace, profile, stride;
    std::optional<UINT64> frameSize, frameRate, aspect;
};

struct SampleRecord {
    DWORD stream = 0;
    LONGLONG time = 0;
    LONGLONG duration = 0;
    DWORD buffers = 0;
    std::vector<uint8_t> bytes;  // the first buffer's current contents
};

struct WriterRecord {
    std::u16string path;
    std::optional<TypeRecord> output;
    std::optional<TypeRecord> input;
    DWORD inputStream = 0;
    std::vector<SampleRecord> samples;
};

// The stream index the fake's AddStream hands out: not 0, so that a session ignoring it shows.
constexpr DWORD kFakeStreamIndex = 2;

WriterRecord record();  // of the most recently created fake writer
void setRecord(WriterRecord record);
void updateRecord(const std::function<void(WriterRecord&)>& change);

// The fake writer keeps a reference to the last sample it was handed (and to its buffer). dropKept()
// releases both and returns their remaining counts: {0, 0} when the session let go of its own.
void keepSample(IMFSample* sample, IMFMediaBuffer* buffer);
std::pair<ULONG, ULONG> dropKept();

// The gate: while holding, a frame write waits inside WriteSample until letGo().
void holdWrites(bool hold);
bool awaitHeldWrite(int timeoutMs);
void letGo();
void passGate();  // called by the fake writer

}  // namespace fakemedia
