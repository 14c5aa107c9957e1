// Owners for Media Foundation's call pairs: the platform's start-up, and a media buffer's lock. Apart from
// owners.h so that only what records video includes the Media Foundation headers.
#pragma once

#include <windows.h>

#include <mfapi.h>

namespace win32 {

// MFStartup for the owner's lifetime; MFShutdown only when the start-up succeeded.
class MediaFoundationStartup {
public:
    explicit MediaFoundationStartup(DWORD flags = MFSTARTUP_FULL) : hr_(MFStartup(MF_VERSION, flags)) {}
    MediaFoundationStartup(const MediaFoundationStartup&) = delete;
    MediaFoundationStartup& operator=(const MediaFoundationStartup&) = delete;
    ~MediaFoundationStartup() {
        if (SUCCEEDED(hr_)) MFShutdown();
    }
    HRESULT result() const { return hr_; }

private:
    HRESULT hr_;
};

// A media buffer's Lock until unlock() or the end of the scope. unlock() reports Unlock's result; on every
// other path (an early return, an exception) the destructor unlocks and nothing is reported.
class MediaBufferLock {
public:
    explicit MediaBufferLock(IMFMediaBuffer* buffer)
        : buffer_(buffer), hr_(buffer->Lock(&data_, &maxLength_, nullptr)) {
        if (FAILED(hr_)) buffer_ = nullptr;
    }
    MediaBufferLock(const MediaBufferLock&) = delete;
    MediaBufferLock& operator=(const MediaBufferLock&) = delete;
    ~MediaBufferLock() {
        if (buffer_ != nullptr) buffer_->Unlock();
    }

    // Lock's result; data() and maxLength() hold only when it succeeded.
    HRESULT result() const { return hr_; }
    BYTE* data() const { return data_; }
    DWORD maxLength() const { return maxLength_; }

    // Unlocks now (once); S_OK when the lock is already given back or was never taken.
    HRESULT unlock() {
        IMFMediaBuffer* buffer = buffer_;
        buffer_ = nullptr;
        return buffer != nullptr ? buffer->Unlock() : S_OK;
    }

private:
    // Lock fills data_ and maxLength_ while hr_ is initialised: they come first.
    BYTE* data_ = nullptr;
    DWORD maxLength_ = 0;
    IMFMediaBuffer* buffer_;
    HRESULT hr_;
};

}  // namespace win32
