// What a script's state may see: the reduced standard library set and the base functions taken away.
#pragma once

#include "scriptvault/lua_api.h"

namespace scriptvault {

// Opens base ("_G"), table, string, math and utf8, each required under its name and stored as a global.
// The base library's `setmetatable` refuses metatables with a `__gc` field: Lua runs finalisers with hooks
// off, so a looping finaliser could never be stopped by the budget, not even by closing the state. For the
// same reason its `xpcall` calls the message handler once the failed call has returned.
void openReducedLibs(lua_State* L);

// Sets dofile, loadfile, load and collectgarbage to nil.
void removeDangerousFunctions(lua_State* L);

}  // namespace scriptvault
