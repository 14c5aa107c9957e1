// The sink writer, chosen at link time: the shipped library links sink_writer_mf.cpp (Media Foundation's
// writer); test programs link a recording fake. Every call returns the platform's HRESULT.
#pragma once

#include "reelwriter/mf_platform.h"

namespace reelwriter {

struct SinkWriter;  // opaque; the real one is an IMFSinkWriter

// A writer for the file at `path` (NUL-terminated UTF-16); the container follows the path's extension.
HRESULT sinkWriterCreate(const char16_t* path, SinkWriter** writer);
HRESULT sinkWriterAddStream(SinkWriter* writer, IMFMediaType* outputType, DWORD* streamIndex);
HRESULT sinkWriterSetInputMediaType(SinkWriter* writer, DWORD streamIndex, IMFMediaType* inputType);
HRESULT sinkWriterBeginWriting(SinkWriter* writer);
HRESULT sinkWriterWriteSample(SinkWriter* writer, DWORD streamIndex, IMFSample* sample);
HRESULT sinkWriterFinalize(SinkWriter* writer);
void sinkWriterRelease(SinkWriter* writer);

}  // namespace reelwriter
