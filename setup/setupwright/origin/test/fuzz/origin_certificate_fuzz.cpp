// The tag search over arbitrary certificate tables, and the header walk over arbitrary files.
#include <cstdint>
#include <span>

#include "origin_certificate.h"
#include "origin_fake_files.h"
#include "origin_fuzz_check.h"

// Uses the same input twice, first as a bare certificate table and then as the whole content of
// "x.exe".
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace setupwright;
    const OriginResult tag = FindSignatureOriginTag(std::span<const uint8_t>(data, size));
    // "read_error" is not allowed here, because this call opens no file.
    fuzz::CheckOrigin(tag, {kOriginFound, kOriginNoTag, kOriginInvalidSource, kOriginConflict, kOriginNoToken},
                      kTransportCertificate);

    test::FakeOriginFiles files;
    files.files[u"x.exe"].assign(data, data + size);
    const OriginResult table = ReadOwnCertificateTable(files, u"x.exe");
    fuzz::CheckOrigin(
        table, {kOriginFound, kOriginNoTag, kOriginInvalidSource, kOriginConflict, kOriginNoToken, kOriginReadError},
        kTransportCertificate);
    // The header walk may read 64 + 4 + 2 + 8 = 78 bytes, plus one table of at most the size
    // limit, and must close its handle.
    if (files.openHandles != 0 || files.bytesRead > 64 + 4 + 2 + 8 + kMaxCertificateTableBytes) std::abort();
    return 0;
}
