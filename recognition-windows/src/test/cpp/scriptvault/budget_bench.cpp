// Cost of the instruction budget on a tight Lua loop. BM_NoHook runs about `count` instructions of a bounded
// loop with no hook; BM_Budget runs the same loop body unbounded until a budget of `count` stops it, so its
// time holds the per-instruction hook cost and the firing of the budget; BM_BudgetUnspent runs the bounded
// loop under a budget it never reaches (the per-instruction cost alone). Every loop takes two VM
// instructions per iteration (add, jump back).
#include <benchmark/benchmark.h>

#include <string>

#include "scriptvault/budget.h"
#include "scriptvault/lua_api.h"
#include "scriptvault/sandbox.h"

namespace {

lua_State* stateWith(const std::string& source) {
    lua_State* L = luaL_newstate();
    scriptvault::openReducedLibs(L);
    if (luaL_loadstring(L, source.c_str()) != LUA_OK) {
        lua_close(L);
        return nullptr;
    }
    return L;
}

void boundedLoop(benchmark::State& state, bool budget) {
    const int64_t count = state.range(0);
    lua_State* L = stateWith("local x = 0 for i = 1, " + std::to_string(count / 2) + " do x = x + 1 end return x");
    if (L == nullptr) {
        state.SkipWithError("compile failed");
        return;
    }
    for (auto _ : state) {
        if (budget) scriptvault::setInstructionBudget(L, static_cast<int>(count * 2));
        lua_pushvalue(L, -1);
        if (lua_pcallk(L, 0, 1, 0, 0, nullptr) != LUA_OK) {
            state.SkipWithError("loop failed");
            break;
        }
        benchmark::DoNotOptimize(lua_tointegerx(L, -1, nullptr));
        lua_pop(L, 1);
    }
    state.SetItemsProcessed(state.iterations() * count);
    lua_close(L);
}

void BM_NoHook(benchmark::State& state) { boundedLoop(state, false); }
void BM_BudgetUnspent(benchmark::State& state) { boundedLoop(state, true); }

void BM_Budget(benchmark::State& state) {
    const int64_t count = state.range(0);
    lua_State* L = stateWith("local x = 0 while true do x = x + 1 end");
    if (L == nullptr) {
        state.SkipWithError("compile failed");
        return;
    }
    scriptvault::setInstructionBudget(L, static_cast<int>(count));
    for (auto _ : state) {
        lua_pushvalue(L, -1);
        const int status = scriptvault::endHostCall(L, lua_pcallk(L, 0, 1, 0, 0, nullptr), 1);
        if (status != LUA_ERRRUN) {
            state.SkipWithError("the budget did not stop the loop");
            break;
        }
        lua_pop(L, 1);
    }
    state.SetItemsProcessed(state.iterations() * count);
    lua_close(L);
}

}  // namespace

BENCHMARK(BM_NoHook)->ArgName("count")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BudgetUnspent)->ArgName("count")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Budget)->ArgName("count")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
