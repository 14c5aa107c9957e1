// One recording: a sink writer that encodes 32-bit RGB frames into one H.264 stream of a file, fed with
// ARGB frames and millisecond times until it is finalized. Used by one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "reelwriter/mf_platform.h"
#include "reelwriter/sink_writer.h"
#include "win32/media_foundation.h"
#include "win32/owners.h"

namespace reelwriter {

constexpr const char* kInvalidVideoFormat = "MF_VIDEO_ERROR stage=create reason=invalid_video_format";
constexpr const char* kAlreadyFinalized = "MF_VIDEO_ERROR stage=write_sample reason=already_finalized";
constexpr const char* kInvalidPixelCount = "MF_VIDEO_ERROR stage=write_sample reason=invalid_pixel_count";
constexpr const char* kInvalidTimestamp = "MF_VIDEO_ERROR stage=write_sample reason=invalid_timestamp";
constexpr const char* kBufferTooSmall = "MF_VIDEO_ERROR stage=buffer_lock reason=buffer_too_small";

// The largest time in milliseconds whose 100-nanosecond value still fits in 64 signed bits.
constexpr int64_t kMaxTimeMs = INT64_MAX / 10000;

class VideoSession {
public:
    // Starts COM and Media Foundation on this thread and prepares the writer up to BeginWriting. A failure
    // undoes whatever was started before it leaves.
    VideoSession(const std::u16string& outputPath, uint32_t width, uint32_t height, uint32_t fps, uint32_t bitrate);
    // Releases the writer and leaves Media Foundation and COM; never finalizes the file.
    ~VideoSession();
    VideoSession(const VideoSession&) = delete;
    VideoSession& operator=(const VideoSession&) = delete;

    // Writes one frame. `pixels` tells the pixel count (nothing for a null array) and copies the ints into
    // the frame buffer, returning false when the copy left a Java error that stays for the caller.
    template <class Pixels>
    void writeFrame(Pixels& pixels, int64_t timestampMs, int64_t durationMs) {
        if (finalized_) {
            throw std::runtime_error(kAlreadyFinalized);
        }
        const std::optional<int64_t> count = pixels.count();
        if (!count || *count < 0 || static_cast<uint64_t>(*count) != frameBuffer_.size()) {
            throw std::runtime_error(kInvalidPixelCount);
        }
        checkTimes(timestampMs, durationMs);
        if (!pixels.copyTo(frameBuffer_.data(), frameBuffer_.size())) {
            return;
        }
        writeBufferedFrame(timestampMs, durationMs);
    }

    // Finalizes the file once; a failure leaves the session writable for another try.
    void finalize();

private:
    static void checkTimes(int64_t timestampMs, int64_t durationMs);
    void start(const std::u16string& outputPath, uint32_t fps, uint32_t bitrate);
    void writeBufferedFrame(int64_t timestampMs, int64_t durationMs);
    void shutdown() noexcept;

    uint32_t width_;
    uint32_t height_;
    uint32_t stride_;
    DWORD streamIndex_ = 0;
    // Entered in start(), left in the reverse order after the writer is released.
    std::optional<win32::ComApartment> apartment_;
    std::optional<win32::MediaFoundationStartup> mediaFoundation_;
    bool finalized_ = false;
    std::vector<uint32_t> frameBuffer_;
    SinkWriter* writer_ = nullptr;
};

}  // namespace reelwriter
