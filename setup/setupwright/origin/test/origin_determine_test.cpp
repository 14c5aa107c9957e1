/*
 * Tests how the three origin sources, zone stream, file name and certificate tag, become one
 * result. The first tests cover the two merge functions alone, where the stream is combined with
 * the file name and that result then with the certificate. The others run DetermineInstallOrigin
 * on a simulated installer copy, with failures injected at the path, the stream or the file.
 * Checks on opens, reads and handles show what was touched as well as what was returned.
 */
#include <gtest/gtest.h>

#include "origin_determine.h"
#include "origin_fake_files.h"
#include "origin_test_support.h"

namespace setupwright {
namespace {

using test::FakeOriginFiles;
using test::kOtherToken;
using test::kToken;
using test::kZeros43;
using test::PeFile;
using test::Slot;

// Tokens as the stream parser returns them, with an empty transport. The merge fills it in.
const OriginResult kFoundT = OriginFoundToken(kToken, "");
const OriginResult kFoundO = OriginFoundToken(kOtherToken, "");
OriginResult S(const char* status) { return OriginWithStatus(status); }
OriginResult Found(const std::string& token, const char* transport) { return OriginFoundToken(token, transport); }

TEST(OriginMerge, StreamWithFileName) {
    const OriginResult nameT = Found(kToken, "filename");
    const OriginResult nameO = Found(kOtherToken, "filename");
    struct Row {
        OriginResult stream, fileName, merged;
    };
    // A file name counts only when it holds a valid token, so a malformed name never changes the
    // stream's status. A stream that is malformed, contradictory or unreadable keeps its status
    // even beside a good name, while an absent or tokenless one gives way to it.
    const Row rows[] = {
        {kFoundT, nameT, Found(kToken, "ads_and_filename")},
        {kFoundT, nameO, S("conflict")},
        {kFoundT, S("no_token"), Found(kToken, "ads")},
        {kFoundT, S("invalid_source"), Found(kToken, "ads")},
        {S("no_stream"), nameT, nameT},
        {S("no_token"), nameT, nameT},
        {S("no_stream"), S("invalid_source"), S("no_stream")},
        {S("no_stream"), S("no_token"), S("no_stream")},
        {S("no_token"), S("invalid_source"), S("no_token")},
        {S("conflict"), nameT, S("conflict")},
        {S("invalid_source"), nameT, S("invalid_source")},
        {S("read_error"), nameT, S("read_error")},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(MergeOriginWithFileName(r.stream, r.fileName), r.merged)
            << r.stream.status << " + " << r.fileName.status;
    }
}

TEST(OriginMerge, EarlierWithCertificate) {
    const OriginResult certT = Found(kToken, "certificate");
    const OriginResult earlierT = Found(kToken, "ads_and_filename");
    const OriginResult earlierO = Found(kOtherToken, "filename");
    struct Row {
        OriginResult certificate, earlier, merged;
    };
    // Without a tag or token in the certificate the earlier result stands. A certificate token
    // replaces earlier failures, but not an earlier "conflict" and not a different token. A
    // certificate that is malformed, contradictory or unreadable outranks everything before it.
    const Row rows[] = {
        {S("no_tag"), earlierT, earlierT},
        {S("no_token"), earlierT, earlierT},
        {S("no_tag"), S("invalid_source"), S("invalid_source")},
        {S("no_token"), S("no_stream"), S("no_stream")},
        {certT, S("conflict"), S("conflict")},
        {certT, earlierO, S("conflict")},
        {certT, earlierT, certT},
        {certT, S("no_stream"), certT},
        {certT, S("invalid_source"), certT},
        {certT, S("read_error"), certT},
        {S("read_error"), earlierT, S("read_error")},
        {S("invalid_source"), earlierT, S("invalid_source")},
        {S("conflict"), earlierT, S("conflict")},
        {S("conflict"), S("no_stream"), S("conflict")},
    };
    for (const Row& r : rows) {
        // The row lists the certificate first, but the function takes the earlier result first.
        EXPECT_EQ(MergeOriginWithCertificate(r.earlier, r.certificate), r.merged)
            << r.earlier.status << " + " << r.certificate.status;
    }
}

TEST(OriginMerge, FileNameOfPath) {
    EXPECT_EQ(FileNameOfPath(u"C:\\a\\b.exe"), u"b.exe");
    EXPECT_EQ(FileNameOfPath(u"C:/a\\b/c.exe"), u"c.exe");
    EXPECT_EQ(FileNameOfPath(u"b.exe"), u"b.exe");
    // A path that ends in a separator has an empty file name.
    EXPECT_EQ(FileNameOfPath(u"C:\\a\\"), u"");
}

const std::vector<std::string> kHosts = {"dl.tallisk.test"};
const std::u16string kFolder = u"C:\\Users\\u\\Downloads\\";
const std::u16string kTokenName = test::kDisplayPrefix + test::WidenAscii("web--at-" + kToken + ".exe");
const std::u16string kOtherName = test::kDisplayPrefix + test::WidenAscii("web--at-" + kOtherToken + ".exe");

// An empty `query` gives an accepted address without a token. The text ends in CRLF, so a test can
// append further lines.
std::string ZoneWith(const std::string& query) {
    return "[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=https://dl.tallisk.test/get/setup.exe" + query + "\r\n";
}

// An installer copy: its name, its certificate table (none when empty) and its zone stream (none when empty).
struct Copy {
    // The default name carries no token, so a default copy has no origin in any source.
    std::u16string name = u"Tallisk-0.1.94.exe";
    std::string table;
    std::string zone;
};

FakeOriginFiles Files(const Copy& copy) {
    FakeOriginFiles files;
    files.modulePath = kFolder + copy.name;
    if (copy.table.empty()) {
        // Long enough for the first 64-byte read. The PE offset field then holds four "x" bytes,
        // 0x78787878, which is far over the 1 MiB limit, so the certificate gives "no_tag".
        files.Put(files.modulePath, "MZ" + std::string(200, 'x'));  // no PE header
    } else {
        PeFile pe;
        pe.table = copy.table;
        files.files[files.modulePath] = pe.Build();
    }
    // The stream is a separate entry under the suffixed path, so it can be missing or fail
    // independently of the executable.
    if (!copy.zone.empty()) files.Put(files.modulePath + u":Zone.Identifier", copy.zone);
    return files;
}

OriginResult Determine(const Copy& copy) {
    FakeOriginFiles files = Files(copy);
    const OriginResult r = DetermineInstallOrigin(files, kHosts);
    EXPECT_EQ(files.openHandles, 0);
    return r;
}

TEST(DetermineInstallOrigin, ThreeSourcesMerged) {
    struct Case {
        const char* what;
        Copy copy;
        OriginResult result;
    };
    const std::string atT = "?at=" + kToken;
    // Copies without a tag show "no_stream" and not "no_tag", because a certificate with nothing
    // to say leaves the earlier result alone. When the slot and the name agree, the transport is
    // "certificate", the last source merged.
    const Case cases[] = {
        {"plain copy, empty slot", {u"Tallisk-0.1.94.exe", Slot(kZeros43), ""}, S("no_stream")},
        {"unsigned plain copy", {}, S("no_stream")},
        {"accepted address without token, token name", {kTokenName, "", ZoneWith("")}, Found(kToken, "filename")},
        {"same token in stream and name",
         {kTokenName, Slot(kZeros43), ZoneWith(atT)},
         Found(kToken, "ads_and_filename")},
        {"stream only", {u"Tallisk-0.1.94.exe", "", ZoneWith(atT)}, Found(kToken, "ads")},
        {"different tokens in stream and name", {kOtherName, "", ZoneWith(atT)}, S("conflict")},
        {"malformed stream hides the name",
         {kTokenName, "", "[ZoneTransfer]\r\nHostUrl=http://dl.tallisk.test/x.exe\r\n"},
         S("invalid_source")},
        {"slot token equals the name's", {kTokenName, Slot(kToken), ""}, Found(kToken, "certificate")},
        {"slot token differs from the name's", {kOtherName, Slot(kToken), ""}, S("conflict")},
        {"slot token alone", {u"setup.exe", Slot(kToken), ""}, Found(kToken, "certificate")},
        {"unsigned copy keeps the others' result", {kTokenName, "", ZoneWith(atT)}, Found(kToken, "ads_and_filename")},
        {"malformed tag outranks agreeing sources",
         {kTokenName, test::kMarker + kToken + "x" + std::string(300, '\0'), ZoneWith(atT)},
         S("invalid_source")},
        {"two tags", {kTokenName, Slot(kToken) + Slot(kToken), ZoneWith(atT)}, S("conflict")},
    };
    for (const Case& c : cases) EXPECT_EQ(Determine(c.copy), c.result) << c.what;
}

// All three sources hold a token here, so "disabled" with no open and no read shows that the host
// list is checked first.
TEST(DetermineInstallOrigin, EmptyHostListReadsNothing) {
    FakeOriginFiles files = Files({kTokenName, Slot(kToken), ZoneWith("?at=" + kToken)});
    EXPECT_EQ(DetermineInstallOrigin(files, {}), S("disabled"));
    EXPECT_EQ(files.reads, 0);
    EXPECT_TRUE(files.shareAllOpens.empty());
}

TEST(DetermineInstallOrigin, OwnPathFailures) {
    // A returned length equal to the buffer size means that the path was cut. Larger values must
    // be refused as well.
    for (const uint32_t result : {kOwnPathBufferUnits, kOwnPathBufferUnits + 1}) {
        FakeOriginFiles files = Files({kTokenName, Slot(kToken), ""});
        files.moduleResult = result;
        EXPECT_EQ(DetermineInstallOrigin(files, kHosts), S("read_error")) << result;
        // A path that may be cut could name another file, so nothing is opened.
        EXPECT_TRUE(files.shareAllOpens.empty());
    }
    FakeOriginFiles empty = Files({});
    // The fake then returns length 0, the way a failed path query looks.
    empty.modulePath.clear();
    EXPECT_EQ(DetermineInstallOrigin(empty, kHosts), S("read_error"));
    EXPECT_TRUE(empty.shareAllOpens.empty());

    // A path of 32,767 units is whole.
    FakeOriginFiles longest = Files({});
    // The folder letters, one backslash and the name add up to `kOwnPathBufferUnits` - 1, the
    // longest path that still fits.
    longest.modulePath = std::u16string(kOwnPathBufferUnits - 1 - kTokenName.size() - 1, u'd') + u"\\" + kTokenName;
    // 8 bytes are too few for the headers, so the certificate adds nothing and the name decides.
    longest.Put(longest.modulePath, "unsigned");
    EXPECT_EQ(DetermineInstallOrigin(longest, kHosts), Found(kToken, "filename"));

    FakeOriginFiles slash = Files({});
    slash.modulePath = u"C:/dl/" + kTokenName;
    slash.Put(slash.modulePath, "unsigned");
    EXPECT_EQ(DetermineInstallOrigin(slash, kHosts), Found(kToken, "filename"));
}

TEST(DetermineInstallOrigin, StreamAndFileFailures) {
    // Both the stream and the name hold the token, so the transport shows whether the stream was
    // used.
    const Copy copy{kTokenName, "", ZoneWith("?at=" + kToken)};
    const std::u16string exe = kFolder + kTokenName;
    const std::u16string stream = exe + u":Zone.Identifier";
    struct Case {
        const char* what;
        uint32_t streamOpenError;
        bool streamReadFails;
        uint32_t fileOpenError;
        OriginResult result;
    };
    // Only the two "not found" errors count as an absent stream and leave the name to decide. Any
    // other failure is "read_error", since a stream that exists but cannot be read might
    // contradict the name. 5 is access denied and 32 a sharing violation.
    const Case cases[] = {
        {"stream absent", kErrorFileNotFound, false, 0, Found(kToken, "filename")},
        {"stream path absent", kErrorPathNotFound, false, 0, Found(kToken, "filename")},
        {"stream access denied", 5, false, 0, S("read_error")},
        {"stream in use", 32, false, 0, S("read_error")},
        {"stream read fails", 0, true, 0, S("read_error")},
        {"own file cannot be opened", 0, false, 5, S("read_error")},
    };
    for (const Case& c : cases) {
        FakeOriginFiles files = Files(copy);
        // 0 in a row means that this failure is not requested.
        if (c.streamOpenError) files.openErrors[stream] = c.streamOpenError;
        // Set for the stream's path only, so the executable itself stays readable.
        if (c.streamReadFails) files.failReads.insert(stream);
        if (c.fileOpenError) files.openErrors[exe] = c.fileOpenError;
        EXPECT_EQ(DetermineInstallOrigin(files, kHosts), c.result) << c.what;
        EXPECT_EQ(files.openHandles, 0) << c.what;
        for (const bool shareAll : files.shareAllOpens) EXPECT_TRUE(shareAll) << c.what;
    }
}

TEST(DetermineInstallOrigin, ReadsAtMostOneByteOverTheStreamLimit) {
    // The padding goes into the value of an unknown key, which the parser ignores, so the token
    // stays readable at exactly 16384 bytes.
    std::string zone = ZoneWith("?at=" + kToken) + "Pad=";
    zone.resize(kMaxZoneStreamBytes, 'p');
    FakeOriginFiles exact = Files({u"setup.exe", "", zone});
    EXPECT_EQ(DetermineInstallOrigin(exact, kHosts), Found(kToken, "ads"));

    FakeOriginFiles over = Files({u"setup.exe", "", zone + std::string(100000, 'p')});
    EXPECT_EQ(DetermineInstallOrigin(over, kHosts), S("invalid_source"));
    // One byte over the limit is enough to tell that the stream is too long. The other 64 are the
    // first header read of the executable, which ends the certificate search. The total is 16449,
    // although the stream holds 116384 bytes.
    EXPECT_LE(over.bytesRead, kMaxZoneStreamBytes + 1 + 64);
}

}  // namespace
}  // namespace setupwright
