/*
 * Checks what a script can reach in the sandbox and how the replaced functions behave. Most tests
 * run short Lua scripts in a state that has been through openReducedLibs, removeDangerousFunctions
 * and registerNativeFunctions in that order, and compare the returned text or the error message.
 * One inspects the stack and registry directly through the C API.
 */
#include "scriptvault/sandbox.h"

#include <gtest/gtest.h>

#include "scriptvault/lua_test_support.h"

namespace scriptvault {
namespace {

using testing::SandboxedState;

// The expression may be any Lua expression, so "os.clock()" tests the type of the result while
// "os.clock" tests the function itself.
struct GlobalCase {
    const char* expression;
    const char* type;
};

class SandboxGlobal : public ::testing::TestWithParam<GlobalCase> {};

TEST_P(SandboxGlobal, HasTheExpectedType) {
    SandboxedState s;
    // An undefined global gives "nil" as its type, but a dotted name whose table is absent raises
    // an error, which is why the status is asserted first and its text printed.
    ASSERT_EQ(LUA_OK, s.run(std::string("return type(") + GetParam().expression + ")")) << s.text;
    EXPECT_EQ(GetParam().type, s.text) << GetParam().expression;
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, SandboxGlobal,
    ::testing::Values(GlobalCase{"string", "table"}, GlobalCase{"table", "table"}, GlobalCase{"math", "table"},
                      GlobalCase{"utf8", "table"}, GlobalCase{"_G", "table"}, GlobalCase{"require", "nil"},
                      GlobalCase{"package", "nil"}, GlobalCase{"io", "nil"}, GlobalCase{"debug", "nil"},
                      GlobalCase{"coroutine", "nil"}, GlobalCase{"load", "nil"}, GlobalCase{"loadfile", "nil"},
                      GlobalCase{"dofile", "nil"}, GlobalCase{"collectgarbage", "nil"}, GlobalCase{"print", "function"},
                      GlobalCase{"pcall", "function"}, GlobalCase{"tostring", "function"},
                      GlobalCase{"os.clock", "function"}, GlobalCase{"os.clock()", "number"},
                      GlobalCase{"native.now_ms()", "number"}, GlobalCase{"native.log", "function"},
                      GlobalCase{"native.perform_ocr", "function"}));

TEST(Sandbox, LibrariesAreAlsoLoadedModulesAndTheStackStaysEmpty) {
    lua_State* L = luaL_newstate();
    openReducedLibs(L);
    removeDangerousFunctions(L);
    registerNativeFunctions(L);
    EXPECT_EQ(0, lua_gettop(L));
    // Lua records opened libraries in this registry table as well as in the globals. It stays on
    // the stack during the loop, so each field is popped to bring it back to -1.
    luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    for (const char* name : {"_G", "string", "table", "math", "utf8"}) {
        EXPECT_EQ(LUA_TTABLE, lua_getfield(L, -1, name)) << name;
        lua_pop(L, 1);
    }
    lua_close(L);
}

TEST(Sandbox, OsHoldsOnlyTheClockAndGlobalTableIsItself) {
    SandboxedState s;
    // Counts the keys of os, so anything beside the clock would change the leading 1. The
    // comparison adds "true", giving "1true".
    ASSERT_EQ(LUA_OK, s.run("local n = 0 for k in pairs(os) do n = n + 1 end return n .. tostring(_G == _G._G)"));
    EXPECT_EQ("1true", s.text);
}

TEST(Sandbox, RemovedLoadRaisesTheCallError) {
    SandboxedState s;
    EXPECT_EQ(LUA_ERRRUN, s.run("return load('return 1')"));
    // Lua's ordinary message for calling nil names the global, so a script author can see which
    // function is absent.
    EXPECT_NE(std::string::npos, s.text.find("attempt to call a nil value (global 'load')")) << s.text;
}

TEST(Sandbox, SetMetatableKeepsItsRulesAndRefusesFinalisers) {
    SandboxedState s;
    EXPECT_EQ(LUA_OK, s.run("local t = {} return tostring(setmetatable(t, {__index = {a = 'A'}}) == t) .. t.a"));
    EXPECT_EQ("trueA", s.text);
    // Passing nil must still remove a metatable, as in standard Lua, so the replacement may not
    // insist on a table.
    EXPECT_EQ(LUA_OK, s.run("local t = setmetatable({}, {}) return tostring(getmetatable(setmetatable(t, nil)))"));
    EXPECT_EQ("nil", s.text);
    EXPECT_EQ(LUA_ERRRUN, s.run("local t = setmetatable({}, {__metatable = 'locked'}) setmetatable(t, {})"));
    EXPECT_NE(std::string::npos, s.text.find("cannot change a protected metatable")) << s.text;
    // Even a false __gc is refused: what counts is that the field is present, not whether it could
    // serve as a finaliser.
    EXPECT_EQ(LUA_ERRRUN, s.run("setmetatable({}, {__gc = false})"));
    EXPECT_NE(std::string::npos, s.text.find("bad argument #2 to 'setmetatable' (metatable with __gc not allowed)"))
        << s.text;
    EXPECT_EQ(LUA_ERRRUN, s.run("setmetatable({}, 5)"));
    EXPECT_NE(std::string::npos, s.text.find("nil or table")) << s.text;
}

TEST(Sandbox, ClockReadingsShareOneZeroPoint) {
    SandboxedState a;
    SandboxedState b;
    ASSERT_EQ(LUA_OK, a.run("return native.now_ms()"));
    const double first = std::stod(a.text);
    // The seconds are read before the milliseconds, so with a common zero point the gap is small
    // and not negative: 0.002 s followed by 2.5 ms gives 0.5. Separate zero points would shift it.
    ASSERT_EQ(LUA_OK, b.run("local s = os.clock() local ms = native.now_ms() return ms - s * 1000"));
    const double gap = std::stod(b.text);
    EXPECT_GE(gap, 0.0);
    EXPECT_LT(gap, 50.0);
    ASSERT_EQ(LUA_OK, b.run("return native.now_ms()"));
    // The second state was read later than the first, so a zero point kept per state could make
    // this value smaller.
    EXPECT_GE(std::stod(b.text), first);
}

}  // namespace
}  // namespace scriptvault

namespace scriptvault {
namespace {

// Covers xpcall's results on success, on a handled error and when the handler itself fails.
TEST(Sandbox, XpcallKeepsItsResults) {
    testing::SandboxedState s;
    struct Case {
        const char* script;
        const char* result;
    };
    // The first case adds 1 and 2 and keeps the second result, giving "true3z". In the second,
    // level 0 stops error from adding a position to 'boom'. The last counts just the leading true,
    // since the function returns nothing.
    for (const Case& c : {
             Case{"local ok, a, b = xpcall(function(x, y) return x + y, 'z' end, print, 1, 2) "
                  "return tostring(ok) .. a .. b",
                  "true3z"},
             Case{"local ok, m = xpcall(error, function(e) return 'handled ' .. e end, 'boom', 0) "
                  "return tostring(ok) .. ' ' .. m",
                  "false handled boom"},
             Case{"local ok, m = xpcall(error, function() error('again') end) return tostring(ok) .. ' ' .. m",
                  "false error in error handling"},
             Case{"return select('#', xpcall(function() end, print))", "1"},
         }) {
        ASSERT_EQ(LUA_OK, s.run(c.script)) << s.text;
        EXPECT_EQ(c.result, s.text) << c.script;
    }
    // A missing handler is an argument error raised to the caller, not a false result.
    EXPECT_EQ(LUA_ERRRUN, s.run("xpcall(print)"));
    EXPECT_NE(std::string::npos, s.text.find("bad argument #2 to 'xpcall'")) << s.text;
}

}  // namespace
}  // namespace scriptvault
