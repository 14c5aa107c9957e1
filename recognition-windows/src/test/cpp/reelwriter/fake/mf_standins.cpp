/*
 * Keeps in plain memory the state that a recording session would otherwise build up inside COM and
 * Media Foundation. A call that can be staged to fail asks fakemedia::enter for its result first
 * and returns a failure before it changes anything. Media types hold a list of attributes, buffers
 * hold bytes and a lock depth, and samples hold references to their buffers. COM entries are
 * counted per thread, while start-ups, live objects and buffers destroyed locked are counted for
 * the whole process, so that a test can ask afterwards what a session left behind.
 */
#include "mf_standins.h"

#include <cstring>

#include "fake_media.h"

namespace {

// The number fills the zero low half of Data1, so values below 0x10000 give distinct GUIDs: 3
// gives 0x5eed0003.
constexpr GUID standinGuid(uint32_t n) { return GUID{0x5eed0000u | n, 0x7e57, 0x4d0c, {0, 0, 0, 0, 0, 0, 0, 1}}; }

std::atomic<int> live{0};
std::atomic<int> destroyedLocked{0};
std::atomic<DWORD> lockShortfall{0};
std::atomic<int> mfStarted{0};

// COM's apartment per thread: the first entry decides the kind, later ones of the same kind count.
thread_local int comEntries = 0;
// Means something only while comEntries is above zero; the next first entry overwrites it.
thread_local DWORD comMode = 0;

}  // namespace

// standinGuid is constexpr, so these are constant-initialised and ready before any dynamic
// initialiser in another file can use them.
const GUID MF_MT_MAJOR_TYPE = standinGuid(1), MF_MT_SUBTYPE = standinGuid(2), MF_MT_AVG_BITRATE = standinGuid(3),
           MF_MT_INTERLACE_MODE = standinGuid(4), MF_MT_MPEG2_PROFILE = standinGuid(5),
           MF_MT_FRAME_SIZE = standinGuid(6), MF_MT_FRAME_RATE = standinGuid(7),
           MF_MT_PIXEL_ASPECT_RATIO = standinGuid(8), MF_MT_DEFAULT_STRIDE = standinGuid(9);
const GUID MFMediaType_Video = standinGuid(101), MFVideoFormat_H264 = standinGuid(102),
           MFVideoFormat_RGB32 = standinGuid(103);

// GUID's fields take 4 + 2 + 2 + 8 = 16 bytes without padding, so comparing bytes is the same as
// comparing fields.
bool operator==(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// ---- media type ----------------------------------------------------------------------------------------

HRESULT IMFMediaType::set(const char* call, REFGUID key, Value value) {
    const HRESULT hr = fakemedia::enter(call);
    if (FAILED(hr)) {
        return hr;
    }
    // Setting a key again replaces its value and kind in place, so GetCount counts distinct keys,
    // not calls.
    for (auto& [k, v] : attributes_) {
        if (k == key) {
            v = value;
            return S_OK;
        }
    }
    attributes_.emplace_back(key, value);
    return S_OK;
}

// The pointer leads into the vector and may dangle after the next set, which can make the vector
// grow.
const IMFMediaType::Value* IMFMediaType::find(REFGUID key) const {
    for (const auto& [k, v] : attributes_) {
        if (k == key) {
            return &v;
        }
    }
    return nullptr;
}

HRESULT IMFMediaType::SetGUID(REFGUID key, REFGUID value) { return set("SetGUID", key, Value{Kind::Guid, value, 0}); }
HRESULT IMFMediaType::SetUINT32(REFGUID key, UINT32 value) {
    return set("SetUINT32", key, Value{Kind::U32, GUID{}, value});
}
HRESULT IMFMediaType::SetUINT64(REFGUID key, UINT64 value) {
    return set("SetUINT64", key, Value{Kind::U64, GUID{}, value});
}

HRESULT IMFMediaType::GetGUID(REFGUID key, GUID* value) {
    const Value* v = find(key);
    if (v == nullptr) return MF_E_ATTRIBUTENOTFOUND;
    if (v->kind != Kind::Guid) return MF_E_INVALIDTYPE;
    *value = v->guid;
    return S_OK;
}

HRESULT IMFMediaType::GetUINT32(REFGUID key, UINT32* value) {
    const Value* v = find(key);
    if (v == nullptr) return MF_E_ATTRIBUTENOTFOUND;
    // A 64-bit attribute is refused here rather than cut down, so the cast below never loses bits:
    // a U32 value came in as a UINT32.
    if (v->kind != Kind::U32) return MF_E_INVALIDTYPE;
    *value = static_cast<UINT32>(v->number);
    return S_OK;
}

HRESULT IMFMediaType::GetUINT64(REFGUID key, UINT64* value) {
    const Value* v = find(key);
    if (v == nullptr) return MF_E_ATTRIBUTENOTFOUND;
    if (v->kind != Kind::U64) return MF_E_INVALIDTYPE;
    *value = v->number;
    return S_OK;
}

HRESULT IMFMediaType::GetCount(UINT32* count) {
    *count = static_cast<UINT32>(attributes_.size());
    return S_OK;
}

// ---- memory buffer -------------------------------------------------------------------------------------

IMFMediaBuffer::IMFMediaBuffer(DWORD maxLength) : bytes_(maxLength) {}

IMFMediaBuffer::~IMFMediaBuffer() {
    // Counts once per buffer, however many locks are still open on it.
    if (locks_ > 0) {
        ++destroyedLocked;
    }
}

HRESULT IMFMediaBuffer::Lock(BYTE** data, DWORD* maxLength, DWORD* currentLength) {
    const HRESULT hr = fakemedia::enter("Lock");
    if (FAILED(hr)) {
        return hr;
    }
    // Locks nest. bytes_ is never resized, so the pointers handed out stay valid for as long as
    // the buffer lives.
    ++locks_;
    *data = bytes_.data();
    const DWORD shortfall = fakemedia::readingBack() ? 0 : lockShortfall.load();
    const DWORD size = static_cast<DWORD>(bytes_.size());
    // Only the reported length shrinks: 32 bytes with a shortfall of 1 report 31. A shortfall of
    // the whole size or more gives 0, where the unsigned subtraction would wrap.
    if (maxLength) *maxLength = shortfall < size ? size - shortfall : 0;
    if (currentLength) *currentLength = current_;
    return S_OK;
}

HRESULT IMFMediaBuffer::Unlock() {
    const HRESULT hr = fakemedia::enter("Unlock");
    // A staged failure leaves the lock counted, so unless Unlock is called again the buffer will
    // count as destroyed locked.
    if (FAILED(hr)) {
        return hr;
    }
    if (locks_ > 0) {
        --locks_;
    }
    return S_OK;
}

HRESULT IMFMediaBuffer::SetCurrentLength(DWORD length) {
    const HRESULT hr = fakemedia::enter("SetCurrentLength");
    if (FAILED(hr)) {
        return hr;
    }
    // The full capacity is still accepted; a larger length is refused and the previous one stays.
    if (length > bytes_.size()) {
        return static_cast<HRESULT>(0x80070057);  // E_INVALIDARG, as the platform answers
    }
    current_ = length;
    return S_OK;
}

HRESULT IMFMediaBuffer::GetCurrentLength(DWORD* length) {
    *length = current_;
    return S_OK;
}

// ---- sample --------------------------------------------------------------------------------------------

IMFSample::~IMFSample() {
    for (IMFMediaBuffer* b : buffers_) {
        // Gives back the reference AddBuffer took; a buffer that someone else still holds lives
        // on.
        b->Release();
    }
}

HRESULT IMFSample::AddBuffer(IMFMediaBuffer* buffer) {
    const HRESULT hr = fakemedia::enter("AddBuffer");
    if (FAILED(hr)) {
        return hr;
    }
    if (buffer == nullptr) {
        return E_POINTER;
    }
    buffer->AddRef();
    buffers_.push_back(buffer);
    return S_OK;
}

HRESULT IMFSample::GetBufferCount(DWORD* count) {
    *count = static_cast<DWORD>(buffers_.size());
    return S_OK;
}

HRESULT IMFSample::GetBufferByIndex(DWORD index, IMFMediaBuffer** buffer) {
    // Also covers a sample without buffers, where index 0 is already out of range. On success the
    // caller owes a Release.
    if (index >= buffers_.size()) {
        return static_cast<HRESULT>(0x80070057);
    }
    *buffer = buffers_[index];
    (*buffer)->AddRef();
    return S_OK;
}

HRESULT IMFSample::setTime(const char* call, LONGLONG& field, LONGLONG value) {
    const HRESULT hr = fakemedia::enter(call);
    if (SUCCEEDED(hr)) field = value;
    return hr;
}
HRESULT IMFSample::SetSampleTime(LONGLONG time) { return setTime("SetSampleTime", time_, time); }
HRESULT IMFSample::SetSampleDuration(LONGLONG duration) { return setTime("SetSampleDuration", duration_, duration); }
HRESULT IMFSample::GetSampleTime(LONGLONG* time) {
    *time = time_;
    return S_OK;
}
HRESULT IMFSample::GetSampleDuration(LONGLONG* duration) {
    *duration = duration_;
    return S_OK;
}

// ---- start-up and factories ----------------------------------------------------------------------------

HRESULT CoInitializeEx(void* reserved, DWORD mode) {
    fakemedia::logEvent("CoInitializeEx");
    const HRESULT hr = fakemedia::enter("CoInitializeEx");
    if (FAILED(hr)) {
        return hr;
    }
    if (reserved != nullptr) {
        return static_cast<HRESULT>(0x80070057);
    }
    if (comEntries > 0 && comMode != mode) {
        // A refused entry is not counted, so it owes no CoUninitialize.
        return RPC_E_CHANGED_MODE;
    }
    comMode = mode;
    // The first entry answers S_OK and the second S_FALSE. Both are successes, and both must be
    // paired with a CoUninitialize.
    return comEntries++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    fakemedia::logEvent("CoUninitialize");
    if (comEntries > 0) {
        --comEntries;
    }
}

HRESULT MFStartup(ULONG version, DWORD) {
    fakemedia::logEvent("MFStartup");
    const HRESULT hr = fakemedia::enter("MFStartup");
    if (FAILED(hr)) {
        return hr;
    }
    if (version != MF_VERSION) {
        return MF_E_BAD_STARTUP_VERSION;
    }
    // Counted only once the version has passed, so a refused start-up owes no MFShutdown.
    ++mfStarted;
    return S_OK;
}

HRESULT MFShutdown() {
    fakemedia::logEvent("MFShutdown");
    // There is no floor at zero: one shutdown too many shows as -1 in mfStarts.
    --mfStarted;
    return S_OK;
}

HRESULT MFCreateMediaType(IMFMediaType** type) {
    *type = nullptr;
    const HRESULT hr = fakemedia::enter("MFCreateMediaType");
    // The object starts with one reference, which belongs to the caller; on failure the caller's
    // pointer stays null.
    if (SUCCEEDED(hr)) *type = new IMFMediaType();
    return hr;
}

HRESULT MFCreateMemoryBuffer(DWORD maxLength, IMFMediaBuffer** buffer) {
    *buffer = nullptr;
    const HRESULT hr = fakemedia::enter("MFCreateMemoryBuffer");
    if (SUCCEEDED(hr)) *buffer = new IMFMediaBuffer(maxLength);
    return hr;
}

HRESULT MFCreateSample(IMFSample** sample) {
    *sample = nullptr;
    const HRESULT hr = fakemedia::enter("MFCreateSample");
    if (SUCCEEDED(hr)) *sample = new IMFSample();
    return hr;
}

namespace standins {

void countObject(int delta) { live += delta; }
int liveObjects() { return live.load(); }
int buffersDestroyedLocked() { return destroyedLocked.load(); }
void shortenLocks(DWORD bytes) { lockShortfall = bytes; }
int mfStarts() { return mfStarted.load(); }
// The live-object and start-up counts are left alone, since clearing them would hide what an
// earlier session leaked.
void resetKnobs() {
    lockShortfall = 0;
    destroyedLocked = 0;
}

}  // namespace standins
