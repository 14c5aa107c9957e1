/*
 * Runs scripts under a small instruction budget and checks when it fires, what the host sees and
 * when the count starts afresh. Each test sets the budget on its own sandboxed state, then makes
 * host calls through run, which also ends the call so that a fired budget is reset for the next
 * one.
 */
#include "scriptvault/budget.h"

#include <gtest/gtest.h>

#include "scriptvault/lua_test_support.h"

namespace scriptvault {
namespace {

using testing::SandboxedState;

// Scripts that try to outlive the budget; each must end the host's call with the budget's own text.
class RunawayScript : public ::testing::TestWithParam<const char*> {};

TEST_P(RunawayScript, EndsTheHostCallWithTheExactText) {
    SandboxedState s;
    setInstructionBudget(s.L, 1000);
    EXPECT_EQ(LUA_ERRRUN, s.run(GetParam()));
    EXPECT_EQ(kBudgetMessage, s.text);
    EXPECT_FALSE(budgetExhausted(s.L));
    // The next host call starts at the full count again.
    EXPECT_EQ(LUA_OK, s.run("local x = 0 for i = 1, 300 do x = x + i end return x"));
    // The sum of 1 to 300 is 300 * 301 / 2 = 45150. At about two instructions per iteration the
    // loop needs some 600 of the 1000, so it passes only if the count was reset.
    EXPECT_EQ("45150", s.text);
}

// The __gc row cannot install its finaliser, because the sandbox refuses it inside the pcall; its
// long allocating loop is what spends the budget. The row that returns pcall's results must still
// end in an error, not in a normal false.
INSTANTIATE_TEST_SUITE_P(
    Escapes, RunawayScript,
    ::testing::Values("while true do end", "while true do pcall(function() while true do end end) end",
                      "while true do pcall(error, 'caught') end",
                      "local t = setmetatable({}, {__index = function() while true do end end}) "
                      "while true do pcall(function() return t.x end) end",
                      "while true do xpcall(function() error('e') end, function() while true do end end) end",
                      "local ok = pcall(setmetatable, {}, {__gc = function() while true do end end}) "
                      "local keep = {} for i = 1, 1e9 do keep[i % 64] = {i} end",
                      "do local c <close> = setmetatable({}, {__close = function() while true do end end}) "
                      "while true do end end",
                      "return pcall(function() while true do end end)",
                      "local s = string.rep('x', 64) "
                      "while true do pcall(string.gsub, s, 'x', function() while true do end end) end"));

TEST(Budget, CountRunsOnAcrossHostCallsUntilSetAgain) {
    SandboxedState s;
    setInstructionBudget(s.L, 1000);
    // 290 iterations of two instructions plus setup come to roughly 600. The first run leaves
    // about 400, so the second fires partway through, and the third starts from 1000 again.
    const char* sixHundred = "local x = 0 for i = 1, 290 do x = x + i end return x";
    EXPECT_EQ(LUA_OK, s.run(sixHundred));
    EXPECT_EQ(LUA_ERRRUN, s.run(sixHundred));
    EXPECT_EQ(kBudgetMessage, s.text);
    EXPECT_EQ(LUA_OK, s.run(sixHundred)) << "a fired budget restarts at the full count";
    setInstructionBudget(s.L, 1000);
    EXPECT_EQ(LUA_OK, s.run(sixHundred)) << "setting the budget restarts the count";
}

TEST(Budget, ScriptCatchingTheBudgetSeesItRaisedAgainAtOnce) {
    SandboxedState s;
    setInstructionBudget(s.L, 500);
    // The script catches the first error and tries to report success; the very next instruction raises.
    EXPECT_EQ(LUA_ERRRUN, s.run("local ok = pcall(function() while true do end end) return 'escaped'"));
    EXPECT_EQ(kBudgetMessage, s.text);
}

}  // namespace
}  // namespace scriptvault
