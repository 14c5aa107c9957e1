#include "reelwriter/video_session.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <variant>

#include "com_ptr.h"
#include "reelwriter/mf_error.h"

namespace reelwriter {
namespace {

using com::ComPtr;

constexpr UINT32 kProgressive = MFVideoInterlace_Progressive;
constexpr UINT32 kH264MainProfile = eAVEncH264VProfile_Main;

UINT64 packPair(uint32_t high, uint32_t low) { return (static_cast<UINT64>(high) << 32) | low; }

// One attribute of a media type and the stage that sets it.
struct TypeAttribute {
    const char* stage;
    const GUID& key;
    std::variant<const GUID*, UINT32, UINT64> value;
};

// A new media type with `attributes` set in order; each failure names its stage.
ComPtr<IMFMediaType> mediaType(const char* createStage, std::initializer_list<TypeAttribute> attributes) {
    ComPtr<IMFMediaType> type;
    throwIfFailed(MFCreateMediaType(type.put()), createStage);
    for (const TypeAttribute& a : attributes) {
        HRESULT hr = S_OK;
        if (const GUID* const* guid = std::get_if<const GUID*>(&a.value)) {
            hr = type->SetGUID(a.key, **guid);
        } else if (const UINT32* number = std::get_if<UINT32>(&a.value)) {
            hr = type->SetUINT32(a.key, *number);
        } else {
            hr = type->SetUINT64(a.key, std::get<UINT64>(a.value));
        }
        throwIfFailed(hr, a.stage);
    }
    return type;
}

bool formatIsValid(uint32_t width, uint32_t height, uint32_t fps, uint32_t bitrate) {
    return width != 0 && height != 0 && width % 2 == 0 && height % 2 == 0 && fps != 0 && bitrate != 0;
}

}  // namespace

VideoSession::VideoSession(const std::u16string& outputPath, uint32_t width, uint32_t height, uint32_t fps,
                           uint32_t bitrate)
    : width_(width),
      height_(height),
      stride_(width * 4u),
      // A pixel count beyond what a vector can hold throws a standard error here, never a short buffer.
      frameBuffer_(static_cast<uint64_t>(width) * height, 0u) {
    if (!formatIsValid(width, height, fps, bitrate)) {
        throw std::runtime_error(kInvalidVideoFormat);
    }
    try {
        start(outputPath, fps, bitrate);
    } catch (...) {
        shutdown();
        throw;
    }
}

VideoSession::~VideoSession() { shutdown(); }

void VideoSession::start(const std::u16string& outputPath, uint32_t fps, uint32_t bitrate) {
    // S_FALSE too is an entry the apartment's owner leaves again.
    throwIfFailed(apartment_.emplace(COINIT_MULTITHREADED).result(), "co_initialize");
    throwIfFailed(mediaFoundation_.emplace().result(), "mf_startup");
    throwIfFailed(sinkWriterCreate(outputPath.c_str(), &writer_), "sink_writer_create");

    const UINT64 frameSize = packPair(width_, height_);
    const UINT64 frameRate = packPair(fps, 1);
    const UINT64 squarePixels = packPair(1, 1);

    // Both media types are released when this returns: the writer keeps what it needs.
    ComPtr<IMFMediaType> output =
        mediaType("output_type_create", {{"output_type_major", MF_MT_MAJOR_TYPE, &MFMediaType_Video},
                                         {"output_type_subtype", MF_MT_SUBTYPE, &MFVideoFormat_H264},
                                         {"output_type_bitrate", MF_MT_AVG_BITRATE, bitrate},
                                         {"output_type_interlace", MF_MT_INTERLACE_MODE, kProgressive},
                                         {"output_type_profile", MF_MT_MPEG2_PROFILE, kH264MainProfile},
                                         {"output_type_size", MF_MT_FRAME_SIZE, frameSize},
                                         {"output_type_fps", MF_MT_FRAME_RATE, frameRate},
                                         {"output_type_aspect", MF_MT_PIXEL_ASPECT_RATIO, squarePixels}});
    throwIfFailed(sinkWriterAddStream(writer_, output.get(), &streamIndex_), "sink_writer_add_stream");

    // No bitrate and no profile: those describe the encoded stream only.
    ComPtr<IMFMediaType> input =
        mediaType("input_type_create", {{"input_type_major", MF_MT_MAJOR_TYPE, &MFMediaType_Video},
                                        {"input_type_subtype", MF_MT_SUBTYPE, &MFVideoFormat_RGB32},
                                        {"input_type_interlace", MF_MT_INTERLACE_MODE, kProgressive},
                                        // A positive stride: rows run top to bottom, as the host's pixel arrays do.
                                        {"input_type_stride", MF_MT_DEFAULT_STRIDE, stride_},
                                        {"input_type_size", MF_MT_FRAME_SIZE, frameSize},
                                        {"input_type_fps", MF_MT_FRAME_RATE, frameRate},
                                        {"input_type_aspect", MF_MT_PIXEL_ASPECT_RATIO, squarePixels}});
    throwIfFailed(sinkWriterSetInputMediaType(writer_, streamIndex_, input.get()), "input_type_set");

    throwIfFailed(sinkWriterBeginWriting(writer_), "begin_writing");
}

void VideoSession::shutdown() noexcept {
    if (writer_ != nullptr) {
        sinkWriterRelease(writer_);
        writer_ = nullptr;
    }
    mediaFoundation_.reset();
    apartment_.reset();
}

void VideoSession::checkTimes(int64_t timestampMs, int64_t durationMs) {
    // Above kMaxTimeMs the conversion to 100-nanosecond units would overflow.
    if (timestampMs < 0 || timestampMs > kMaxTimeMs || durationMs <= 0 || durationMs > kMaxTimeMs) {
        throw std::runtime_error(kInvalidTimestamp);
    }
}

void VideoSession::writeBufferedFrame(int64_t timestampMs, int64_t durationMs) {
    const uint64_t frameBytes = static_cast<uint64_t>(stride_) * height_;
    // A frame beyond what one buffer can hold asks for the largest buffer and fails the length check below.
    const DWORD bufferBytes = static_cast<DWORD>(std::min<uint64_t>(frameBytes, UINT32_MAX));

    ComPtr<IMFMediaBuffer> buffer;
    throwIfFailed(MFCreateMemoryBuffer(bufferBytes, buffer.put()), "buffer_create");
    win32::MediaBufferLock lock(buffer.get());
    throwIfFailed(lock.result(), "buffer_lock");
    if (lock.maxLength() < frameBytes) {
        throw std::runtime_error(kBufferTooSmall);
    }
    std::memcpy(lock.data(), frameBuffer_.data(), frameBytes);
    throwIfFailed(lock.unlock(), "buffer_unlock");
    throwIfFailed(buffer->SetCurrentLength(bufferBytes), "buffer_length");

    ComPtr<IMFSample> sample;
    throwIfFailed(MFCreateSample(sample.put()), "sample_create");
    throwIfFailed(sample->AddBuffer(buffer.get()), "sample_add_buffer");
    throwIfFailed(sample->SetSampleTime(timestampMs * 10000), "sample_time");
    throwIfFailed(sample->SetSampleDuration(durationMs * 10000), "sample_duration");
    throwIfFailed(sinkWriterWriteSample(writer_, streamIndex_, sample.get()), "write_sample");
}

void VideoSession::finalize() {
    if (finalized_) {
        return;
    }
    throwIfFailed(sinkWriterFinalize(writer_), "finalize");
    finalized_ = true;
}

}  // namespace reelwriter
