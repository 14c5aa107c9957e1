// The shipped sink writer: Media Foundation's own, created from the output path.
#include "reelwriter/sink_writer.h"

namespace reelwriter {
namespace {

// The handle is the IMFSinkWriter pointer itself under an opaque type, so a cast is all it takes
// to get back.
IMFSinkWriter* mf(SinkWriter* writer) { return reinterpret_cast<IMFSinkWriter*>(writer); }

}  // namespace

HRESULT sinkWriterCreate(const char16_t* path, SinkWriter** writer) {
    // Starts null, so a failed create that sets nothing hands the caller null, which
    // sinkWriterRelease accepts.
    IMFSinkWriter* created = nullptr;
    // WCHAR is 16 bits wide on Windows, so the path's code units pass unchanged; no byte stream or
    // attributes are supplied.
    const HRESULT hr = MFCreateSinkWriterFromURL(reinterpret_cast<const WCHAR*>(path), nullptr, nullptr, &created);
    *writer = reinterpret_cast<SinkWriter*>(created);
    return hr;
}

HRESULT sinkWriterAddStream(SinkWriter* writer, IMFMediaType* outputType, DWORD* streamIndex) {
    return mf(writer)->AddStream(outputType, streamIndex);
}

HRESULT sinkWriterSetInputMediaType(SinkWriter* writer, DWORD streamIndex, IMFMediaType* inputType) {
    return mf(writer)->SetInputMediaType(streamIndex, inputType, nullptr);
}

HRESULT sinkWriterBeginWriting(SinkWriter* writer) { return mf(writer)->BeginWriting(); }

HRESULT sinkWriterWriteSample(SinkWriter* writer, DWORD streamIndex, IMFSample* sample) {
    return mf(writer)->WriteSample(streamIndex, sample);
}

HRESULT sinkWriterFinalize(SinkWriter* writer) { return mf(writer)->Finalize(); }

// Gives up the reference that sinkWriterCreate handed out.
void sinkWriterRelease(SinkWriter* writer) {
    if (writer != nullptr) {
        mf(writer)->Release();
    }
}

}  // namespace reelwriter
