/*
 * Checks how compiled chunks are collected in a growing buffer and that the bytes load and run
 * again. The writer is first driven directly with chosen sizes, then through compileAndDump on
 * real sources. The buffer is malloc memory that the caller frees after a success; a failed
 * compile leaves it null.
 */
#include "scriptvault/dump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace scriptvault {
namespace {

TEST(DumpWriter, DoublesOrGrowsStraightToTheNeededSize) {
    DumpBuffer b;
    b.data = static_cast<unsigned char*>(std::malloc(kDumpInitialCapacity));
    b.capacity = kDumpInitialCapacity;
    const std::vector<unsigned char> block(30000, 0xAB);
    struct Step {
        size_t n;
        uint64_t capacity;
    };
    // The first write just fills 4096. One more byte doubles it to 8192, and 9097 bytes double it
    // to 16384. The last write needs 39097, more than the doubled 32768, so the capacity becomes
    // exactly that.
    for (const Step& step : {Step{4096, 4096}, Step{1, 8192}, Step{5000, 16384}, Step{30000, 39097}}) {
        ASSERT_EQ(0, dumpWriter(nullptr, block.data(), step.n, &b));
        EXPECT_EQ(step.capacity, b.capacity) << "after a write of " << step.n;
    }
    EXPECT_EQ(39097u, b.size);
    EXPECT_EQ(0xAB, b.data[b.size - 1]);
    std::free(b.data);
}

int loadAndRun(const DumpBuffer& chunk, std::string& result) {
    lua_State* L = luaL_newstate();
    // Mode "b" makes Lua reject source text, so a successful load proves the chunk is binary.
    int status = luaL_loadbufferx(L, reinterpret_cast<const char*>(chunk.data), chunk.size, "main", "b");
    if (status == LUA_OK) status = lua_pcallk(L, 0, 1, 0, 0, nullptr);
    const char* s = lua_tostring(L, -1);
    // Copied before lua_close, which frees the string that s points to.
    result = s ? s : "";
    lua_close(L);
    return status;
}

TEST(CompileAndDump, ChunksOfEverySizeLoadAsBinary) {
    std::string big = "local t = {}\n";
    for (int i = 0; i < 400; ++i)
        big += "t[" + std::to_string(i) + "] = function() return 'v" + std::to_string(i) + "' end\n";
    big += "return t[399]()";
    for (const std::string& source : {std::string(""), std::string("return 'small'"), big}) {
        DumpBuffer chunk;
        ASSERT_TRUE(compileAndDump(source.c_str(), chunk));
        ASSERT_GE(chunk.size, 4u);
        EXPECT_EQ(0, std::string(reinterpret_cast<char*>(chunk.data), 4).compare("\x1bLua"));
        std::string result;
        EXPECT_EQ(LUA_OK, loadAndRun(chunk, result));
        EXPECT_EQ(source.empty() ? "" : source == big ? "v399" : "small", result);
        if (source == big) {
            // Ensures that the large source really forces the buffer to grow several times.
            EXPECT_GT(chunk.size, 3 * kDumpInitialCapacity);
        }
        std::free(chunk.data);
    }
}

TEST(CompileAndDump, SyntaxErrorWritesOneLineNamedAfterTheSource) {
    ::testing::internal::CaptureStderr();
    DumpBuffer chunk;
    EXPECT_FALSE(compileAndDump("x = = 1", chunk));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(nullptr, chunk.data);
    EXPECT_EQ(0u, err.find("[ERROR] WindowsLuaJni: Compile error: [string \"x = = 1\"]:1:")) << err;
    // The first newline must also be the last character.
    EXPECT_EQ(err.size() - 1, err.find('\n')) << "exactly one line: " << err;
}

}  // namespace
}  // namespace scriptvault
