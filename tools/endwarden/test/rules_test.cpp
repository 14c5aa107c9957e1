// The portable rules of the watchdog: process ids, the command line, classification and the record text.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "exit_record.h"

using namespace endwarden;

// The accepted form is leading white space, at most one sign, then decimal digits up to the end. A
// minus sign negates modulo 2^32, so -1 gives 4294967295 and -4294967295 gives 1. A magnitude
// beyond 32 bits gives 4294967295 with either sign, so -4294967296 does not become 0. Zero itself
// is refused.
TEST(ProcessId, AcceptedAndRejectedForms) {
    struct Case {
        std::u16string text;
        // nullopt means the text is refused; no id value is set aside to signal an error, and
        // 4294967295 is a valid result.
        std::optional<uint32_t> id;
    } cases[] = {
        {u"42", 42u},
        {u" 42", 42u},
        {u"\t\r\n\v\f 42", 42u},
        {u"+42", 42u},
        {u"0042", 42u},
        {u"-1", 4294967295u},
        {u"-4294967295", 1u},
        {u"4294967295", 4294967295u},
        {u"4294967296", 4294967295u},
        {u"99999999999999999999999", 4294967295u},
        {u"-4294967296", 4294967295u},
        {u"0", std::nullopt},
        {u"-0", std::nullopt},
        {u"", std::nullopt},
        {u" ", std::nullopt},
        {u"+", std::nullopt},
        {u"12a", std::nullopt},
        {u"0x10", std::nullopt},
        {u"42 ", std::nullopt},
        {u"+-42", std::nullopt},
        {u"\u00a042", std::nullopt},  // no-break space is not in the set, in either build
        {u"\u3000"
         u"42",
         std::nullopt},
        {u"\uff14\uff12", std::nullopt},  // full-width digits
    };
    for (const Case& c : cases) {
        // Each UTF-16 unit is cut down to a char for the trace, so the non-ASCII cases do not show
        // legibly there.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(ParseProcessId(c.text), c.id);
    }
}

// The number of arguments, program name included, must fit the form: three with the exact switch,
// four with a valid process id. "--summarize-minidump a b" has the four of a watch, but its switch
// is no process id, so it is invalid.
TEST(CommandLine, DispatchesExactlyTheTwoForms) {
    struct Case {
        const char* what;
        std::vector<std::u16string> args;
        Mode mode;
    } cases[] = {
        {"summary", {u"endwarden.exe", u"--summarize-minidump", u"C:\\d.dmp"}, Mode::Summary},
        {"watch", {u"endwarden.exe", u"42", u"C:\\m", u"C:\\r.json"}, Mode::Watch},
        {"switch with capitals", {u"endwarden.exe", u"--Summarize-Minidump", u"C:\\d.dmp"}, Mode::Invalid},
        {"switch without its dump", {u"endwarden.exe", u"--summarize-minidump"}, Mode::Invalid},
        {"switch with two dumps", {u"endwarden.exe", u"--summarize-minidump", u"a", u"b"}, Mode::Invalid},
        {"watch with three arguments", {u"endwarden.exe", u"42", u"C:\\m"}, Mode::Invalid},
        {"watch with five arguments", {u"endwarden.exe", u"42", u"C:\\m", u"C:\\r", u"x"}, Mode::Invalid},
        {"pid 0", {u"endwarden.exe", u"0", u"C:\\m", u"C:\\r"}, Mode::Invalid},
        {"pid 12a", {u"endwarden.exe", u"12a", u"C:\\m", u"C:\\r"}, Mode::Invalid},
        {"pid 0x10", {u"endwarden.exe", u"0x10", u"C:\\m", u"C:\\r"}, Mode::Invalid},
        {"empty pid", {u"endwarden.exe", u"", u"C:\\m", u"C:\\r"}, Mode::Invalid},
        {"program name only", {u"endwarden.exe"}, Mode::Invalid},
        {"nothing", {}, Mode::Invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ParseCommandLine(c.args).mode, c.mode);
    }
    const Command watch = ParseCommandLine({u"endwarden.exe", u"-1", u"C:\\m", u"C:\\r.json"});
    EXPECT_EQ(watch.processId, 4294967295u);
    EXPECT_EQ(watch.sessionMarkerPath, u"C:\\m");
    EXPECT_EQ(watch.exitRecordPath, u"C:\\r.json");
    // The different program name shows that the first argument plays no part in the choice.
    EXPECT_EQ(ParseCommandLine({u"e", u"--summarize-minidump", u"C:\\d.dmp"}).dumpPath, u"C:\\d.dmp");
}

// Codes with a name of their own win over the general range, so 0xC0000005 is not merely
// "native_exception". That range begins at 0xC0000000: 0xBFFFFFFF, one below it, is
// "nonzero_exit", as is 0x80000003.
TEST(ExitRecord, ClassificationExactCodesFirst) {
    struct Case {
        uint32_t code;
        const char* name;
    } cases[] = {
        {0, "zero_exit_without_clean_marker"}, {0xC0000005u, "access_violation"},
        {0xC000001Du, "illegal_instruction"},  {0xC00000FDu, "stack_overflow"},
        {0xC0000374u, "heap_corruption"},      {0xC0000409u, "fail_fast"},
        {0xC0000135u, "native_exception"},     {0xC0000000u, "native_exception"},
        {0xFFFFFFFFu, "native_exception"},     {1, "nonzero_exit"},
        {0xBFFFFFFFu, "nonzero_exit"},         {0x80000003u, "nonzero_exit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ(ClassifyExitCode(c.code), c.name);
    }
}

TEST(ExitRecord, TextComparedWhole) {
    // Field order and spacing count here as well. The exit code appears twice, as unsigned decimal
    // and as eight upper-case hex digits.
    EXPECT_EQ(FormatExitRecord(4242, 0xC0000409u, 1766347200123ull),
              "{\"schemaVersion\":1,\"source\":\"native_watchdog\",\"processId\":4242,\"exitCodeUnsigned\":3221226505,"
              "\"exitCodeHex\":\"0xC0000409\",\"classification\":\"fail_fast\",\"observedAtMs\":1766347200123}");
    // The largest id and time must print unsigned and in full, and exit code 0 must keep all eight
    // hex digits.
    EXPECT_EQ(FormatExitRecord(4294967295u, 0, 18446744073709551615ull),
              "{\"schemaVersion\":1,\"source\":\"native_watchdog\",\"processId\":4294967295,\"exitCodeUnsigned\":0,"
              "\"exitCodeHex\":\"0x00000000\",\"classification\":\"zero_exit_without_clean_marker\","
              "\"observedAtMs\":18446744073709551615}");
}

TEST(ExitRecord, TimeAndTemporaryName) {
    // This FILETIME value is 1 January 1970, the zero point of Unix time.
    EXPECT_EQ(UnixMsFromFileTime(116444736000000000ull), 0u);
    // FILETIME counts steps of 100 ns, 10000 to the millisecond: 12345678 / 10000 is 1234.5678,
    // and the fraction is dropped.
    EXPECT_EQ(UnixMsFromFileTime(116444736000000000ull + 12345678ull), 1234u);
    EXPECT_EQ(TemporaryRecordPath(u"C:\\x\\exit.json", 4096), u"C:\\x\\exit.json.tmp-4096");
}
