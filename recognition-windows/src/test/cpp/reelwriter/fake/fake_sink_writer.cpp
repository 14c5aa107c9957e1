// The recording fake sink writer of the test builds: it keeps what each call was handed, read back from the
// media types and samples, and fails where a test staged a failure (fakemedia::failAt).

#include "fake_media.h"
#include "reelwriter/sink_writer.h"

namespace reelwriter {

// What the calls are handed goes into the fakemedia record rather than in here, so a test can
// still read it once the writer has been deleted.
struct SinkWriter {
    bool began = false;
};

namespace {

// One attribute of a media type, or nothing when it is not there.
std::optional<GUID> guidOf(IMFMediaType* type, REFGUID key) {
    GUID value{};
    // A failed getter of either sort counts as absence: a key that was never set and a key stored
    // with another kind of value both give nothing.
    return SUCCEEDED(type->GetGUID(key, &value)) ? std::optional<GUID>(value) : std::nullopt;
}
std::optional<UINT32> uint32Of(IMFMediaType* type, REFGUID key) {
    UINT32 value = 0;
    return SUCCEEDED(type->GetUINT32(key, &value)) ? std::optional<UINT32>(value) : std::nullopt;
}
std::optional<UINT64> uint64Of(IMFMediaType* type, REFGUID key) {
    UINT64 value = 0;
    return SUCCEEDED(type->GetUINT64(key, &value)) ? std::optional<UINT64>(value) : std::nullopt;
}

fakemedia::TypeRecord readType(IMFMediaType* type) {
    fakemedia::ReadBack quiet;
    fakemedia::TypeRecord out;
    // The count catches what the fields below cannot: an attribute set under a key that is not
    // read here raises it without showing anywhere else.
    type->GetCount(&out.count);
    out.major = guidOf(type, MF_MT_MAJOR_TYPE);
    out.subtype = guidOf(type, MF_MT_SUBTYPE);
    out.bitrate = uint32Of(type, MF_MT_AVG_BITRATE);
    out.interlace = uint32Of(type, MF_MT_INTERLACE_MODE);
    out.profile = uint32Of(type, MF_MT_MPEG2_PROFILE);
    out.stride = uint32Of(type, MF_MT_DEFAULT_STRIDE);
    out.frameSize = uint64Of(type, MF_MT_FRAME_SIZE);
    out.frameRate = uint64Of(type, MF_MT_FRAME_RATE);
    out.aspect = uint64Of(type, MF_MT_PIXEL_ASPECT_RATIO);
    return out;
}

fakemedia::SampleRecord readSample(DWORD stream, IMFSample* sample, IMFMediaBuffer* buffer) {
    fakemedia::ReadBack quiet;
    fakemedia::SampleRecord out;
    out.stream = stream;
    sample->GetSampleTime(&out.time);
    sample->GetSampleDuration(&out.duration);
    sample->GetBufferCount(&out.buffers);
    BYTE* data = nullptr;
    DWORD length = 0;
    if (buffer != nullptr && SUCCEEDED(buffer->Lock(&data, nullptr, &length))) {
        out.bytes.assign(data, data + length);
        buffer->Unlock();
    }
    return out;
}

}  // namespace

HRESULT sinkWriterCreate(const char16_t* path, SinkWriter** writer) {
    *writer = nullptr;
    fakemedia::logEvent("writer.create");
    const HRESULT hr = fakemedia::enter("MFCreateSinkWriterFromURL");
    fakemedia::WriterRecord fresh;
    fresh.path = path;
    // The record is replaced before the staged result is looked at, so even a failed create shows
    // its path, with no types or samples of an earlier writer beside it.
    fakemedia::setRecord(std::move(fresh));
    if (FAILED(hr)) {
        return hr;
    }
    *writer = new SinkWriter();
    return hr;
}

HRESULT sinkWriterAddStream(SinkWriter*, IMFMediaType* outputType, DWORD* streamIndex) {
    fakemedia::logEvent("writer.AddStream");
    const HRESULT hr = fakemedia::enter("AddStream");
    if (FAILED(hr)) {
        return hr;
    }
    // The attributes are copied out during the call because the caller may release the type as
    // soon as this returns. A staged failure has already returned, leaving the record and
    // streamIndex untouched.
    fakemedia::TypeRecord type = readType(outputType);
    fakemedia::updateRecord([&](fakemedia::WriterRecord& r) { r.output = type; });
    *streamIndex = fakemedia::kFakeStreamIndex;
    return hr;
}

HRESULT sinkWriterSetInputMediaType(SinkWriter*, DWORD streamIndex, IMFMediaType* inputType) {
    fakemedia::logEvent("writer.SetInputMediaType");
    const HRESULT hr = fakemedia::enter("SetInputMediaType");
    if (FAILED(hr)) {
        return hr;
    }
    fakemedia::TypeRecord type = readType(inputType);
    // The index is kept as it was handed in, so a test can check that the session passed on the
    // one AddStream gave it.
    fakemedia::updateRecord([&](fakemedia::WriterRecord& r) {
        r.input = type;
        r.inputStream = streamIndex;
    });
    return hr;
}

HRESULT sinkWriterBeginWriting(SinkWriter* writer) {
    fakemedia::logEvent("writer.BeginWriting");
    const HRESULT hr = fakemedia::enter("BeginWriting");
    if (SUCCEEDED(hr)) {
        writer->began = true;
    }
    return hr;
}

HRESULT sinkWriterWriteSample(SinkWriter*, DWORD streamIndex, IMFSample* sample) {
    fakemedia::logEvent("writer.WriteSample");
    IMFMediaBuffer* buffer = nullptr;
    {
        // Kept before anything can fail, so that a test can see the session let go of both.
        fakemedia::ReadBack quiet;
        // This reference and the one GetBufferByIndex takes both go to keepSample. When dropKept
        // gives them back, remaining counts of {0, 0} prove that the session released its own.
        sample->AddRef();
        if (FAILED(sample->GetBufferByIndex(0, &buffer))) {
            buffer = nullptr;
        }
        fakemedia::keepSample(sample, buffer);
    }
    fakemedia::passGate();
    const HRESULT hr = fakemedia::enter("WriteSample");
    if (FAILED(hr)) {
        return hr;
    }
    fakemedia::SampleRecord written = readSample(streamIndex, sample, buffer);
    // Reached only when the write succeeds, so the number of samples is the number of successful
    // writes, while the event log also counts failed ones.
    fakemedia::updateRecord([&](fakemedia::WriterRecord& r) { r.samples.push_back(std::move(written)); });
    return hr;
}

HRESULT sinkWriterFinalize(SinkWriter*) {
    // Logged before the outcome is known: one staged failure followed by a retry gives two
    // entries.
    fakemedia::logEvent("writer.Finalize");
    return fakemedia::enter("Finalize");
}

void sinkWriterRelease(SinkWriter* writer) {
    // Null is accepted and logs nothing, so the release event stands for a writer that really
    // existed.
    if (writer != nullptr) {
        fakemedia::logEvent("writer.release");
        delete writer;
    }
}

}  // namespace reelwriter
