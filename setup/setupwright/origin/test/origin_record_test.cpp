/*
 * Checks the JSON record that keeps the install origin, and the way it reaches the disk.
 * SaveInstallOrigin runs against an in-memory file system that can be told to fail at a chosen
 * step. A save looks at the existing record, writes a temporary file beside it and renames that
 * over the record. After each save the tests look at the files left, the rename flags and the open
 * handles, so a failure may neither change the record nor leave anything behind.
 */
#include <gtest/gtest.h>

#include "origin_fake_files.h"
#include "origin_record.h"
#include "origin_test_support.h"

namespace setupwright {
namespace {

using test::FakeOriginFiles;
using test::kOtherToken;
using test::kToken;

const std::u16string kDir = u"C:\\Apps\\Tallisk";
const std::u16string kRecord = kDir + u"\\install-origin.json";
// Has to match the name the save builds from the record path and the process id, here 4242. The
// leftover-file cases put a file at this exact path, and would miss their target under another
// name.
const std::u16string kTemporary = kRecord + u".4242.tmp";

// Spells out the expected text by hand, so the formatter is not checked against itself. Values are
// inserted without escaping, which suits the plain words and tokens used here.
std::string Record(const std::string& token, const std::string& status, const std::string& transport, bool existing) {
    return "{\"schema_version\":1,\"product_id\":\"windowsApp\",\"environment\":\"production\",\"origin_token\":\"" +
           token + "\",\"origin_read_status\":\"" + status + "\",\"origin_transport\":\"" + transport +
           "\",\"existing_install\":" + (existing ? "true" : "false") + "}";
}

bool Save(FakeOriginFiles& files, const OriginResult& origin, bool existing) {
    return SaveInstallOrigin(files, kDir, origin, existing, "windowsApp", "production");
}

TEST(InstallOriginRecord, TextAndTemporaryName) {
    EXPECT_EQ(FormatInstallOriginRecord(OriginWithStatus("no_stream"), false, "windowsApp", "production"),
              "{\"schema_version\":1,\"product_id\":\"windowsApp\",\"environment\":\"production\",\"origin_token\":"
              "\"\",\"origin_read_status\":\"no_stream\",\"origin_transport\":\"\",\"existing_install\":false}");
    EXPECT_EQ(FormatInstallOriginRecord(OriginFoundToken(kToken, "filename"), true, "windowsApp", "production"),
              Record(kToken, "found", "filename", true));
    // Only a token by the rule is written.
    EXPECT_EQ(FormatInstallOriginRecord({"found", "short", "ads"}, false, "windowsApp", "production"),
              Record("", "found", "ads", false));
    EXPECT_EQ(TemporaryOriginRecordPath(u"D:\\x\\install-origin.json", 4242), u"D:\\x\\install-origin.json.4242.tmp");
    EXPECT_EQ(TemporaryOriginRecordPath(u"r", 0), u"r.0.tmp");
    // The largest 32-bit id must be printed as unsigned; read as signed it would come out as -1.
    EXPECT_EQ(TemporaryOriginRecordPath(u"r", 4294967295u), u"r.4294967295.tmp");
}

TEST(InstallOriginRecord, NewRecordWrittenThroughATemporaryFile) {
    FakeOriginFiles files;
    EXPECT_TRUE(Save(files, OriginWithStatus("no_stream"), false));
    EXPECT_EQ(files.Text(kRecord), Record("", "no_stream", "", false));
    // With no record found, the rename must not carry the replace flag, so that a record appearing
    // in the meantime is not overwritten.
    EXPECT_EQ(files.moveFlags, std::vector<uint32_t>{kMoveWriteThrough});
    EXPECT_FALSE(files.files.count(kTemporary));
    EXPECT_EQ(files.openHandles, 0);
}

TEST(InstallOriginRecord, ReplacesOnlyToAddATokenToARecordWithout) {
    struct Case {
        const char* what;
        std::string existing;
        OriginResult origin;
        bool replaced;
    };
    // Holds existing_install true while the saves below pass false, so a replaced record differs
    // from the old one in more than the token.
    const std::string noToken = Record("", "no_stream", "", true);
    const std::string withToken = Record(kOtherToken, "found", "ads", false);
    // A replacement needs both sides: an existing record of schema version 1 with an empty token,
    // and a new token that passes the rule. The 16383-byte record is padded with blanks after the
    // JSON to sit one byte below the size that is refused.
    const Case cases[] = {
        {"empty token, new token", noToken, OriginFoundToken(kToken, "filename"), true},
        {"token, another token", withToken, OriginFoundToken(kToken, "filename"), false},
        {"token, same token", withToken, OriginFoundToken(kOtherToken, "ads"), false},
        {"empty token, no token", noToken, OriginWithStatus("no_stream"), false},
        {"empty token, invalid token", noToken, {"found", "bad", "ads"}, false},
        {"other schema version", "{\"schema_version\":2,\"origin_token\":\"\"}", OriginFoundToken(kToken, "ads"),
         false},
        {"version 10 is another version", "{\"schema_version\":10,\"origin_token\":\"\"}",
         OriginFoundToken(kToken, "ads"), false},
        {"foreign text", "not json", OriginFoundToken(kToken, "ads"), false},
        {"empty file", "", OriginFoundToken(kToken, "ads"), false},
        {"record of 16383 bytes", noToken + std::string(16383 - noToken.size(), ' '), OriginFoundToken(kToken, "ads"),
         true},
    };
    for (const Case& c : cases) {
        FakeOriginFiles files;
        files.Put(kRecord, c.existing);
        // Keeping the existing record counts as success, even when its content is foreign text or
        // an empty file.
        EXPECT_TRUE(Save(files, c.origin, false)) << c.what;
        const std::string expected =
            c.replaced ? Record(c.origin.token, c.origin.status, c.origin.transport, false) : c.existing;
        EXPECT_EQ(files.Text(kRecord), expected) << c.what;
        if (c.replaced) {
            EXPECT_EQ(files.moveFlags, std::vector<uint32_t>{kMoveWriteThrough | kMoveReplaceExisting});
        }
        EXPECT_EQ(files.files.size(), 1u) << c.what;
        EXPECT_EQ(files.openHandles, 0) << c.what;
        // No open during the save may ask for full sharing, so other processes are held off while
        // the record is being checked.
        for (const bool shareAll : files.shareAllOpens) EXPECT_FALSE(shareAll) << c.what;
    }
}

TEST(InstallOriginRecord, FailuresLeaveTheRecordAndNoTemporaryFile) {
    const std::string noToken = Record("", "no_stream", "", true);
    const OriginResult token = OriginFoundToken(kToken, "filename");
    struct Case {
        const char* what;
        bool recordExists;
        // A plain function pointer, so the lambdas cannot capture anything and reach the paths
        // through the constants above.
        void (*arm)(FakeOriginFiles&);
    };
    const Case cases[] = {
        {"record of 16 KiB", true, [](FakeOriginFiles& f) { f.Put(kRecord, std::string(16384, ' ')); }},
        {"record larger", true, [](FakeOriginFiles& f) { f.Put(kRecord, std::string(20000, ' ')); }},
        {"record cannot be opened", true, [](FakeOriginFiles& f) { f.openErrors[kRecord] = 32; }},
        {"record cannot be read", true, [](FakeOriginFiles& f) { f.failReads.insert(kRecord); }},
        {"leftover temporary file", true, [](FakeOriginFiles& f) { f.Put(kTemporary, "old"); }},
        {"leftover temporary file, no record", false, [](FakeOriginFiles& f) { f.Put(kTemporary, "old"); }},
        {"missing folder", false, [](FakeOriginFiles& f) { f.folders.clear(); }},
        {"failed write", true, [](FakeOriginFiles& f) { f.failWrite = true; }},
        {"short write", true, [](FakeOriginFiles& f) { f.shortWriteBy = 1; }},
        {"failed flush", false, [](FakeOriginFiles& f) { f.failFlush = true; }},
        {"failed rename", true, [](FakeOriginFiles& f) { f.failMove = true; }},
    };
    for (const Case& c : cases) {
        FakeOriginFiles files;
        if (c.recordExists) files.Put(kRecord, noToken);
        // Runs after the default record is stored, so the oversized cases can overwrite it with
        // their own content.
        c.arm(files);
        // Taken after arming, so a leftover temporary file is part of the state that must survive:
        // the save may not delete a file it did not create.
        const auto before = files.files;
        EXPECT_FALSE(Save(files, token, false)) << c.what;
        EXPECT_EQ(files.files, before) << c.what;
        EXPECT_EQ(files.openHandles, 0) << c.what;
    }
}

TEST(InstallOriginRecord, RecordMadeByAnotherProcessMeanwhileMakesTheRenameFail) {
    // No record at the check, one at the rename: the rename without the replace flag fails.
    const OriginResult token = OriginFoundToken(kToken, "filename");
    // Passing this object directly keeps its own type visible to SaveInstallOrigin; the Save
    // helper takes a FakeOriginFiles reference and would hide it.
    struct RacingFiles : FakeOriginFiles {
        bool Move(const std::u16string& from, const std::u16string& to, uint32_t flags) {
            // Puts the other record in place just before the real rename, after the save has
            // already found none.
            Put(to, "theirs");
            return FakeOriginFiles::Move(from, to, flags);
        }
    } racing;
    EXPECT_FALSE(SaveInstallOrigin(racing, kDir, token, false, "windowsApp", "production"));
    EXPECT_EQ(racing.Text(kRecord), "theirs");
    // One file left means the temporary file was removed after the failed rename.
    EXPECT_EQ(racing.files.size(), 1u);
}

}  // namespace
}  // namespace setupwright
