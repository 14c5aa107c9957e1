// install-origin.json in the installation folder, for the installed application. Written through a
// temporary file and a rename; an existing record is replaced only to add a token to a record without
// one, so the first token ever recorded for a folder survives reinstallations and repairs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "origin_files.h"
#include "origin_result.h"

namespace setupwright {

inline constexpr size_t kMaxExistingRecordBytes = 16384;

// The record's text: one ASCII JSON object without blanks or line end.
std::string FormatInstallOriginRecord(const OriginResult& origin, bool existingInstall, std::string_view productId,
                                      std::string_view environment);
// The record's path followed by ".", the process id in decimal and ".tmp".
std::u16string TemporaryOriginRecordPath(const std::u16string& recordPath, uint32_t processId);
// A version-1 record with an empty token, the only kind a token may replace.
bool IsReplaceableOriginRecord(std::string_view text);

// True when the record is in place as required (written, or an existing one rightly left alone), false
// when writing or checking failed. Never leaves its temporary file behind and never creates the folder.
template <class Files>
bool SaveInstallOrigin(Files& files, const std::u16string& installDir, const OriginResult& origin, bool existingInstall,
                       std::string_view productId, std::string_view environment) {
    const std::u16string path = installDir + u"\\install-origin.json";
    bool replace = false;
    if (files.Exists(path)) {
        if (!IsValidOriginToken(origin.token)) return true;
        uint32_t error = 0;
        typename Files::File record = files.OpenRead(path, false, error);
        if (!files.IsOpen(record)) return false;
        std::string text(kMaxExistingRecordBytes, '\0');
        uint32_t got = 0;
        const bool read = files.Read(record, text.data(), static_cast<uint32_t>(text.size()), got);
        files.Close(record);
        if (!read || got >= kMaxExistingRecordBytes) return false;
        text.resize(got);
        if (!IsReplaceableOriginRecord(text)) return true;
        replace = true;
    }

    const std::u16string temporary = TemporaryOriginRecordPath(path, files.ProcessId());
    typename Files::File out = files.CreateNew(temporary);
    if (!files.IsOpen(out)) return false;
    const std::string text = FormatInstallOriginRecord(origin, existingInstall, productId, environment);
    uint32_t written = 0;
    if (!files.Write(out, text.data(), static_cast<uint32_t>(text.size()), written) || written != text.size()) {
        files.Close(out);
        files.Delete(temporary);
        return false;
    }
    const bool flushed = files.Flush(out);
    files.Close(out);
    if (!flushed) {
        files.Delete(temporary);
        return false;
    }
    const uint32_t flags = kMoveWriteThrough | (replace ? kMoveReplaceExisting : 0);
    if (!files.Move(temporary, path, flags)) {
        files.Delete(temporary);
        return false;
    }
    return true;
}

}  // namespace setupwright
