#include "scriptvault/budget.h"

#include <cstdint>
#include <cstring>

namespace scriptvault {
namespace {

// Kept in the state's extra space, so the hook needs no table lookup and nothing a script can reach holds it.
struct BudgetState {
    int32_t count;
    int32_t exhausted;
};
static_assert(sizeof(BudgetState) <= LUA_EXTRASPACE, "the budget must fit the state's extra space");

BudgetState load(lua_State* L) {
    BudgetState s;
    std::memcpy(&s, lua_getextraspace(L), sizeof s);
    return s;
}

void store(lua_State* L, const BudgetState& s) { std::memcpy(lua_getextraspace(L), &s, sizeof s); }

void instructionLimitHook(lua_State* L, lua_Debug*) {
    BudgetState s = load(L);
    if (!s.exhausted) {
        s.exhausted = 1;
        store(L, s);
        // From now on every instruction raises: a script's own pcall cannot swallow the budget.
        lua_sethook(L, instructionLimitHook, LUA_MASKCOUNT, 1);
    }
    lua_pushstring(L, kBudgetMessage);
    lua_error(L);
}

}  // namespace

void setInstructionBudget(lua_State* L, int count) {
    store(L, BudgetState{count, 0});
    lua_sethook(L, instructionLimitHook, LUA_MASKCOUNT, count);
}

int endHostCall(lua_State* L, int status, int base) {
    if (!budgetExhausted(L)) {
        return status;
    }
    // A script can still return normally after the firing (a tail call of pcall runs no further
    // instruction in the caller), or end with an error of its own from a library function.
    lua_settop(L, base);
    lua_pushstring(L, kBudgetMessage);
    setInstructionBudget(L, load(L).count);
    return LUA_ERRRUN;
}

// The extra space holds a budget only once the hook is ours: a state that never had one was never written.
bool budgetExhausted(lua_State* L) { return lua_gethook(L) == instructionLimitHook && load(L).exhausted != 0; }

}  // namespace scriptvault
