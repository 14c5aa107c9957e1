// Test helper: a sandboxed state that runs a chunk the way the host does (load, protected call, end of call).
#pragma once

#include <string>

#include "scriptvault/budget.h"
#include "scriptvault/lua_api.h"
#include "scriptvault/native_table.h"
#include "scriptvault/sandbox.h"

namespace scriptvault::testing {

class SandboxedState {
public:
    SandboxedState() : L(luaL_newstate()) {
        openReducedLibs(L);
        removeDangerousFunctions(L);
        registerNativeFunctions(L);
    }
    SandboxedState(const SandboxedState&) = delete;
    SandboxedState& operator=(const SandboxedState&) = delete;
    ~SandboxedState() { lua_close(L); }

    // Status of the protected call; the error text or the first result's text lands in `text`.
    int run(const std::string& source) {
        text.clear();
        if (int status = luaL_loadbufferx(L, source.data(), source.size(), "main", nullptr); status != LUA_OK) {
            text = lua_tostring(L, -1);
            lua_pop(L, 1);
            return status;
        }
        const int base = lua_gettop(L) - 1;
        const int status = endHostCall(L, lua_pcallk(L, 0, 1, 0, 0, nullptr), base);
        const char* s = lua_tostring(L, -1);
        text = s ? s : "(not text)";
        lua_pop(L, 1);
        return status;
    }

    lua_State* L;
    std::string text;
};

}  // namespace scriptvault::testing
