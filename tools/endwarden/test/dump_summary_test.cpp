// The summary over a scripted engine: printed lines, the module-name rule, the frame limit, every failing
// call and the release order of the four interfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dump_summary.h"

using namespace endwarden;

namespace {

// E_FAIL. As a signed 32-bit value it is negative, which is what the summary tests for.
constexpr EngineResult kFail = static_cast<EngineResult>(0x80004005u);

// A module of the scripted process, covering the addresses from base up to, but not including,
// base + size.
struct Module {
    uint64_t base;
    uint64_t size;
    std::string imageName;
    // Empty makes the version call fail for this module.
    std::optional<std::array<unsigned char, kFixedFileInfoSize>> version;
};

// Sets just the three fields that FormatFileVersion reads, at offsets 0, 8 and 12; the rest stays
// zero.
std::array<unsigned char, kFixedFileInfoSize> versionBlock(uint32_t signature, uint32_t ms, uint32_t ls) {
    std::array<unsigned char, kFixedFileInfoSize> b{};
    std::memcpy(b.data(), &signature, 4);
    std::memcpy(b.data() + 8, &ms, 4);
    std::memcpy(b.data() + 12, &ls, 4);
    return b;
}

// Answers like an engine that opened a dump of one crashed process; `failing` names the calls that fail.
struct ScriptedEngine {
    // Bare call names without arguments; each one listed fails every time it is called.
    std::set<std::string> failing;
    // The calls in order, with their arguments where the table entry records them. It grows over
    // several runs of the same engine, as nothing clears it.
    std::vector<std::string> calls;
    uint32_t eventType = kEventTypeException;
    // The size the engine claims to have filled in, separate from the bytes really copied, so that
    // a test can claim a short record.
    uint32_t extraUsed = kExceptionInfoSize;
    unsigned char extra[kExceptionInfoSize] = {};
    std::vector<Module> modules;
    std::vector<uint64_t> frames;

    // The default event is an access violation at offset 0x1A30 of the fixture's first module,
    // without parameters.
    ScriptedEngine() { setException(0xC0000005u, 0x7FF610001A30ull, {}); }

    // Builds the record at the offsets the summary reads: code 0, address 16, count 24, parameters
    // from 32 in steps of 8. The 160-byte buffer has room for the 15 parameters an exception
    // record can hold.
    void setException(uint32_t code, uint64_t address, std::vector<uint64_t> parameters) {
        // Clears the previous event, so a shorter parameter list leaves no old values behind.
        std::memset(extra, 0, sizeof extra);
        const uint32_t count = static_cast<uint32_t>(parameters.size());
        std::memcpy(extra, &code, 4);
        std::memcpy(extra + 16, &address, 8);
        std::memcpy(extra + 24, &count, 4);
        for (size_t i = 0; i < parameters.size(); ++i) std::memcpy(extra + 32 + 8 * i, &parameters[i], 8);
    }

    static ScriptedEngine& of(void* s) { return *static_cast<ScriptedEngine*>(s); }
    // Logs the call before deciding its result, so failing calls show up in the log too.
    EngineResult call(const std::string& what) {
        calls.push_back(what);
        // The name is cut at the parenthesis, so "waitForEvent(0,2000)" matches "waitForEvent".
        // Without a parenthesis, find gives npos and the whole text is compared.
        return failing.count(what.substr(0, what.find('('))) ? kFail : 0;
    }
    const Module* find(uint64_t offset) const {
        for (const Module& m : modules) {
            // Once offset is known to be at least base, the subtraction cannot wrap, and base +
            // size is never computed.
            if (offset >= m.base && offset - m.base < m.size) return &m;
        }
        return nullptr;
    }

    // The entries follow DebugEngine's member order. The table points back to this object, which
    // therefore has to outlive it and stay where it is.
    DebugEngine table() {
        return DebugEngine{
            this,
            [](void* s) { return of(s).call("createClient"); },
            [](void* s) { return of(s).call("queryControl"); },
            [](void* s) { return of(s).call("querySymbols"); },
            [](void* s) { return of(s).call("querySystemObjects"); },
            [](void* s) { of(s).call("releaseSystemObjects"); },
            [](void* s) { of(s).call("releaseSymbols"); },
            [](void* s) { of(s).call("releaseControl"); },
            [](void* s) { of(s).call("releaseClient"); },
            [](void* s, uint32_t o) { return of(s).call("addEngineOptions(" + std::to_string(o) + ")"); },
            [](void* s, const char* p) { return of(s).call("setSymbolPath(\"" + std::string(p) + "\")"); },
            [](void* s, const char* p) { return of(s).call("setImagePath(\"" + std::string(p) + "\")"); },
            [](void* s, const char16_t* p) {
                const std::u16string path(p);
                // Narrows each UTF-16 unit to a char, which is exact for the plain ASCII paths
                // used in these tests.
                return of(s).call("openDumpFileWide(" + std::string(path.begin(), path.end()) + ")");
            },
            [](void* s, uint32_t f, uint32_t t) {
                return of(s).call("waitForEvent(" + std::to_string(f) + "," + std::to_string(t) + ")");
            },
            [](void* s, uint32_t* type, uint32_t* p, uint32_t* t, void* extra, uint32_t size, uint32_t* used) {
                ScriptedEngine& e = of(s);
                const EngineResult r = e.call("getLastEventInformation(" + std::to_string(size) + ")");
                // A failing call leaves the outputs untouched, so the caller's own initial values
                // remain.
                if (r < 0) return r;
                *type = e.eventType;
                *p = 5;  // engine ids, not the system ones
                *t = 9;
                // Copies no more than the caller's buffer or the scripted record holds, whichever
                // is smaller.
                std::memcpy(extra, e.extra, size < sizeof e.extra ? size : sizeof e.extra);
                *used = e.extraUsed;
                return r;
            },
            [](void* s, uint32_t id) { return of(s).call("setCurrentProcessId(" + std::to_string(id) + ")"); },
            [](void* s, uint32_t id) { return of(s).call("setCurrentThreadId(" + std::to_string(id) + ")"); },
            [](void* s, uint32_t* id) {
                *id = 4242;
                // The id is stored even when the call is set to fail. The expected pid=0 thus
                // shows that the summary goes by the result and not by what was written; the
                // thread id below works the same way.
                return of(s).call("getCurrentProcessSystemId");
            },
            [](void* s, uint32_t* id) {
                *id = 77;
                return of(s).call("getCurrentThreadSystemId");
            },
            [](void* s, uint64_t offset, uint32_t start, uint32_t* index, uint64_t* base) {
                ScriptedEngine& e = of(s);
                EngineResult r = e.call("getModuleByOffset(" + std::to_string(start) + ")");
                const Module* m = e.find(offset);
                // An address outside the scripted modules fails like a scripted failure, which is
                // how a frame becomes unknown.
                if (r < 0 || m == nullptr) return r < 0 ? r : kFail;
                *index = static_cast<uint32_t>(m - e.modules.data());
                *base = m->base;
                return r;
            },
            [](void* s, uint32_t index, uint64_t base, char* buffer, uint32_t chars, uint32_t* size) {
                ScriptedEngine& e = of(s);
                const EngineResult r = e.call("getModuleImageName(" + std::to_string(chars) + ")");
                // Index and base have to belong together, so the summary must pass on both values
                // just as the lookup gave them.
                if (r < 0 || index >= e.modules.size() || e.modules[index].base != base) return r < 0 ? r : kFail;
                const std::string& name = e.modules[index].imageName;
                // Keeps one place for the terminator; the reported size is still that of the full
                // name including its terminator.
                const size_t n = name.size() < chars - 1 ? name.size() : chars - 1;
                std::memcpy(buffer, name.data(), n);
                buffer[n] = '\0';
                *size = static_cast<uint32_t>(name.size() + 1);
                return r;
            },
            [](void* s, uint32_t index, uint64_t, const char* item, void* buffer, uint32_t size, uint32_t* used) {
                ScriptedEngine& e = of(s);
                const EngineResult r =
                    e.call("getModuleVersionInformation(\"" + std::string(item) + "\"," + std::to_string(size) + ")");
                if (r < 0 || !e.modules[index].version) return r < 0 ? r : kFail;
                std::memcpy(buffer, e.modules[index].version->data(), kFixedFileInfoSize);
                *used = kFixedFileInfoSize;
                return r;
            },
            [](void* s, uint32_t control, const char* command, uint32_t flags) {
                return of(s).call("execute(" + std::to_string(control) + ",\"" + command + "\"," +
                                  std::to_string(flags) + ")");
            },
            [](void* s, uint64_t* offsets, uint32_t capacity, uint32_t* filled) {
                ScriptedEngine& e = of(s);
                const EngineResult r = e.call("getStackTrace(" + std::to_string(capacity) + ")");
                if (r < 0) return r;
                uint32_t n = 0;
                // Stops at the capacity or at the last scripted frame, so a longer stack is cut
                // off as a real walk would be.
                for (; n < capacity && n < e.frames.size(); ++n) offsets[n] = e.frames[n];
                *filled = n;
                return r;
            },
        };
    }
};

std::vector<std::string> releasesIn(const std::vector<std::string>& calls) {
    std::vector<std::string> r;
    for (const std::string& c : calls) {
        // rfind with start position 0 can match only at the beginning, which makes it a prefix
        // test.
        if (c.rfind("release", 0) == 0) r.push_back(c);
    }
    return r;
}

// Collects the written lines in `text`; with `log`, also marks each write among the engine's calls.
struct Collected {
    std::string text;
    // Not owned. Pointed at an engine's call list, it puts writes and calls into one sequence
    // whose order can be compared.
    std::vector<std::string>* log = nullptr;

    SummaryOutput output() {
        return SummaryOutput{this, [](void* self, std::string_view piece) {
                                 Collected& c = *static_cast<Collected*>(self);
                                 c.text.append(piece);
                                 // The "> " mark tells a written piece from an engine call.
                                 if (c.log) c.log->push_back("> " + std::string(piece));
                             }};
    }
};

// Appends to out rather than replacing it, so tests that run more than once clear it in between.
ExitCode summarize(ScriptedEngine& engine, const std::u16string& path, std::string& out) {
    Collected c;
    const ExitCode code = SummarizeDump(engine.table(), path, c.output());
    out += c.text;
    return code;
}

// A crashed process with two modules and three frames. Tests change the engine before calling
// run().
struct Summary : ::testing::Test {
    ScriptedEngine engine;
    std::string out;

    void SetUp() override {
        // The first module holds the fault address and has a version; the second has none, which
        // goes unnoticed because versions are read for the faulting module alone.
        engine.modules = {
            {0x7FF610000000ull, 0x20000, "C:\\Program Files\\Tallisk\\runtime\\card_core.dll",
             versionBlock(0xFEEF04BDu, 0x00010002u, 0x00030004u)},
            {0x7FFA00000000ull, 0x10000, "C:\\Windows\\System32\\KERNELBASE.dll", std::nullopt},
        };
        // The middle address, 0x1234, lies in neither module; the other two are at offsets 0x1A30
        // and 0x10 of theirs.
        engine.frames = {0x7FF610001A30ull, 0x1234, 0x7FFA00000010ull};
    }
    ExitCode run() { return summarize(engine, u"C:\\dumps\\a.dmp", out); }
};

const std::vector<std::string> kAllReleases = {"releaseSystemObjects", "releaseSymbols", "releaseControl",
                                               "releaseClient"};

// Fixes the complete call sequence with its arguments; 4104 is 0x1008 in decimal. The second frame
// has a lookup but no name call, because the lookup finds no module. The fault address is looked
// up twice, once for its name and once for its version.
TEST_F(Summary, PrintsTheLinesFromTheEngineCallsInOrder) {
    EXPECT_EQ(run(), ExitCode::Ok);
    EXPECT_EQ(out,
              "pid=4242\nthread=77\nexception=0xC0000005\n"
              "fault=card_core.dll+0x1A30\nfault_version=1.2.3.4\n"
              "frame=card_core.dll+0x1A30\nframe=unknown\nframe=KERNELBASE.dll+0x10\n");
    // clang-format off
    const std::vector<std::string> expected = {
        "createClient", "queryControl", "querySymbols", "querySystemObjects",
        "addEngineOptions(4104)", "setSymbolPath(\"\")", "setImagePath(\"\")", "openDumpFileWide(C:\\dumps\\a.dmp)",
        "waitForEvent(0,2000)", "getLastEventInformation(160)",
        "setCurrentProcessId(5)", "getCurrentProcessSystemId", "setCurrentThreadId(9)", "getCurrentThreadSystemId",
        "getModuleByOffset(0)", "getModuleImageName(260)",
        "getModuleByOffset(0)", "getModuleVersionInformation(\"\\\",52)",
        "execute(3,\".ecxr\",2)", "getStackTrace(24)",
        "getModuleByOffset(0)", "getModuleImageName(260)",
        "getModuleByOffset(0)",
        "getModuleByOffset(0)", "getModuleImageName(260)",
        "releaseSystemObjects", "releaseSymbols", "releaseControl", "releaseClient"};
    // clang-format on
    EXPECT_EQ(engine.calls, expected);
}

// Guards the promise that lines already printed survive a later failure: with the writes logged
// among the calls, a line held back until after the next engine call would appear in the wrong
// place.
TEST_F(Summary, EachLineIsWrittenBeforeTheNextEngineCall) {
    Collected c;
    // The engine logs its calls into this same list.
    c.log = &engine.calls;
    ASSERT_EQ(SummarizeDump(engine.table(), u"C:\\dumps\\a.dmp", c.output()), ExitCode::Ok);
    // clang-format off
    const std::vector<std::string> expected = {
        "getCurrentThreadSystemId", "> pid=4242\nthread=77\nexception=0xC0000005\n",
        "getModuleByOffset(0)", "getModuleImageName(260)", "> fault=card_core.dll+0x1A30\n",
        "getModuleByOffset(0)", "getModuleVersionInformation(\"\\\",52)", "> fault_version=1.2.3.4\n",
        "execute(3,\".ecxr\",2)", "getStackTrace(24)",
        "getModuleByOffset(0)", "getModuleImageName(260)", "> frame=card_core.dll+0x1A30\n",
        "getModuleByOffset(0)", "> frame=unknown\n",
        "getModuleByOffset(0)", "getModuleImageName(260)", "> frame=KERNELBASE.dll+0x10\n",
        "releaseSystemObjects"};
    // clang-format on
    const auto from = std::find(engine.calls.begin(), engine.calls.end(), expected.front());
    ASSERT_NE(from, engine.calls.end());
    // Compares the stretch that begins at the last id call. Its length is capped at what is left
    // of the log, so a run that is too short fails the comparison instead of reading past the end.
    EXPECT_EQ(
        std::vector<std::string>(from, from + std::min<std::ptrdiff_t>(expected.size(), engine.calls.end() - from)),
        expected);
}

// The line needs both the code and at least one parameter: the third case has the code alone, the
// fourth a parameter under another code. The second case has a value wider than 32 bits and an
// extra parameter that must not be printed.
TEST_F(Summary, FastFailLineOnlyForFailFastWithAParameter) {
    struct Case {
        uint32_t code;
        std::vector<uint64_t> parameters;
        const char* line;
    } cases[] = {
        {0xC0000409u, {7}, "fast_fail_subcode=0x7\n"},
        {0xC0000409u, {0x1ABCDEF012ull, 3}, "fast_fail_subcode=0x1ABCDEF012\n"},
        {0xC0000409u, {}, nullptr},
        {0xC0000005u, {7}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        out.clear();
        engine.setException(c.code, 0x7FF610001A30ull, c.parameters);
        ASSERT_EQ(run(), ExitCode::Ok);
        char head[64];
        std::snprintf(head, sizeof head, "pid=4242\nthread=77\nexception=0x%08X\n", unsigned(c.code));
        // Ending the expected text with "fault=" also catches an unwanted subcode line, which
        // would stand in that place.
        const std::string expectedStart = std::string(head) + (c.line ? c.line : "") + "fault=";
        EXPECT_EQ(out.substr(0, expectedStart.size()), expectedStart);
    }
}

// The limit of 100 applies to the name after the cut, so a longer path with a name of exactly 100
// characters passes and a name of 101 does not. Spaces matter only in the name itself: "Program
// Files" in the folder part does no harm. The last case fails on the two UTF-8 bytes of its
// accented letter.
TEST(ModuleName, Rule) {
    struct Case {
        std::string image;
        std::optional<std::string> name;
    } cases[] = {
        {"C:\\Program Files\\Tallisk\\card_core.dll", "card_core.dll"},
        {"/opt/lib/card-core.so", "card-core.so"},
        {"mixed\\path/name.dll", "name.dll"},
        {"ntdll", "ntdll"},
        {std::string(100, 'a'), std::string(100, 'a')},
        {"C:\\dir\\" + std::string(100, 'b'), std::string(100, 'b')},
        {std::string(101, 'a'), std::nullopt},
        {"card core.dll", std::nullopt},
        {"C:\\Program Files\\", std::nullopt},
        {"", std::nullopt},
        {"name\t.dll", std::nullopt},
        {"na%me.dll", std::nullopt},
        {"caf\xC3\xA9.dll", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        EXPECT_EQ(AcceptModuleName(c.image), c.name);
    }
}

// The 101-character name is one too long. The fault line goes, and the version line with it
// although the version could be read; the first frame, in the same module, turns unknown.
TEST_F(Summary, RejectedFaultModuleGivesNoFaultNorVersionAndFramesUnknown) {
    engine.modules[0].imageName = "C:\\x\\" + std::string(101, 'm');
    ASSERT_EQ(run(), ExitCode::Ok);
    EXPECT_EQ(out,
              "pid=4242\nthread=77\nexception=0xC0000005\nframe=unknown\nframe=unknown\nframe=KERNELBASE.dll+0x10\n");
}

// Thirty frames are offered. Index 23 is the 24th and last to be printed, and being the odd one
// out it shows that the list ends exactly there.
TEST_F(Summary, AtMost24FramesAreListed) {
    engine.frames.assign(30, 0x7FFA00000010ull);
    engine.frames[23] = 0x10;  // the last listed one lies outside every module
    ASSERT_EQ(run(), ExitCode::Ok);
    std::string expected =
        "pid=4242\nthread=77\nexception=0xC0000005\nfault=card_core.dll+0x1A30\nfault_version=1.2.3.4\n";
    for (int i = 0; i < 23; ++i) expected += "frame=KERNELBASE.dll+0x10\n";
    expected += "frame=unknown\n";
    EXPECT_EQ(out, expected);
}

// Covers a signature that is off by one, an all-zero block and a failed read; in these cases the
// line is missing and the run still ends as Ok.
TEST_F(Summary, VersionLineNeedsTheSignature) {
    struct Case {
        std::optional<std::array<unsigned char, kFixedFileInfoSize>> block;
        bool printed;
    } cases[] = {
        {versionBlock(0xFEEF04BDu, 0xFFFF0000u, 0x0000FFFFu), true},
        {versionBlock(0xFEEF04BCu, 0x00010002u, 0x00030004u), false},
        {versionBlock(0, 0, 0), false},
        {std::nullopt, false},  // the read fails
    };
    for (const Case& c : cases) {
        out.clear();
        engine.modules[0].version = c.block;
        ASSERT_EQ(run(), ExitCode::Ok);
        EXPECT_EQ(out.find("fault_version=") != std::string::npos, c.printed);
    }
    // Extreme halves show that each 16-bit part is taken separately: 0xFFFF0000 gives 65535.0 and
    // 0x0000FFFF gives 0.65535.
    engine.modules[0].version = versionBlock(0xFEEF04BDu, 0xFFFF0000u, 0x0000FFFFu);
    out.clear();
    run();
    EXPECT_NE(out.find("\nfault_version=65535.0.0.65535\n"), std::string::npos);
}

// One failing call per case, in the order the calls are first made. Failures while obtaining
// interfaces release just those already held; from set-up to the event query all four are released
// and nothing is printed. After that the run ends as Ok and loses just what the failing call would
// have supplied: an id becomes 0, the version line or the frames disappear, or the addresses stay
// without names.
TEST_F(Summary, EveryFailingCallEndsAsItsCodeAndReleasesWhatWasObtained) {
    const std::string head = "pid=4242\nthread=77\nexception=0xC0000005\n";
    const std::string fault = "fault=card_core.dll+0x1A30\n";
    const std::string frames = "frame=card_core.dll+0x1A30\nframe=unknown\nframe=KERNELBASE.dll+0x10\n";
    struct Case {
        const char* failing;
        ExitCode code;
        std::string output;
        std::vector<std::string> released;
    } cases[] = {
        {"createClient", ExitCode::EngineUnavailable, "", {}},
        {"queryControl", ExitCode::EngineUnavailable, "", {"releaseClient"}},
        {"querySymbols", ExitCode::EngineUnavailable, "", {"releaseControl", "releaseClient"}},
        {"querySystemObjects", ExitCode::EngineUnavailable, "", {"releaseSymbols", "releaseControl", "releaseClient"}},
        {"addEngineOptions", ExitCode::DumpNotOpened, "", kAllReleases},
        {"setSymbolPath", ExitCode::DumpNotOpened, "", kAllReleases},
        {"setImagePath", ExitCode::DumpNotOpened, "", kAllReleases},
        {"openDumpFileWide", ExitCode::DumpNotOpened, "", kAllReleases},
        {"waitForEvent", ExitCode::DumpNotOpened, "", kAllReleases},
        {"getLastEventInformation", ExitCode::NoExceptionEvent, "", kAllReleases},
        {"setCurrentProcessId", ExitCode::Ok,
         "pid=0\nthread=77\nexception=0xC0000005\n" + fault + "fault_version=1.2.3.4\n" + frames, kAllReleases},
        {"getCurrentProcessSystemId", ExitCode::Ok,
         "pid=0\nthread=77\nexception=0xC0000005\n" + fault + "fault_version=1.2.3.4\n" + frames, kAllReleases},
        {"setCurrentThreadId", ExitCode::Ok,
         "pid=4242\nthread=0\nexception=0xC0000005\n" + fault + "fault_version=1.2.3.4\n" + frames, kAllReleases},
        {"getCurrentThreadSystemId", ExitCode::Ok,
         "pid=4242\nthread=0\nexception=0xC0000005\n" + fault + "fault_version=1.2.3.4\n" + frames, kAllReleases},
        {"getModuleByOffset", ExitCode::Ok, head + "frame=unknown\nframe=unknown\nframe=unknown\n", kAllReleases},
        {"getModuleImageName", ExitCode::Ok, head + "frame=unknown\nframe=unknown\nframe=unknown\n", kAllReleases},
        {"getModuleVersionInformation", ExitCode::Ok, head + fault + frames, kAllReleases},
        {"execute", ExitCode::Ok, head + fault + "fault_version=1.2.3.4\n", kAllReleases},
        {"getStackTrace", ExitCode::Ok, head + fault + "fault_version=1.2.3.4\n", kAllReleases},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        // A fresh engine for each case, so that its call log holds this run alone.
        ScriptedEngine e;
        e.modules = engine.modules;
        e.frames = engine.frames;
        e.failing = {c.failing};
        std::string text;
        EXPECT_EQ(summarize(e, u"C:\\a.dmp", text), c.code);
        EXPECT_EQ(text, c.output);
        const std::vector<std::string> released = releasesIn(e.calls);
        EXPECT_EQ(released, c.released);
        // Releases come last.
        ASSERT_GE(e.calls.size(), released.size());
        // The releases have to be the tail of the log: no engine call may follow the first of
        // them.
        EXPECT_TRUE(std::equal(released.begin(), released.end(), e.calls.end() - released.size()));
    }
}

// Two cases have another event type with a full record; the other two have the right type but a
// record one byte short or empty. Both conditions have to hold before anything is printed.
TEST_F(Summary, EventThatIsNoUsableExceptionEndsWith7AndNoOutput) {
    struct Case {
        uint32_t type;
        uint32_t used;
    } cases[] = {{1, kExceptionInfoSize},
                 {0, kExceptionInfoSize},
                 {kEventTypeException, kExceptionInfoSize - 1},
                 {kEventTypeException, 0}};
    for (const Case& c : cases) {
        out.clear();
        engine.eventType = c.type;
        engine.extraUsed = c.used;
        EXPECT_EQ(run(), ExitCode::NoExceptionEvent);
        EXPECT_EQ(out, "");
    }
    // The fixture's engine keeps its log across the four runs, and each run has to release all
    // four interfaces, which makes 16.
    EXPECT_EQ(releasesIn(engine.calls).size(), 4 * 4u);
}

}  // namespace
