// The install origin of the running installer: its certificate table, its file name and its zone stream,
// read from its own file and merged into one result. Every failure ends in a status word.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "origin_certificate.h"
#include "origin_files.h"
#include "origin_filename.h"
#include "origin_result.h"
#include "origin_zone.h"

namespace setupwright {

inline constexpr uint32_t kOwnPathBufferUnits = 32768;

// The zone stream's result with the file name's.
OriginResult MergeOriginWithFileName(const OriginResult& stream, const OriginResult& fileName);
// The earlier merge's result with the certificate table's: a present but unreadable, malformed or
// ambiguous table decides alone.
OriginResult MergeOriginWithCertificate(const OriginResult& earlier, const OriginResult& certificate);

// The part of `path` after its last "\" or "/" (all of it when it has neither).
std::u16string_view FileNameOfPath(std::u16string_view path);

// The zone stream of the file at `path`: "no_stream" when it is absent, "read_error" when it cannot be
// opened or read, else ParseZoneIdentifier's result. One read of at most one byte over the parser's limit.
template <class Files>
OriginResult ReadZoneStream(Files& files, const std::u16string& path, const std::vector<std::string>& hosts) {
    uint32_t error = 0;
    typename Files::File stream = files.OpenRead(path + u":Zone.Identifier", true, error);
    if (!files.IsOpen(stream)) {
        const bool absent = error == kErrorFileNotFound || error == kErrorPathNotFound;
        return OriginWithStatus(absent ? kOriginNoStream : kOriginReadError);
    }
    std::vector<uint8_t> bytes(kMaxZoneStreamBytes + 1);
    uint32_t got = 0;
    const bool read = files.Read(stream, bytes.data(), static_cast<uint32_t>(bytes.size()), got);
    files.Close(stream);
    if (!read) return OriginWithStatus(kOriginReadError);
    bytes.resize(got);
    return ParseZoneIdentifier(bytes, hosts);
}

template <class Files>
OriginResult DetermineInstallOrigin(Files& files, const std::vector<std::string>& hosts) {
    if (hosts.empty()) return OriginWithStatus(kOriginDisabled);
    std::u16string path(kOwnPathBufferUnits, u'\0');
    const uint32_t units = files.ModuleFileName(path.data(), kOwnPathBufferUnits);
    // A full buffer means the path was cut.
    if (units == 0 || units >= kOwnPathBufferUnits) return OriginWithStatus(kOriginReadError);
    path.resize(units);

    const OriginResult certificate = ReadOwnCertificateTable(files, path);
    const OriginResult fileName = ParseOriginFromFileName(FileNameOfPath(path));
    const OriginResult stream = ReadZoneStream(files, path, hosts);
    return MergeOriginWithCertificate(MergeOriginWithFileName(stream, fileName), certificate);
}

}  // namespace setupwright
