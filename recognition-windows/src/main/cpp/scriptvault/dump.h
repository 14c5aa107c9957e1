// Compile-to-bytecode: a source text compiled in a temporary state and dumped with its debug information.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scriptvault/lua_api.h"

namespace scriptvault {

// A growable block for lua_dump: starts at 4096 bytes, doubles, or grows straight to what one write needs.
struct DumpBuffer {
    unsigned char* data = nullptr;
    uint64_t size = 0;
    uint64_t capacity = 0;
};

inline constexpr uint64_t kDumpInitialCapacity = 4096;

// lua_Writer appending to a DumpBuffer; 1 when the block cannot grow (the old block stays with the buffer).
int dumpWriter(lua_State* L, const void* block, size_t n, void* buffer);

// Compiles `source` (its own text is the chunk name) and fills `out` with the binary chunk; false on any
// failure, with an error line for a compile error. On success the caller frees out.data with std::free.
bool compileAndDump(const char* source, DumpBuffer& out);

}  // namespace scriptvault
