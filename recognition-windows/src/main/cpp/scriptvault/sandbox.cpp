#include "scriptvault/sandbox.h"

#include <initializer_list>

namespace scriptvault {
namespace {

// The base library's setmetatable, with one more refusal: no finalisers.
int guardedSetMetatable(lua_State* L) {
    const int t = lua_type(L, 2);
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_argexpected(L, t == LUA_TNIL || t == LUA_TTABLE, 2, "nil or table");
    if (t == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        const bool finaliser = lua_rawget(L, 2) != LUA_TNIL;
        lua_pop(L, 1);
        if (finaliser) {
            return luaL_argerror(L, 2, "metatable with __gc not allowed");
        }
    }
    if (luaL_getmetafield(L, 1, "__metatable") != LUA_TNIL) {
        return luaL_error(L, "cannot change a protected metatable");
    }
    lua_settop(L, 2);
    lua_setmetatable(L, 1);
    return 1;
}

// The base library's xpcall, with the message handler called after the failed call instead of inside the
// raise: an error raised by the budget hook would otherwise run the handler with hooks off, where a looping
// handler could never be stopped. Scripts have no debug library, so the handler sees the same values.
int guardedXpcall(lua_State* L) {
    const int n = lua_gettop(L);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_pushboolean(L, 1);  // first result on success
    lua_pushvalue(L, 1);
    lua_rotate(L, 3, 2);  // true and the function go below the function's arguments
    if (lua_pcallk(L, n - 2, LUA_MULTRET, 0, 0, nullptr) == LUA_OK) {
        return lua_gettop(L) - 2;
    }
    lua_pushvalue(L, 2);
    lua_rotate(L, -2, 1);  // handler below the error value
    lua_pushboolean(L, 0);
    lua_rotate(L, -3, 1);
    if (lua_pcallk(L, 1, 1, 0, 0, nullptr) != LUA_OK) {
        lua_pop(L, 1);
        lua_pushliteral(L, "error in error handling");
    }
    return 2;  // false and the handler's result
}

}  // namespace

void openReducedLibs(lua_State* L) {
    static const luaL_Reg libs[] = {
        {LUA_GNAME, luaopen_base},       {LUA_TABLIBNAME, luaopen_table}, {LUA_STRLIBNAME, luaopen_string},
        {LUA_MATHLIBNAME, luaopen_math}, {LUA_UTF8LIBNAME, luaopen_utf8},
    };
    for (const luaL_Reg& lib : libs) {
        luaL_requiref(L, lib.name, lib.func, 1);
        if (lib.func == luaopen_base) {
            // The opener leaves the global table on the stack.
            lua_pushcfunction(L, guardedSetMetatable);
            lua_setfield(L, -2, "setmetatable");
            lua_pushcfunction(L, guardedXpcall);
            lua_setfield(L, -2, "xpcall");
        }
        lua_pop(L, 1);
    }
}

void removeDangerousFunctions(lua_State* L) {
    for (const char* name : {"dofile", "loadfile", "load", "collectgarbage"}) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
}

}  // namespace scriptvault
