/*
 * Compiles Lua source in a throwaway state and collects the dumped bytecode in a malloc block.
 * lua_dump hands its pieces to dumpWriter, which grows the block as needed. Only complete success
 * passes that block to the caller.
 */
#include "scriptvault/dump.h"

#include <cstdlib>
#include <cstring>

#include "scriptvault/log_line.h"

namespace scriptvault {

int dumpWriter(lua_State*, const void* block, size_t n, void* buffer) {
    auto& b = *static_cast<DumpBuffer*>(buffer);
    const uint64_t needed = b.size + n;
    if (needed > b.capacity) {
        const uint64_t doubled = b.capacity * 2;
        // With 4000 of 4096 bytes used, a 200-byte piece doubles the block to 8192; a 10000-byte
        // piece needs 14000 and gets exactly that.
        const uint64_t capacity = doubled >= needed ? doubled : needed;
        void* grown = std::realloc(b.data, capacity);
        if (grown == nullptr) {
            return 1;
        }
        b.data = static_cast<unsigned char*>(grown);
        b.capacity = capacity;
    }
    std::memcpy(b.data + b.size, block, n);
    b.size = needed;
    return 0;
}

bool compileAndDump(const char* source, DumpBuffer& out) {
    lua_State* L = luaL_newstate();
    if (L == nullptr) {
        return false;
    }
    if (luaL_loadstring(L, source) != LUA_OK) {
        const char* message = lua_tostring(L, -1);
        // The message belongs to the Lua stack, so it is logged before the state is closed.
        logError("Compile error: %s", message ? message : "unknown");
        lua_close(L);
        return false;
    }
    DumpBuffer buffer;
    buffer.data = static_cast<unsigned char*>(std::malloc(kDumpInitialCapacity));
    if (buffer.data == nullptr) {
        lua_close(L);
        return false;
    }
    buffer.capacity = kDumpInitialCapacity;
    const int status = lua_dump(L, dumpWriter, &buffer, 0);
    lua_close(L);
    if (status != 0) {
        std::free(buffer.data);
        return false;
    }
    out = buffer;
    return true;
}

}  // namespace scriptvault
