#include "origin_determine.h"

namespace setupwright {

OriginResult MergeOriginWithFileName(const OriginResult& stream, const OriginResult& fileName) {
    if (stream.status == kOriginFound) {
        if (fileName.status != kOriginFound) return OriginFoundToken(stream.token, kTransportAds);
        if (fileName.token == stream.token) return OriginFoundToken(stream.token, kTransportAdsAndFilename);
        return OriginWithStatus(kOriginConflict);
    }
    if (stream.status == kOriginNoStream || stream.status == kOriginNoToken) {
        return fileName.status == kOriginFound ? fileName : stream;
    }
    return stream;
}

OriginResult MergeOriginWithCertificate(const OriginResult& earlier, const OriginResult& certificate) {
    if (certificate.status == kOriginNoTag || certificate.status == kOriginNoToken) return earlier;
    if (certificate.status == kOriginFound) {
        if (earlier.status == kOriginConflict) return OriginWithStatus(kOriginConflict);
        if (earlier.status == kOriginFound && earlier.token != certificate.token)
            return OriginWithStatus(kOriginConflict);
        return certificate;
    }
    return certificate;
}

std::u16string_view FileNameOfPath(std::u16string_view path) {
    const size_t last = path.find_last_of(u"\\/");
    return last == std::u16string_view::npos ? path : path.substr(last + 1);
}

}  // namespace setupwright
