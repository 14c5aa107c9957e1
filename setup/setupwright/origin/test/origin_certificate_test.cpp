/*
 * Tests the origin tag in a signed executable at two levels. The first test feeds raw tables
 * straight to FindSignatureOriginTag. The others build small PE images, place them in the
 * in-memory file system and let ReadOwnCertificateTable walk from the headers to the table.
 * Together they fix which damage counts as "no_tag", which as "read_error", and how many bytes may
 * be read.
 */
#include <gtest/gtest.h>

#include "origin_certificate.h"
#include "origin_fake_files.h"
#include "origin_test_support.h"

namespace setupwright {
namespace {

using test::FakeOriginFiles;
using test::kMarker;
using test::kOtherToken;
using test::kToken;
using test::kZero;
using test::kZeros43;
using test::PeFile;
using test::Slot;

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A slot is the marker, 43 characters and a zero byte. All 43 characters zero means an empty slot,
// while a mix of token characters and zeros is malformed.
TEST(SignatureOriginTag, TableOfCertificateTables) {
    struct Case {
        const char* what;
        std::string table;
        const char* status;
    };
    // Placed before and after a slot, so that the marker has to be found away from the table's
    // start.
    const std::string der = "\x30\x82\x01\x10\x06\x09\x2a\x86\x48\x86\xf7\x0d\x01\x07\x02\x04\x82\x01\x00";
    // The marker rows also fix the order of the checks. A first marker with too little room for
    // its slot is "invalid_source" even if another marker follows, but once there is room, a
    // second marker is a "conflict" before the slot's characters are judged.
    const Case cases[] = {
        {"no marker", std::string(600, 'x'), "no_tag"},
        {"empty", "", "no_tag"},
        {"shorter than the marker", "ZUNTH_PC_ORIGIN_V", "no_tag"},
        {"marker in another case", "zunth_pc_origin_v1:" + kToken + kZero, "no_tag"},
        {"empty slot", der + Slot(kZeros43) + der, "no_token"},
        {"token", der + Slot(kToken) + der, "found"},
        {"token at the very end", kMarker + kToken + kZero, "found"},
        {"token without zero after it", der + kMarker + kToken + "x" + std::string(200, '\0'), "invalid_source"},
        {"token ends the table", der + kMarker + kToken, "invalid_source"},
        {"empty slot ends the table", kMarker + kZeros43, "invalid_source"},
        {"zero slot, non-zero terminator", kMarker + kZeros43 + "\x01", "invalid_source"},
        {"bad token", kMarker + kToken.substr(0, 42) + "=" + kZero, "invalid_source"},
        {"token cut by zeros", kMarker + kToken.substr(0, 20) + std::string(23, '\0') + kZero, "invalid_source"},
        {"two markers", Slot(kToken) + Slot(kToken), "conflict"},
        {"two markers, empty slots", Slot(kZeros43) + Slot(kZeros43), "conflict"},
        {"second marker inside the first slot", kMarker + kMarker + std::string(60, 'A'), "conflict"},
        {"second marker cut short", Slot(kToken) + kMarker, "conflict"},
        {"first marker short, second follows", kMarker + "AAAA" + kMarker, "invalid_source"},
    };
    for (const Case& c : cases) {
        const OriginResult r = FindSignatureOriginTag(Bytes(c.table));
        EXPECT_EQ(r.status, c.status) << c.what;
        // Whole results are compared, so a found tag must carry the "certificate" transport and a
        // failure must carry no token.
        if (r.status == "found") {
            EXPECT_EQ(r, OriginFoundToken(kToken, "certificate")) << c.what;
        } else {
            EXPECT_EQ(r, OriginWithStatus(c.status)) << c.what;
        }
    }
}

// Failures that the caller has set on `files` stay in force, as only the file's content is set
// here.
OriginResult ReadTable(const PeFile& pe, FakeOriginFiles& files) {
    files.files[u"C:\\x.exe"] = pe.Build();
    return ReadOwnCertificateTable(files, u"C:\\x.exe");
}

// Also checks on every path that the reader has closed its handle.
std::string StatusOf(const PeFile& pe) {
    FakeOriginFiles files;
    const std::string status = ReadTable(pe, files).status;
    EXPECT_EQ(files.openHandles, 0);
    return status;
}

TEST(OwnCertificateTable, HeadersAndTableBounds) {
    PeFile signed32;
    // 0x10B marks PE32, whose data directories start 16 bytes earlier than those of PE32+, so both
    // layouts must lead to the table.
    signed32.magic = 0x10B;
    EXPECT_EQ(StatusOf(PeFile{}), "found");
    EXPECT_EQ(StatusOf(signed32), "found");

    PeFile empty;
    empty.table = Slot(kZeros43);
    EXPECT_EQ(StatusOf(empty), "no_token");

    PeFile unsignedFile;
    // Offset and size 0 in the directory entry mean that the file has no certificate table.
    unsignedFile.tableOffset = 0;
    unsignedFile.announcedSize = 0;
    EXPECT_EQ(StatusOf(unsignedFile), "no_tag");

    struct Case {
        const char* what;
        PeFile pe;
        const char* status;
    };
    std::vector<Case> cases;
    // Each row starts from a default image, which gives "found", and changes it just enough to
    // test one condition.
    auto with = [&](const char* what, auto change, const char* status) {
        PeFile pe;
        change(pe);
        cases.push_back({what, pe, status});
    };
    with(
        "table of 4 bytes", [](PeFile& p) { p.table = "ZUNT"; }, "no_tag");
    with(
        "table of 7 bytes", [](PeFile& p) { p.table = "ZUNTH_P"; }, "no_tag");
    // 1048577 is 1 MiB plus one byte. The slot still stands at the front of the table, so only the
    // size can cause the refusal, as the next row shows.
    with(
        "table over 1 MiB", [](PeFile& p) { p.table.resize(1048577, 'x'); }, "no_tag");
    with(
        "table of 1 MiB", [](PeFile& p) { p.table.resize(1048576, 'x'); }, "found");
    // An announced table that the file does not hold is "read_error". Headers that lead to no
    // usable table give "no_tag".
    with(
        "table past the end", [](PeFile& p) { p.announcedSize = 0x1000; }, "read_error");
    with(
        "table offset past the end", [](PeFile& p) { p.cutTo = 0x300; }, "read_error");
    with(
        "table before the directory's end",
        [](PeFile& p) {
            // The 8-byte entry starts at 0x80 + 24 + 144 = 296 and ends at 304, while this table
            // starts at 300. The 8 characters of padding put the marker at 308, clear of the
            // entry, so the refusal is due to the table's position and not to a damaged marker.
            p.tableOffset = 0x80 + 24 + 144 + 4;
            p.table = "padding." + p.table;  // the entry overwrites the first four bytes
        },
        "no_tag");
    // Offset 304, the first byte after the entry, is the lowest one accepted.
    with(
        "table right after the directory", [](PeFile& p) { p.tableOffset = 0x80 + 24 + 144 + 8; }, "found");
    with(
        "no MZ", [](PeFile& p) { p.dos = "ZM"; }, "no_tag");
    with(
        "PE offset 0", [](PeFile& p) { p.peOffset = 0; }, "no_tag");
    with(
        "PE offset negative", [](PeFile& p) { p.peOffset = -8; }, "no_tag");
    // Headers in place at the offset, the table after them.
    with(
        "PE offset of 1 MiB", [](PeFile& p) { p.peOffset = 1048576, p.tableOffset = 0x110000; }, "found");
    with(
        "PE offset over 1 MiB", [](PeFile& p) { p.peOffset = 1048577, p.tableOffset = 0x110000; }, "no_tag");
    with(
        "PE offset past the end", [](PeFile& p) { p.peOffset = 0x1000, p.cutTo = 0x800; }, "no_tag");
    with(
        "bad PE signature", [](PeFile& p) { p.signature = std::string("PE\0\1", 4); }, "no_tag");
    with(
        "foreign magic", [](PeFile& p) { p.magic = 0x107; }, "no_tag");
    with(
        "under 64 bytes", [](PeFile& p) { p.cutTo = 63; }, "no_tag");
    with(
        "cut inside the headers", [](PeFile& p) { p.cutTo = 0x80 + 2; }, "no_tag");
    // Leaves 6 of the directory entry's 8 bytes.
    with(
        "cut inside the directory", [](PeFile& p) { p.cutTo = 0x80 + 24 + 144 + 6; }, "no_tag");
    for (const Case& c : cases) EXPECT_EQ(StatusOf(c.pe), c.status) << c.what;
}

TEST(OwnCertificateTable, ReadFailures) {
    FakeOriginFiles files;
    // Windows error 5 is access denied.
    files.openErrors[u"C:\\x.exe"] = 5;
    EXPECT_EQ(ReadTable(PeFile{}, files).status, "read_error") << "open refused";

    // Reads 0 to 3 fetch the headers, in pieces of 64, 4, 2 and 8 bytes. A failure in any of them
    // means that no table was located, hence "no_tag".
    for (int failing = 0; failing < 4; ++failing) {
        FakeOriginFiles headers;
        headers.failReadNumber = failing;
        EXPECT_EQ(ReadTable(PeFile{}, headers).status, "no_tag") << "header read " << failing;
    }
    FakeOriginFiles table;
    // Read 4 is the table itself. By then the headers have announced it, so the failure is
    // reported as "read_error".
    table.failReadNumber = 4;
    EXPECT_EQ(ReadTable(PeFile{}, table).status, "read_error") << "table read";

    FakeOriginFiles size;
    size.failSize = true;
    EXPECT_EQ(ReadTable(PeFile{}, size).status, "no_tag");
    FakeOriginFiles seek;
    seek.failSeek = true;
    EXPECT_EQ(ReadTable(PeFile{}, seek).status, "no_tag");
    EXPECT_EQ(seek.openHandles, 0);
}

TEST(OwnCertificateTable, ReadsHeadersAndTableOnly) {
    FakeOriginFiles files;
    PeFile pe;
    // At 8 MiB, reading the whole file instead of seeking would show up in the byte count.
    pe.tableOffset = 8 << 20;  // a large file with its table at the end, like the installer
    ASSERT_EQ(ReadTable(pe, files), OriginFoundToken(kToken, "certificate"));
    EXPECT_EQ(files.bytesRead, 64u + 4 + 2 + 8 + pe.table.size());
    // One entry means one open, and true means that it shared all access.
    EXPECT_EQ(files.shareAllOpens, std::vector<bool>{true});

    // A table that runs past the end is refused without a read.
    PeFile cut;
    cut.announcedSize = 0x1000;
    FakeOriginFiles refused;
    EXPECT_EQ(ReadTable(cut, refused).status, "read_error");
    // Only the 78 header bytes were read, so the bounds are checked before the table is fetched.
    EXPECT_EQ(refused.bytesRead, 64u + 4 + 2 + 8);

    PeFile other;
    other.table = Slot(kOtherToken);
    FakeOriginFiles again;
    EXPECT_EQ(ReadTable(other, again).token, kOtherToken);
}

}  // namespace
}  // namespace setupwright
