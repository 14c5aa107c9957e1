// The instruction budget of a Lua state: a count hook that stops a script once it has run `count` VM
// instructions since the budget was set or last fired. Once fired, the budget keeps raising at every
// instruction until the host's protected call returns, so a script cannot catch the error and go on.
#pragma once

#include "scriptvault/lua_api.h"

namespace scriptvault {

inline constexpr const char* kBudgetMessage = "Lua script exceeded instruction limit (possible infinite loop)";

// Installs the budget with the host's count (unchanged); the count starts full.
void setInstructionBudget(lua_State* L, int count);

// Called when a host protected call has returned with `status`, `base` being the stack top below the called
// function. A budget that fired during the call makes it end with status 2 and the budget's text alone above
// `base`, however the script handled the error, and starts again at its full count. Returns the status.
int endHostCall(lua_State* L, int status, int base);

// True while a fired budget is still raising (between the firing and the end of the host call).
bool budgetExhausted(lua_State* L);

}  // namespace scriptvault
