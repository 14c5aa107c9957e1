// Stand-ins for the few COM and Media Foundation types and calls the recorder uses, for the linux test
// builds (never the windows build, never a shipped binary). Same names and signatures as the platform's,
// plain classes instead of COM vtables; every creating or setting call can be made to fail through
// fakemedia::failAt, and the lifecycle calls are logged.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

using HRESULT = int32_t;
using DWORD = uint32_t;
using ULONG = uint32_t;
using UINT32 = uint32_t;
using UINT64 = uint64_t;
using LONGLONG = int64_t;
using BYTE = uint8_t;

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
using REFGUID = const GUID&;
bool operator==(REFGUID a, REFGUID b);
inline bool operator!=(REFGUID a, REFGUID b) { return !(a == b); }

#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106);
constexpr HRESULT MF_E_ATTRIBUTENOTFOUND = static_cast<HRESULT>(0xC00D36E6);
constexpr HRESULT MF_E_INVALIDTYPE = static_cast<HRESULT>(0xC00D36B4);
constexpr HRESULT MF_E_BAD_STARTUP_VERSION = static_cast<HRESULT>(0xC00D36E3);

constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr ULONG MF_VERSION = 0x00020070;
constexpr DWORD MFSTARTUP_FULL = 0;
constexpr UINT32 MFVideoInterlace_Progressive = 2;
constexpr UINT32 eAVEncH264VProfile_Main = 77;

// Attribute keys and type values. Their numbers are ours: here only their identity matters.
extern const GUID MF_MT_MAJOR_TYPE, MF_MT_SUBTYPE, MF_MT_AVG_BITRATE, MF_MT_INTERLACE_MODE, MF_MT_MPEG2_PROFILE,
    MF_MT_FRAME_SIZE, MF_MT_FRAME_RATE, MF_MT_PIXEL_ASPECT_RATIO, MF_MT_DEFAULT_STRIDE;
extern const GUID MFMediaType_Video, MFVideoFormat_H264, MFVideoFormat_RGB32;

namespace standins {
void countObject(int delta);
}

// Reference counting shared by the three object kinds; the count of live objects is kept for tests.
template <class Derived>
class StandinObject {
public:
    ULONG AddRef() { return ++refs_; }
    ULONG Release() {
        const ULONG left = --refs_;
        if (left == 0) {
            delete static_cast<Derived*>(this);
        }
        return left;
    }

protected:
    StandinObject() { standins::countObject(1); }
    ~StandinObject() { standins::countObject(-1); }

private:
    std::atomic<ULONG> refs_{1};
};

class IMFMediaType : public StandinObject<IMFMediaType> {
public:
    HRESULT SetGUID(REFGUID key, REFGUID value);
    HRESULT SetUINT32(REFGUID key, UINT32 value);
    HRESULT SetUINT64(REFGUID key, UINT64 value);
    HRESULT GetGUID(REFGUID key, GUID* value);
    HRESULT GetUINT32(REFGUID key, UINT32* value);
    HRESULT GetUINT64(REFGUID key, UINT64* value);
    HRESULT GetCount(UINT32* count);

private:
    enum class Kind { Guid, U32, U64 };
    struct Value {
        Kind kind;
        GUID guid;
        UINT64 number;
    };
    HRESULT set(const char* call, REFGUID key, Value value);
    const Value* find(REFGUID key) const;
    std::vector<std::pair<GUID, Value>> attributes_;
};

class IMFMediaBuffer : public StandinObject<IMFMediaBuffer> {
public:
    explicit IMFMediaBuffer(DWORD maxLength);
    ~IMFMediaBuffer();
    HRESULT Lock(BYTE** data, DWORD* maxLength, DWORD* currentLength);
    HRESULT Unlock();
    HRESULT SetCurrentLength(DWORD length);
    HRESULT GetCurrentLength(DWORD* length);

private:
    std::vector<BYTE> bytes_;
    DWORD current_ = 0;
    int locks_ = 0;
};

class IMFSample : public StandinObject<IMFSample> {
public:
    ~IMFSample();
    HRESULT AddBuffer(IMFMediaBuffer* buffer);
    HRESULT GetBufferCount(DWORD* count);
    HRESULT GetBufferByIndex(DWORD index, IMFMediaBuffer** buffer);
    HRESULT SetSampleTime(LONGLONG time);
    HRESULT GetSampleTime(LONGLONG* time);
    HRESULT SetSampleDuration(LONGLONG duration);
    HRESULT GetSampleDuration(LONGLONG* duration);

private:
    HRESULT setTime(const char* call, LONGLONG& field, LONGLONG value);
    std::vector<IMFMediaBuffer*> buffers_;
    LONGLONG time_ = 0;
    LONGLONG duration_ = 0;
};

HRESULT CoInitializeEx(void* reserved, DWORD mode);
void CoUninitialize();
HRESULT MFStartup(ULONG version, DWORD flags);
HRESULT MFShutdown();
HRESULT MFCreateMediaType(IMFMediaType** type);
HRESULT MFCreateMemoryBuffer(DWORD maxLength, IMFMediaBuffer** buffer);
HRESULT MFCreateSample(IMFSample** sample);

namespace standins {

// Stand-in objects alive now, and buffers destroyed while still locked (a session that forgot to Unlock).
int liveObjects();
int buffersDestroyedLocked();
// Lock reports a maximum length this many bytes below the buffer's (0: the real length).
void shortenLocks(DWORD bytes);
// Media Foundation start-ups not yet shut down.
int mfStarts();
void resetKnobs();

}  // namespace standins
